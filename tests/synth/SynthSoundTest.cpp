/*
 * Plays notes through a synth held in a test rig and measures the rendered audio: pitch in cents,
 * levels in dB and single spectral lines. Tests queue notes and MIDI events, and time then passes
 * as the rig renders, so the order of calls is the order of events heard. A section skips the
 * attack or the last settling time before measuring. Later tests feed random events, parameter
 * values and damaged states from seeded generators, so a failing run repeats, and they check for
 * finite samples and for silence after release. The last ones compare a saved instance with a
 * restored one.
 */
#include "SynthRig.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using namespace std::chrono_literals;
using P = TarnwickSynthAP;

namespace
{
double hzOf (int note)
{
    // Equal temperament with note 69 at 440 Hz, so note 57 gives 220 Hz.
    return juce::MidiMessage::getMidiNoteInHertz (note);
}
} // namespace

TEST (SynthSound, DefaultSoundIsASquareAndTwoSinesInTune)
{
    SynthRig s;
    // A section takes a start and a length in seconds: this one skips the first half second and
    // keeps the remaining one.
    const auto heard = s.rig.hold (69, 1.5s).section (0.5, 1.0);

    // One cent at 440 Hz is about 0.25 Hz, so this is a tight bound.
    EXPECT_NEAR (centsFrom (440.0, pitchOf (heard)), 0.0, 1.0);

    // The last argument is the frame size as a power of two: 2^14 is 16384 samples, about 0.37 s
    // at 44.1 kHz, which fits in the one-second section.
    const auto spectrum = Spectrum::of (heard, 0, 14);
    // The sines add to the fundamental but not to the harmonics, so these lie lower than in a bare
    // square. With two sines of 0.082 in a fundamental of 0.266, the square has about 0.102 left;
    // its third harmonic is a third of that, 0.034, and 0.034 / 0.266 is -17.9 dB, not the -9.5 dB
    // of a square alone.
    const double fundamental = spectrum.levelDbAt (440.0);

    // Odd harmonics of the square, even ones absent.
    EXPECT_NEAR (spectrum.levelDbAt (3 * 440.0) - fundamental, -18.0, 2.0);
    EXPECT_NEAR (spectrum.levelDbAt (5 * 440.0) - fundamental, -22.0, 2.0);
    EXPECT_NEAR (spectrum.levelDbAt (7 * 440.0) - fundamental, -24.0, 2.0);
    EXPECT_LT (spectrum.levelDbAt (2 * 440.0) - fundamental, -45.0);
    EXPECT_LT (spectrum.levelDbAt (4 * 440.0) - fundamental, -45.0);

    // Fundamental amplitude 0.266 (RMS -14.5 dB), whole signal RMS 0.19, peak 0.25: each within 1 dB.
    EXPECT_NEAR (fundamental, toDb (0.266 / std::sqrt (2.0)), 1.0);
    // Nearly all the energy is in the fundamental: 0.266 / sqrt (2) is 0.188, and the harmonics
    // raise that only to 0.19.
    EXPECT_NEAR (rmsDb (heard), toDb (0.19), 1.0);
    // The peak is below the fundamental's amplitude because a square's third harmonic dips where
    // its fundamental crests.
    EXPECT_NEAR (peakDb (heard), toDb (0.25), 1.0);

    // Left equals right.
    double difference = 0.0;

    // Keeps the largest difference of any sample pair, so one stray sample is enough to fail.
    for (int i = 0; i < heard.getNumSamples(); ++i)
        difference =
            std::max (difference, (double) std::abs (heard.buffer.getSample (0, i) - heard.buffer.getSample (1, i)));

    EXPECT_LT (difference, 1.0e-6);
}

TEST (SynthSound, OneSineAloneHasAmplitudeOfAQuarterOfThree)
{
    SynthRig s;
    // Oscillators count from 0, as the offsets added to their parameters do; index 1 is one of the
    // two sines.
    s.soloOscillator (1);
    const auto heard = s.rig.hold (69, 1.5s).section (0.5, 1.0);
    // The spectrum reads RMS levels, hence the division: 0.082 / sqrt (2) is 0.058, or -24.7 dB.
    EXPECT_NEAR (Spectrum::of (heard).levelDbAt (440.0), toDb (0.082 / std::sqrt (2.0)), 1.0);
}

TEST (SynthSound, TwoEqualSinesSoundTwiceAsLoudAsOneOfThem)
{
    // The two sines of the default sound read alike; one reading serves both, and must sound like two.
    auto sines = [] (bool both)
    {
        // A new synth for each run starts both from the same state, without which a comparison
        // sample by sample would mean nothing.
        SynthRig s;
        // Mutes oscillator 0, the square, and leaves the two sines.
        s.setPlain (P::oscVolumeParam, -100.0f);

        if (! both)
            s.setPlain (P::oscVolumeParam + 2, -100.0f);

        return s.rig.hold (69, 1.0s);
    };

    const auto one = sines (false), two = sines (true);
    double difference = 0.0;

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < one.getNumSamples(); ++i)
            difference = std::max (
                difference, (double) std::abs (two.buffer.getSample (c, i) - 2.0f * one.buffer.getSample (c, i)));

    // Two silent signals would also pass the difference check, so first make sure that there is
    // sound. Two sines of 0.082 peak near 0.164.
    EXPECT_GT (peakDb (two), toDb (0.1));
    EXPECT_LT (difference, 1.0e-5);
}

TEST (SynthSound, StaysInTuneAtAnyBlockSizeAndRate)
{
    // Tuning must depend neither on the sample rate nor on how the host cuts time into blocks, so
    // all four combinations run.
    for (double rate : { 44100.0, 48000.0 })
    {
        for (int blockSize : { 32, 1024 })
        {
            SynthRig s (rate, blockSize);
            s.soloOscillator (1);

            for (int note : { 33, 69, 79, 105 })
            {
                const auto heard = s.rig.hold (note, 1.2s).section (0.4, 0.8);
                // The notes span 55 Hz (33) to 3520 Hz (105), which the limits of 20 and 5000 Hz
                // enclose.
                EXPECT_NEAR (centsFrom (hzOf (note), pitchOf (heard, 0, 20.0, 5000.0)), 0.0, 1.0)
                    << rate << " Hz, blocks of " << blockSize << ", note " << note;
                // The notes share one synth, so leave time for this one to die away before the
                // next is measured.
                s.rig.render (0.5s);
            }
        }
    }
}

TEST (SynthSound, PitchAndToneOfAnOscillator)
{
    {
        SynthRig s;
        s.soloOscillator (1);
        // Twelve semitones down halve the frequency, 440 to 220 Hz.
        s.setPlain (P::oscPitchParam + 1, -12.0f);
        EXPECT_NEAR (centsFrom (220.0, pitchOf (s.rig.hold (69, 1.5s).section (0.5, 1.0))), 0.0, 1.0);
    }

    {
        // The tone is hard sync: the pitch stays, the table holds more cycles.
        SynthRig s;
        s.soloOscillator (1);
        s.setPlain (P::oscToneParam + 1, 12.0f);
        // Render before the note so that the changed tone is in place when it starts.
        s.rig.render (0.3s);
        const auto heard = s.rig.hold (69, 1.5s).section (0.5, 1.0);
        // Twelve semitones of tone are a ratio of 2: exactly two sine cycles fit in each 440 Hz
        // period, which is the same as a plain sine at 880 Hz. That is why the measured pitch
        // doubles here although the oscillator's period stays.
        EXPECT_NEAR (centsFrom (880.0, pitchOf (heard)), 0.0, 1.0);
    }

    {
        SynthRig s;
        s.soloOscillator (1);
        // Seven semitones are a ratio of about 1.498, so the last cycle is cut off at each
        // restart. The wave still repeats 440 times a second and must therefore consist of
        // multiples of 440 Hz.
        s.setPlain (P::oscToneParam + 1, 7.0f);
        s.rig.render (0.3s);
        const auto spectrum = Spectrum::of (s.rig.hold (69, 1.5s).section (0.5, 1.0), 0, 14);
        const double total = spectrum.bandLevelDb (100.0, 10000.0);
        double harmonics = -300.0;

        // Levels in dB can't be added, so each is turned into power, summed and turned back. The
        // start of -300 dB stands for no power; k runs to 22, as 22 * 440 is 9680 Hz.
        for (int k = 1; k * 440 < 10000; ++k)
            harmonics = 10.0
                        * std::log10 (std::pow (10.0, harmonics / 10.0)
                                      + std::pow (10.0, spectrum.levelDbAt (k * 440.0) / 10.0));

        EXPECT_NEAR (harmonics, total, 0.5); // all the energy lies on multiples of 440 Hz
        // 660 Hz is where the tone would lie if the parameter had moved the pitch by seven
        // semitones instead of syncing.
        EXPECT_LT (spectrum.levelDbAt (440.0 * 1.5) - spectrum.levelDbAt (440.0), -40.0);
    }
}

TEST (SynthSound, ReleasedNotesFadeWhileOthersHold)
{
    SynthRig s;
    s.rig.noteOn (60);
    s.rig.noteOn (67);
    // Both levels are taken while both keys are down, as the reference for what follows the
    // release.
    const auto before = s.rig.render (0.6s).section (0.4, 0.2);
    s.rig.noteOff (60);
    const auto tail = s.rig.render (0.6s);

    // Frames long enough to keep the two notes apart: one centred on 150 ms, one from 350 ms on.
    const double held60 = levelOfNote (before, 60, 12), held67 = levelOfNote (before, 67, 12);
    // 0.0929 s is one frame of 2^12 samples at 44.1 kHz; starting half of it early, 0.0464 s,
    // centres it on 150 ms.
    EXPECT_NEAR (levelOfNote (tail.section (0.150 - 0.0464, 0.0929), 60, 12) - held60, -11.0, 2.0);
    // This limit is an absolute level, not one relative to the held note. 0.186 s holds one frame
    // of 2^13 samples.
    EXPECT_LT (levelOfNote (tail.section (0.350, 0.186), 60, 13), -80.0);
    EXPECT_NEAR (levelOfNote (tail.section (0.35, 0.2), 67, 12) - held67, 0.0, 0.3);
}

TEST (SynthSound, TwelveVoicesAndAThirteenthStealsAMiddleOne)
{
    SynthRig s;
    // A sine has no harmonics that could fall on another note and hide that it was stolen.
    s.soloOscillator (1);
    s.setPlain (P::volumeParam, -20.0f); // twelve notes stay well below the clipper
    std::vector<int> notes;

    // Thirteen notes a whole tone apart, 48 to 72. The closest pair, 130.8 and 146.8 Hz, is still
    // several bins of 2.7 Hz apart.
    for (int i = 0; i < 13; ++i)
        notes.push_back (48 + 2 * i);

    // Starts are 50 ms apart, so the notes differ in age; the last begins at 0.55 s, before the
    // measured section at 0.8 s.
    for (int i = 0; i < 12; ++i)
        s.rig.noteOn (notes[(size_t) i], 0.8f, 1, Seconds (0.05 * i));

    const auto spectrum12 = Spectrum::of (s.rig.render (1.2s).section (0.8, 0.4), 0, 14);
    const double oneNote = spectrum12.levelDbAt (hzOf (notes[0]));

    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR (spectrum12.levelDbAt (hzOf (notes[(size_t) i])), oneNote, 1.0) << notes[(size_t) i];

    s.rig.noteOn (notes[12]);
    const auto spectrum13 = Spectrum::of (s.rig.render (0.8s).section (0.4, 0.4), 0, 14);
    std::vector<int> gone;

    // A note counts as gone when it is 30 dB below the level a single note had among the twelve.
    for (int i = 0; i < 13; ++i)
        if (spectrum13.levelDbAt (hzOf (notes[(size_t) i])) < oneNote - 30.0)
            gone.push_back (notes[(size_t) i]);

    ASSERT_EQ (gone.size(), 1u);
    // The lowest note is also the oldest, and notes[11] is the highest and newest of the first
    // twelve; neither of them may be the one given up.
    EXPECT_NE (gone[0], notes.front());
    EXPECT_NE (gone[0], notes[11]);
}

TEST (SynthSound, WheelBendsByTheBendAmount)
{
    {
        SynthRig s;
        s.rig.noteOn (69);
        s.rig.render (0.5s);
        // 16383 is the top of the 14-bit wheel, whose centre is 8192. The note already sounds, so
        // the bend must reach a running voice.
        s.rig.addMidi (juce::MidiMessage::pitchWheel (1, 16383));
        const auto bent = s.rig.render (1.2s).section (0.6, 0.6);
        // 493.88 Hz is two semitones above 440 Hz, the bend amount of a default synth.
        EXPECT_NEAR (centsFrom (493.88, pitchOf (bent)), 0.0, 2.0);
        EXPECT_NEAR (s.synth.getParam (P::pitchBendParam)->getPlainValue(), 1.0f, 1e-4f);
    }

    {
        SynthRig s;
        s.setPlain (P::bendAmountParam, 12.0f);
        // Here the wheel moves before the note, which must then start bent: twelve semitones up,
        // at 880 Hz.
        s.rig.addMidi (juce::MidiMessage::pitchWheel (1, 16383));
        s.rig.noteOn (69);
        EXPECT_NEAR (centsFrom (880.0, pitchOf (s.rig.render (1.5s).section (0.6, 0.8))), 0.0, 2.0);
    }
}

TEST (SynthSound, MpeBendsOneChannelsNoteOnly)
{
    SynthRig s;
    s.synth.setMPEEnabled (true);
    // With a sine alone, energy at 440 Hz can't be a harmonic of the unbent 220 Hz note.
    s.soloOscillator (1);

    s.rig.noteOn (57, 0.8f, 2); // 220 Hz
    s.rig.noteOn (64, 0.8f, 3); // 329.6 Hz
    s.rig.render (0.5s);
    // (10240 - 8192) / 8192 is a quarter of the way up; with MPE's usual range of 48 semitones per
    // note that gives 12.
    s.rig.addMidi (juce::MidiMessage::pitchWheel (2, 10240));
    const auto spectrum = Spectrum::of (s.rig.render (1.2s).section (0.6, 0.6), 0, 14);

    EXPECT_GT (spectrum.levelDbAt (440.0), -40.0); // channel 2's note, 12 semitones up
    EXPECT_LT (spectrum.levelDbAt (220.0), -60.0);
    EXPECT_GT (spectrum.levelDbAt (hzOf (64)), -40.0); // channel 3's note unmoved
}

TEST (SynthSound, MonoGlidesBetweenHeldKeys)
{
    juce::ValueTree mono;

    {
        SynthRig s;
        s.synth.setPolyMode (false);
        s.setPlain (P::portamentoParam, 1.0f);
        // Mono mode and portamento reach the tested synth through a saved state, so the test also
        // covers their restoring.
        mono = s.getState();
    }

    SynthRig s;
    s.setState (mono);
    // Everything below relies on mono mode, so stop here if it was not restored.
    ASSERT_FALSE (s.synth.isPolyMode());
    s.soloOscillator (1);

    s.rig.noteOn (60);
    const auto first = s.rig.render (0.6s).section (0.3, 0.3);
    EXPECT_NEAR (centsFrom (hzOf (60), pitchOf (first)), 0.0, 5.0);

    s.rig.noteOn (72);
    const auto gliding = s.rig.render (1.8s);
    const auto at167 = gliding.section (1.67 - 0.1, 0.2);
    // Cents are negative below the reference; turned round and divided by 100 they are the
    // semitones still to go to note 72. 4.4 means that 7.6 of the 12 are covered at 1.67 s.
    const double below = -centsFrom (hzOf (72), pitchOf (at167)) / 100.0;
    EXPECT_NEAR (below, 4.4, 0.4);

    // Only one pitch sounds: the old key's fundamental is gone.
    const auto glideSpectrum = Spectrum::of (at167, 0, 12);
    // Compared with the whole band from 200 to 600 Hz, which contains both keys and the glide
    // between them.
    EXPECT_LT (glideSpectrum.levelDbAt (hzOf (60)), glideSpectrum.bandLevelDb (200.0, 600.0) - 30.0);

    // Releasing the newer key glides back towards the older one.
    s.rig.noteOff (72);
    s.rig.render (3.0s);
    // Key 60 was never released, so it takes over again. The glide slows the measurement down:
    // even after six seconds a semitone of distance is allowed.
    EXPECT_LT (std::abs (centsFrom (hzOf (60), pitchOf (s.rig.render (4.0s).section (3.0, 1.0)))), 100.0);

    // After all notes off, another key ends in silence when released.
    s.rig.addMidi (juce::MidiMessage::allNotesOff (1));
    // The key goes up after All Notes Off has already ended its note, as happens with a real
    // keyboard.
    s.rig.noteOff (60);
    s.rig.render (1.0s);
    s.rig.noteOn (65);
    s.rig.render (0.5s);
    s.rig.noteOff (65);
    // If key 60 were still remembered as held, releasing 65 would glide back to it instead of
    // ending in silence.
    EXPECT_LT (rmsDb (s.rig.render (1.5s).section (1.0, 0.5)), -90.0);
}

TEST (SynthSound, ModeSwitchesKeepTheLevel)
{
    SynthRig s;
    const double poly = rmsDb (s.rig.hold (69, 1.0s).section (0.5, 0.5));
    // Lets the release end before the mode changes, so no old note adds to the next reading.
    s.rig.render (1.0s);

    s.synth.setPolyMode (false);
    const double mono = rmsDb (s.rig.hold (69, 1.0s).section (0.5, 0.5));
    s.rig.render (1.0s);

    s.synth.setPolyMode (true);
    const double polyAgain = rmsDb (s.rig.hold (69, 1.0s).section (0.5, 0.5));

    EXPECT_NEAR (mono, poly, 0.3);
    EXPECT_NEAR (polyAgain, poly, 0.3);
}

TEST (SynthSound, FilterLfoSweepsTheUpperHarmonics)
{
    SynthRig s;
    s.rig.noteOn (69);
    const auto heard = s.rig.render (4.0s).section (1.0, 3.0);

    // Quarter-second windows in the two halves of the 1 Hz square's cycles.
    std::vector<double> high, fundamental;

    // Each half of the cycle lasts 0.5 s; starting at 0.125 s and stepping by 0.5 s puts each
    // quarter-second window in the middle of a half, alternating between the two. Six windows fit
    // in three seconds.
    for (double t = 0.125; t + 0.25 <= 3.0; t += 0.5)
    {
        const auto window = Spectrum::of (heard.section (t, 0.25), 0, 13);
        // 6600 Hz is the 15th harmonic of 440 Hz, an odd one and so present in the square.
        high.push_back (window.levelDbAt (6600.0));
        fundamental.push_back (window.levelDbAt (440.0));
    }

    const auto [lowHigh, highHigh] = std::minmax_element (high.begin(), high.end());
    const auto [lowFund, highFund] = std::minmax_element (fundamental.begin(), fundamental.end());
    EXPECT_NEAR (*highHigh - *lowHigh, 10.4, 2.0);
    // A steady fundamental shows that the LFO moves the filter and not the volume.
    EXPECT_LT (*highFund - *lowFund, 0.3);

    // "LFO %" 0 stops it.
    s.setPlain (P::filterLfoAmpParam, 0.0f);
    // The note is still held; the first second is left out so that the change can settle.
    const auto still = s.rig.render (3.0s).section (1.0, 2.0);
    std::vector<double> stillHigh;

    for (double t = 0.125; t + 0.25 <= 2.0; t += 0.5)
        stillHigh.push_back (Spectrum::of (still.section (t, 0.25), 0, 13).levelDbAt (6600.0));

    const auto [a, b] = std::minmax_element (stillHigh.begin(), stillHigh.end());
    EXPECT_LT (*b - *a, 1.0);
}

TEST (SynthSound, NothingStrangeComesOutOfStrangeInput)
{
    SynthRig s (44100.0, 512);
    juce::Random random (7);

    // Events come 5 ms apart, the last at 1.995 s, so all fall within the 2.5 s rendered below.
    for (int i = 0; i < 400; ++i)
    {
        const int channel = 1 + random.nextInt (16);
        const int note = random.nextInt (128);

        switch (random.nextInt (5))
        {
            case 0:
                // The velocity may be 0, which MIDI reads as a note off.
                s.rig.addMidi (juce::MidiMessage::noteOn (channel, note, (juce::uint8) random.nextInt (128)),
                               Seconds (0.005 * i));
                break;
            case 1: s.rig.addMidi (juce::MidiMessage::noteOff (channel, note), Seconds (0.005 * i)); break;
            case 2:
                s.rig.addMidi (juce::MidiMessage::pitchWheel (channel, random.nextInt (16384)), Seconds (0.005 * i));
                break;
            case 3:
                s.rig.addMidi (juce::MidiMessage::channelPressureChange (channel, random.nextInt (128)),
                               Seconds (0.005 * i));
                break;
            default:
                // Any controller number may come up, including the channel mode messages from 120
                // on.
                s.rig.addMidi (juce::MidiMessage::controllerEvent (channel, random.nextInt (128), random.nextInt (128)),
                               Seconds (0.005 * i));
                break;
        }
    }

    const auto wild = s.rig.render (2.5s);

    for (int c = 0; c < wild.getNumChannels(); ++c)
        for (int i = 0; i < wild.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (wild.buffer.getSample (c, i)));

    // Notes may be left hanging on any channel, so every key is released on all sixteen.
    for (int channel = 1; channel <= 16; ++channel)
        for (int note = 0; note < 128; ++note)
            s.rig.noteOff (note, channel);

    EXPECT_LT (rmsDb (s.rig.render (3.0s).section (2.0, 1.0)), -90.0);
}

namespace
{
/** True when every sample of the signal is a number. */
bool allFinite (const Signal& signal)
{
    for (int c = 0; c < signal.getNumChannels(); ++c)
        for (int i = 0; i < signal.getNumSamples(); ++i)
            if (! std::isfinite (signal.buffer.getSample (c, i)))
                return false;

    return true;
}

// What became of one round: whether its notes peaked above -60 dB, and whether the last second
// after the release stayed below -90 dB RMS.
struct Ending
{
    bool sounded, endedSilent;
};

/** Plays a few notes, then lets every key go with All Notes Off and waits out the longest release. */
Ending playAndLetGo (SynthRig& s, juce::Random& random)
{
    // Notes 36 to 95 at velocities from 0.2 up, the last starting at 0.25 s, well inside the 0.6 s
    // rendered next.
    for (int i = 0; i < 6; ++i)
        s.rig.noteOn (36 + random.nextInt (60), 0.2f + 0.8f * random.nextFloat(), 1, Seconds (0.05 * i));

    const auto played = s.rig.render (0.6s);

    for (int channel = 1; channel <= 16; ++channel)
        s.rig.addMidi (juce::MidiMessage::allNotesOff (channel));

    // Release and filter release end by 5 s, even at their longest.
    return { peakDb (played) > -60.0, rmsDb (s.rig.render (7.0s).section (6.0, 1.0)) < -90.0 };
}

/** Replaces properties all through a tree with values a damaged file might hold. */
void damage (juce::ValueTree tree, juce::Random& random)
{
    static const juce::var wild[] = { "nan", "inf", "-inf", 1.0e30, -1.0e30, -7, 123456789, "x", juce::var() };

    // About one property in three is replaced. A ValueTree refers to shared data, so although it
    // is passed by value, the caller's tree changes.
    for (int i = 0; i < tree.getNumProperties(); ++i)
        if (random.nextInt (3) == 0)
            tree.setProperty (tree.getPropertyName (i), wild[random.nextInt ((int) std::size (wild))], nullptr);

    for (auto child : tree)
        damage (child, random);
}

/** Four rounds, each with a fresh synth that upset puts into a strange state while it plays, checking that
    what it puts out is finite. Each round must then let every note go, and some must have sounded. */
void expectEveryRoundToLetGo (juce::Random& random, const std::function<void (SynthRig&, int round)>& upset)
{
    // A round may rightly be silent, for instance with the volume down, so silence fails the test
    // only when all four rounds are.
    int sounded = 0;

    for (int round = 0; round < 4; ++round)
    {
        SynthRig s (44100.0, 512);
        upset (s, round);

        const auto ending = playAndLetGo (s, random);
        EXPECT_TRUE (ending.endedSilent) << "round " << round;
        sounded += ending.sounded ? 1 : 0;
    }

    EXPECT_GT (sounded, 0) << "the rounds must play something to prove anything";
}
} // namespace

TEST (SynthSound, NoParameterValueMakesItPutOutStrangeSamplesOrHoldANote)
{
    juce::Random random (11);

    expectEveryRoundToLetGo (random,
                             [&random] (SynthRig& s, int round)
                             {
                                 // Every host parameter at a random value, its ends included, some moved while
                                 // a note sounds.
                                 for (int j = 0; j < s.synth.getNumParams(); ++j)
                                     if (auto* param = s.synth.getParam (j))
                                     {
                                         const float ends[] = { 0.0f, 1.0f, random.nextFloat() };
                                         // Picks the lower end, the upper end or a value between
                                         // with equal chance; a plain random number would hardly
                                         // ever hit the ends.
                                         param->setValueNotifyingHost (ends[random.nextInt (3)]);
                                     }

                                 // Delivers the pending change messages before the note starts.
                                 ProcessorRig::dispatchPendingMessages();
                                 s.rig.noteOn (60);
                                 EXPECT_TRUE (allFinite (s.rig.render (0.3s))) << "round " << round;

                                 // Moves every third parameter while note 60 is held, to catch
                                 // jumps in a running voice.
                                 for (int j = 0; j < s.synth.getNumParams(); j += 3)
                                     if (auto* param = s.synth.getParam (j))
                                         param->setValueNotifyingHost (random.nextFloat());

                                 ProcessorRig::dispatchPendingMessages();
                                 EXPECT_TRUE (allFinite (s.rig.render (0.3s))) << "round " << round;
                                 s.rig.noteOff (60);
                             });
}

TEST (SynthSound, NoDamagedStateMakesItPutOutStrangeSamplesOrHoldANote)
{
    juce::Random random (5);
    const auto saved = SynthRig().getState();

    expectEveryRoundToLetGo (random,
                             [&] (SynthRig& s, int round)
                             {
                                 // Damage works in place, so each round needs its own deep copy of
                                 // the good state.
                                 auto state = saved.createCopy();
                                 damage (state, random);
                                 s.setState (state);

                                 // And a state cut short.
                                 juce::MemoryBlock block;
                                 s.synth.getStateInformation (block);
                                 // The cast binds before the division, so the rounds keep a half,
                                 // a third, a quarter and a fifth of the data.
                                 s.synth.setStateInformation (block.getData(), (int) block.getSize() / (2 + round));
                                 ProcessorRig::runMessageLoop (std::chrono::milliseconds (20));
                                 // Restoring may go on after the call returns, so wait until it is
                                 // done before playing.
                                 SynthRig::waitUntilIdle (s.synth);

                                 s.rig.noteOn (64);
                                 EXPECT_TRUE (allFinite (s.rig.render (0.5s))) << "round " << round;
                                 s.rig.noteOff (64);
                             });
}

TEST (SynthSound, HostPanPansTheHeldNoteOnceByThePanLaw)
{
    // The law of the output node, with c the pan as a host value clamped to 0.01 .. 0.99: left 6 - 3 / (1 - c)
    // and right 6 - 3 / c dB. At -50 % (c 0.25) that is +2 and -6 dB; at -100 % +2.97 dB, and the right side
    // falls below the -100 dB floor.
    const auto held = [] (float panPercent)
    {
        SynthRig s;
        s.setPlain (P::panParam, panPercent);
        return s.rig.hold (69, 1.2s).section (0.6, 0.5);
    };

    const auto centre = held (0.0f);

    // The -300 marks a side expected to be silent, not a level to match: by the law it would be 6
    // - 3 / 0.01, or -294 dB.
    for (const auto& [pan, leftDb, rightDb] : { std::tuple { -50.0f, 2.0, -6.0 }, { -100.0f, 2.97, -300.0 } })
    {
        const auto heard = held (pan);
        // At the centre the law gives 6 - 3 / 0.5, or 0 dB, so the difference from the centred
        // note is the law's own value. Panning twice would double it.
        EXPECT_NEAR (rmsDb (heard, 0) - rmsDb (centre, 0), leftDb, 0.05) << pan;

        if (rightDb > -100.0)
            EXPECT_NEAR (rmsDb (heard, 1) - rmsDb (centre, 1), rightDb, 0.05) << pan;
        else
            EXPECT_LT (peakDb (heard, 1), -200.0) << pan;
    }
}

TEST (SynthSound, ANewInstancesFirstNotesSoundAsItsLaterOnes)
{
    // Rendered from the very first block: a chord on voices that never played, then, after a second, on voices
    // that only one of them played, and again on voices that all played.
    SynthRig s;
    const int chord[] = { 72, 76, 79, 83 };
    const auto play = [&] (int numNotes)
    {
        for (int i = 0; i < numNotes; ++i)
            s.rig.noteOn (chord[i]);

        const auto heard = s.rig.render (0.2s);

        for (int i = 0; i < numNotes; ++i)
            s.rig.noteOff (chord[i]);

        // Lets the chord fade out completely, so the next one starts from silence.
        s.rig.render (1.5s);
        return heard;
    };

    // The order of these four calls matters: each relies on which voices the earlier ones have
    // used.
    const auto first = play (2);
    const auto later = play (2);
    const auto mixed = play (4); // voices 2 and 3 start their first note here
    const auto settled = play (4);

    for (const double ms : { 0.0, 5.0, 40.0, 80.0, 150.0 })
    {
        // Short windows of 5 ms, measured from the note's start, show a difference in the attack
        // that a longer average would hide.
        const auto window = [ms] (const Signal& signal) { return rmsDb (signal.section (ms / 1000.0, 0.005)); };
        EXPECT_NEAR (window (first), window (later), 0.5) << ms << " ms";
        EXPECT_NEAR (window (mixed), window (settled), 0.5) << ms << " ms";
    }
}

TEST (SynthSound, AStoredFilterTypeItDoesNotKnowPlaysAsALowPass)
{
    const auto levelWithType = [] (const juce::var& type)
    {
        SynthRig saved;
        // Saves a type other than the low pass, so type 1 can't come from the saved synth itself.
        saved.synth.setFilterType (3, 1);
        auto state = saved.getState();
        state.getChildWithName ("voiceTree").setProperty ("filterType", type, nullptr);

        SynthRig s;
        s.setState (state);
        // Only an integer from 1 to 8 is kept; 0, 9, 99, -3 and the text "x" all fall back to 1.
        EXPECT_EQ (s.synth.getFilterType(), type.isInt() && (int) type >= 1 && (int) type <= 8 ? (int) type : 1)
            << type.toString();
        // A voice must have the type too, not just the synth's own record of it.
        EXPECT_EQ (s.synth.getVoice (7)->filter.getFilterType(), s.synth.getFilterType());
        return rmsDb (s.rig.hold (69, 1.0s).section (0.5));
    };

    const double lowPass = levelWithType (1);
    // Without sound the comparisons below would pass for any type.
    ASSERT_GT (lowPass, -30.0);

    for (const juce::var& damaged : { juce::var (0), juce::var (9), juce::var (99), juce::var (-3), juce::var ("x") })
        EXPECT_NEAR (levelWithType (damaged), lowPass, 0.1) << damaged.toString();
}

TEST (SynthSound, ARestoredStateSoundsAsTheOneSaved)
{
    // A new instance follows no velocity; an older state without a velocity list brings "Voice Gain" at half
    // depth, and a user may clear that routing again. Each is saved and restored into a new instance.
    const auto withoutVelocityList = []
    {
        SynthRig s;
        auto state = s.getState();
        // Imitates an older state by taking the velocity list out of a current one.
        state.removeChild (state.getChildWithName ("VelocityMods"), nullptr);
        return state;
    }();

    const std::pair<const char*, std::function<void (SynthRig&)>> cases[] = {
        { "new", [] (SynthRig&) {} },
        { "older state", [&] (SynthRig& s) { s.setState (withoutVelocityList); } },
        { "routing cleared",
          [&] (SynthRig& s)
          {
              s.setState (withoutVelocityList);
              // Index 0 is the routing that the older state has just brought in.
              s.synth.removeModSourceTarget (velocitySource, 0);
          } },
    };

    for (const auto& [name, setUp] : cases)
    {
        SynthRig saving;
        setUp (saving);
        // A velocity below full lets the routing change the level, so a lost or added one can be
        // heard.
        const auto saved = saving.rig.hold (69, 1.0s, 0.6f).section (0.5);
        const auto state = saving.getState();

        SynthRig restored;
        restored.setState (state);
        EXPECT_EQ (restored.synth.getModSourceList (velocitySource)->size(),
                   saving.synth.getModSourceList (velocitySource)->size())
            << name;
        EXPECT_NEAR (rmsDb (restored.rig.hold (69, 1.0s, 0.6f).section (0.5)), rmsDb (saved), 0.1) << name;
    }
}

TEST (SynthSound, TheFilterLfosDepthOnFilterFreqComesBackAsSaved)
{
    // The filter LFO (the first modulator) sweeps the cutoff of a held note as deep as "Filter Freq"'s depth for
    // it says. Each depth is heard alike saved and restored into a new instance.
    const auto levels = [] (SynthRig& s)
    {
        std::vector<double> windows;
        const auto heard = s.rig.hold (48, 3.0s).section (0.5, 2.5);

        // Cuts the 2.5 s into windows of 50 ms, fine enough to follow the sweep instead of
        // averaging it away.
        for (double start = 0.0; start + 0.05 <= heard.getLengthSeconds(); start += 0.05)
            windows.push_back (rmsDb (heard.section (start, 0.05)));

        return windows;
    };

    for (const float depth : { 0.0f, 0.5f, 1.0f })
    {
        SynthRig saving;
        // Puts the cutoff among the low harmonics of note 48 (130.8 Hz, the third at 392 Hz),
        // where a sweep changes the overall level.
        saving.setPlain (P::filterFreqParam, 400.0f);
        saving.synth.getParam (P::filterFreqParam)->getValueObject()->setModScalar (0, depth);
        // Taken before playing, so both synths play their first note from the same settings and
        // their windows line up.
        const auto state = saving.getState();
        const auto saved = levels (saving);

        SynthRig restored;
        restored.setState (state);
        EXPECT_FLOAT_EQ (restored.synth.getParam (P::filterFreqParam)->getValueObject()->getModScalar (0), depth);
        const auto heard = levels (restored);

        for (size_t i = 0; i < saved.size(); ++i)
            EXPECT_NEAR (heard[i], saved[i], 0.1) << "depth " << depth << ", " << 50 * i << " ms";
    }

    // A state without the depths, an older or partial one, has the LFO at half depth.
    SynthRig saving;
    auto state = saving.getState();
    auto freq = state.getChildWithName (saving.synth.getParam (P::filterFreqParam)->getIdentifier().toString());
    // Makes sure there is something to remove; otherwise the test would pass without testing a
    // partial state.
    ASSERT_TRUE (freq.hasProperty ("mod_scalars"));
    freq.removeProperty ("mod_scalars", nullptr);
    SynthRig older;
    // Set to 0.9 first, so the 0.5 below must come from restoring and can't be a value that was
    // simply left alone.
    older.synth.getParam (P::filterFreqParam)->getValueObject()->setModScalar (0, 0.9f);
    older.setState (state);
    EXPECT_FLOAT_EQ (older.synth.getParam (P::filterFreqParam)->getValueObject()->getModScalar (0), 0.5f);
}
