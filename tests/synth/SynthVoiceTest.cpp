#include "core/shared/MySharedData.h"
#include "synth/AddSynthVoice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

using namespace tarnwick;

namespace
{
/** A voice on its own at 44100 Hz, as the shared rate says. */
struct LoneVoice
{
    LoneVoice()
    {
        shared->deviceSetup.sampleRate = 44100.0;
        voice.setCurrentSampleRate (44100.0);
    }

    void setPlain (int index, float plain) { voice.getParam (index)->setPlainValue (plain); }

    std::shared_ptr<MySharedData> shared = getSharedData();
    AddSynthVoice voice;
};
} // namespace

TEST (SynthVoice, GlidesShrinkByTheirSpeedAndNeverChangeSign)
{
    struct Case
    {
        float speed;
        int blocks;
        float expected; // semitones of glide left
    };

    // Blocks of 512 at 44100 Hz: at speed 500 the step is clamped and the glide ends in the first block;
    // at speed 1 it shrinks by about 0.7 % a block.
    for (const auto& c : { Case { 500.0f, 1, 0.0f }, Case { 1.0f, 1, -12.0f * (1.0f - 0.6f * 512.0f / 44100.0f) },
                           Case { 1.0f, 100, -12.0f * std::pow (1.0f - 0.6f * 512.0f / 44100.0f, 100.0f) } })
    {
        LoneVoice lone;
        lone.voice.glideSpeed = c.speed;
        lone.voice.startGlideTo (12.0f); // from a voice that has played nothing: a glide of -12

        ASSERT_FLOAT_EQ (lone.voice.getGlideOffset(), -12.0f);

        for (int b = 0; b < c.blocks; ++b)
            lone.voice.updatePitch (512);

        EXPECT_NEAR (lone.voice.getGlideOffset(), c.expected, 1.0e-3f) << c.speed;
        EXPECT_LE (lone.voice.getGlideOffset(), 0.0f);
    }
}

TEST (SynthVoice, DetuneFallsToZeroOverItsDecayWhateverItsSign)
{
    for (float cents : { 50.0f, -50.0f })
    {
        LoneVoice lone;
        lone.setPlain (AddSynthVoice::detuneEnvParam, cents);
        lone.setPlain (AddSynthVoice::detuneDecayParam, 100.0f);
        lone.voice.noteStarted();
        EXPECT_FLOAT_EQ (lone.voice.getDetuneOffset(), cents / 100.0f);

        // Half-way through, the amount changes sign: the detune still heads for 0 and stops there.
        for (int b = 0; b < 4; ++b)
            lone.voice.updatePitch (441);

        EXPECT_NEAR (lone.voice.getDetuneOffset(), cents / 100.0f * 0.6f, 1.0e-3f);
        lone.setPlain (AddSynthVoice::detuneEnvParam, -cents);

        for (int b = 0; b < 20; ++b)
        {
            lone.voice.updatePitch (441);
            EXPECT_GE (lone.voice.getDetuneOffset() * cents, 0.0f) << b;
        }

        EXPECT_FLOAT_EQ (lone.voice.getDetuneOffset(), 0.0f);
    }
}

TEST (SynthVoice, AnEmptyBlockAddsNothing)
{
    LoneVoice lone;
    lone.voice.noteStarted();

    juce::AudioBuffer<float> out (2, 16);
    out.clear();
    lone.voice.renderNextBlock (out, 0, 0);
    EXPECT_FLOAT_EQ (out.getMagnitude (0, 16), 0.0f);
}

TEST (SynthVoice, SilencesAnOscillatorFromMinusEightyDecibels)
{
    LoneVoice lone;

    for (const auto& [db, gain] :
         { std::pair { -80.0f, 0.0f }, { -100.0f, 0.0f }, { -79.0f, 0.000112f }, { 0.0f, 1.0f } })
    {
        lone.setPlain (AddSynthVoice::oscVolumeParam, db);
        lone.voice.followSettings(); // as at the start of each block
        EXPECT_NEAR (lone.voice.getOscillator (0)->volume.load(), gain, 2.0e-6f + gain * 0.01f) << db;
    }
}

TEST (SynthVoice, AVoiceWithoutANoteKeepsItsPitchWhateverItsMemoryHeld)
{
    // JUCE leaves the bend of "no note" unset: a voice made in memory that held other numbers before must
    // not take them for a bend, whether it is told of a bend change or steps its pitch without a note.
    const auto shared = getSharedData();
    shared->deviceSetup.sampleRate = 44100.0;

    constexpr auto alignment = std::align_val_t (alignof (AddSynthVoice));

    // As doubles, bytes of 0x4f read as about 1e74 and bytes of 0xc3 as about -3e18.
    for (const unsigned char leftOver : { 0x4f, 0xc3 })
    {
        void* storage = ::operator new (sizeof (AddSynthVoice), alignment);
        std::memset (storage, leftOver, sizeof (AddSynthVoice));
        auto* voice = new (storage) AddSynthVoice();
        voice->setCurrentSampleRate (44100.0);
        voice->notePitchbendChanged(); // as switching MPE on or off does to every voice

        for (int b = 0; b < 8; ++b)
            voice->updatePitch (512);

        for (int o = 0; o < AddSynthVoice::numOscillators; ++o)
            EXPECT_FLOAT_EQ (voice->getOscillator (o)->getPitchFactor(), 1.0f) << (int) leftOver << " osc " << o;

        voice->~AddSynthVoice();
        ::operator delete (storage, alignment);
    }
}
