/*
 * Renders the glitch effect against a moving song position, with the step probabilities as the
 * lever: 0 on every step keeps it idle, 1 makes it start glitches. makeGlitch sets one probability
 * throughout, and ProcessorRig feeds the effect a signal through renderInSong. Renders on one rig
 * carry on from each other, so an earlier one fills the recording that a later one plays from. The
 * SharedRate comes before the effect and stays alive for the whole test.
 */
#include "effects/time/GlitchProcessor.h"

#include "MadeEffect.h"
#include "core/hosting/InternalPluginTypes.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace
{
constexpr double rate = 48000.0;
constexpr int measure = 96000; // 4/4 at 120 bpm

std::unique_ptr<GlitchProcessor> makeGlitch (float probability)
{
    auto glitch = makeEffect<GlitchProcessor> (InternalPluginType::glitch);

    for (auto& p : glitch->pattern.probabilities)
        p = probability;

    return glitch;
}

} // namespace

TEST (Glitch, WithNoChanceTheInputPassesUnchanged)
{
    SharedRate shared { rate };
    auto glitch = makeGlitch (0.0f);
    ASSERT_NE (glitch, nullptr);
    EXPECT_EQ (glitch->getName(), "Glitch Machine");
    ASSERT_EQ (glitch->getNumParams(), 24);
    EXPECT_EQ (glitch->getParam (16)->getName (30), "Filter LFO F");
    EXPECT_EQ (glitch->getParam (21)->getName (30), "Decay");
    EXPECT_EQ (glitch->length.getUnits(), "meas");
    EXPECT_NEAR (glitch->length.getPlainValue(), 0.5f, 1e-6f);
    EXPECT_NEAR (glitch->length.getRange().start, 1.0f / 64.0f, 1e-7f);

    ProcessorRig rig { *glitch, rate, 512 };
    const auto input = noise (3.0, rate, 3);
    rig.setInput (input);
    const auto out = renderInSong (rig, 3 * (int) rate);

    double worst = 0.0;

    for (int c = 0; c < 2; ++c)
        for (int i = (int) (0.5 * rate); i < out.getNumSamples(); ++i)
            worst = std::max (worst, (double) std::abs (out.buffer.getSample (c, i) - input.buffer.getSample (c, i)));

    EXPECT_LT (worst, 1e-4);
    EXPECT_FALSE (glitch->isGlitching());
}

TEST (Glitch, PitchedGlitchesOnEveryStepPlayAnOctaveUp)
{
    SharedRate shared { rate };
    auto glitch = makeGlitch (1.0f);
    // A sixteenth of a measure is 6000 samples, and the tail expected at the end follows from it:
    // 2 * 6000 * 8 / 48000 = 2 s.
    glitch->length.setPlainValue (1.0f / 16.0f);
    glitch->pitchChance.setPlainValue (100.0f);
    glitch->pitchShift.setPlainValue (12.0f);
    glitch->pitchRamp.setPlainValue (0.0f);
    // The 1000 Hz input must not win the spectrum's peak, so it is turned down and the glitch
    // stands alone: 1000 * 2^(12 / 12) = 2000 Hz.
    glitch->dry.setPlainValue (-80.0f);

    ProcessorRig rig { *glitch, rate, 512 };
    rig.setInput (Signal::sine (1000.0, 0.5, 4.0, rate, 2));
    renderInSong (rig, 2 * measure);
    EXPECT_TRUE (glitch->isGlitching());
    const auto out = renderInSong (rig, measure);
    EXPECT_NEAR (Spectrum::of (out).peakHz (100.0, 10000.0), 2000.0, 20.0);

    // A segment of 1/16 measure read at twice the speed, eight times over.
    EXPECT_NEAR (glitch->getTailLengthSeconds(), 2.0 * 6000 * 8 / rate, 1e-3);
}

TEST (Glitch, TheStateHoldsTheSixteenProbabilities)
{
    SharedRate shared { rate };
    auto glitch = makeGlitch (0.0f);

    for (int i = 0; i < 16; ++i)
        glitch->pattern.probabilities[(size_t) i] = (float) i / 16.0f;

    const auto saved = glitch->createStateTree (false);

    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR ((float) saved.getProperty ("prob" + juce::String (i)), (float) i / 16.0f, 1e-6f) << i;

    // Starts from 0.5 on every step, which equals the saved value only at step 8 (8 / 16), so the
    // other fifteen must come from the state.
    auto restored = makeGlitch (0.5f);
    applyState (*restored, saved);

    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR (restored->pattern.probabilityOf (i), (float) i / 16.0f, 1e-6f) << i;
}

TEST (Glitch, ATempoJumpInMidGlitchEmptiesTheRecordingCleanly)
{
    SharedRate shared { rate };

    // A measure lasts 6 s at 40 bpm and 1 s at 240 bpm, so the recording shrinks in the first
    // round and grows in the second.
    for (auto [from, to] : { std::pair { 40.0, 240.0 }, std::pair { 240.0, 40.0 } })
    {
        auto glitch = makeGlitch (1.0f);
        glitch->length.setPlainValue (1.0f);
        glitch->reverseChance.setPlainValue (50.0f);
        ProcessorRig rig { *glitch, rate, 512 };
        rig.getPlayHead().setTempo (from);
        rig.setInput (noise (12.0, rate, 3));
        // Both lengths go past one full measure at the starting tempo: 7 s against 6 s, and 2 s
        // against 1 s.
        renderInSong (rig, (int) (from < to ? 7 * rate : 2 * rate));
        ASSERT_TRUE (glitch->isGlitching()) << from;

        // No new glitch may start, so only the resize can end the one that plays.
        for (auto& p : glitch->pattern.probabilities)
            p = 0.0f;

        rig.getPlayHead().setTempo (to);
        auto out = renderInSong (rig, 512);
        EXPECT_FALSE (glitch->isGlitching()) << from;
        EXPECT_NEAR (glitch->getTailLengthSeconds(), 0.0, 1e-9) << from;

        out = renderInSong (rig, (int) rate);
        EXPECT_TRUE (isFinite (out)) << from;
    }
}
