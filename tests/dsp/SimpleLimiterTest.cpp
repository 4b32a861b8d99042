/*
 * Tests a limiter that works in place, block by block, and turns the held peak of its input into a
 * gain that ramps over attack and release times counted in samples. Gain, ramp and held peak carry
 * over between blocks, so the order of the process calls matters. The tests compare output with
 * input to recover that gain, then cover channel counts, switching off, and saving and loading the
 * settings.
 */
#include "dsp/SimpleLimiter.h"

#include <gtest/gtest.h>

namespace tarnwick
{
namespace
{

juce::AudioBuffer<float> constant (int channels, int samples, float value)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), value, samples);
    return buffer;
}

float peakOf (const juce::AudioBuffer<float>& buffer, int channel, int from)
{
    return buffer.getMagnitude (channel, from, buffer.getNumSamples() - from);
}

} // namespace

TEST (SimpleLimiter, HoldsALoudSineNearTheThreshold)
{
    constexpr double sampleRate = 48000.0;
    SimpleLimiter limiter;
    // The times are in samples: 48 for an attack of 1 ms and 2400 for a release of 50 ms.
    limiter.setAttack ((float) sampleRate / 1000.0f);
    limiter.setRelease ((float) sampleRate * 50.0f / 1000.0f);

    juce::AudioBuffer<float> buffer (2, (int) sampleRate);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        for (int ch = 0; ch < 2; ++ch)
            buffer.setSample (ch, i, std::sin (juce::MathConstants<float>::twoPi * 110.0f * (float) i / 48000.0f));

    for (int start = 0; start < buffer.getNumSamples(); start += 480)
    {
        // This buffer only refers to the big one's memory, so the limiter changes the big buffer
        // directly.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, 480);
        limiter.process (block);
    }

    // Full scale at a -6 dB threshold: the tail sits about 6 dB down, with a little attack overshoot.
    const float tailPeak = peakOf (buffer, 0, 24000);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (tailPeak), -6.0f, 1.0f);
    EXPECT_LT (limiter.lastGain.load(), 0.6f);
    // Both channels carry the same sine and must get the same gain.
    EXPECT_EQ (buffer.getSample (0, 30000), buffer.getSample (1, 30000));
}

TEST (SimpleLimiter, RampsDownOverTheAttackOnceReleasedAndJumpsWhenFresh)
{
    // A peak of +6 dB has to come down 12 dB to meet the threshold, which is a gain of about
    // 0.251.
    const float target = juce::Decibels::decibelsToGain (-12.0f);
    const float loud = juce::Decibels::decibelsToGain (6.0f); // 12 dB above the -6 dB threshold

    SimpleLimiter fresh;
    auto first = constant (1, 8, loud);
    fresh.process (first);
    EXPECT_NEAR (first.getSample (0, 0), loud * target, 1e-5f) << "no ramp yet, so the gain jumps";

    SimpleLimiter limiter;
    limiter.setAttack (40.0f);
    limiter.setRelease (10.0f);
    auto quiet = constant (2, 200, 0.1f); // below the threshold: the limiter releases to unity
    // This brings the gain to exactly 1, the starting point the ramp formula below relies on.
    limiter.process (quiet);
    ASSERT_FLOAT_EQ (limiter.lastGain.load(), 1.0f);

    auto block = constant (2, 100, loud);
    limiter.process (block);

    // The first sample already takes one step of 40: sample 9 has a quarter of the way behind it,
    // a gain of about 0.813, and sample 39 reaches the target.
    for (int i : { 0, 9, 19, 39 })
        EXPECT_NEAR (block.getSample (0, i) / loud, 1.0f + (target - 1.0f) * (float) (i + 1) / 40.0f, 1e-4f) << i;

    EXPECT_NEAR (block.getSample (1, 60) / loud, target, 1e-5f);
}

TEST (SimpleLimiter, HoldsAPeakForItsHoldTimeUnlessALouderOneComesOrTheThresholdMoves)
{
    // One-sample ramps, so each sample's gain is the one its held peak asks for.
    SimpleLimiter limiter;
    // setAttack changes the hold length as well, so the fields are set directly to keep the three
    // values independent.
    limiter.attackSamples = 1.0f;
    limiter.releaseSamples = 1.0f;
    limiter.holdLength = 50;

    const float quiet = 0.8f; // -1.9 dB, above the -6 dB threshold too
    // The gain that brings a peak down to the threshold: 6.02 dB against -6 dB gives -12.02 dB,
    // about 0.25.
    const auto gainFor = [] (float peakDb, float thresholdDb)
    { return juce::Decibels::decibelsToGain (thresholdDb - peakDb); };

    auto block = constant (2, 200, quiet);
    // With a hold of 50 samples this peak rules samples 0 to 49, and the one at 100 rules 100 to
    // 149.
    block.setSample (0, 0, 2.0f); // +6 dB
    block.setSample (1, 0, 2.0f);
    block.setSample (0, 100, 3.0f); // +9.5 dB
    block.setSample (1, 100, 3.0f);
    limiter.process (block);

    const auto quietDb = juce::Decibels::gainToDecibels (quiet);
    const auto threeDb = juce::Decibels::gainToDecibels (3.0f);
    const std::pair<int, float> expected[] = {
        { 30, gainFor (6.02f, -6.0f) },    // the first peak, held
        { 49, gainFor (6.02f, -6.0f) },    // its last held sample
        { 80, gainFor (quietDb, -6.0f) },  // the hold is over: the quiet level rules
        { 101, gainFor (threeDb, -6.0f) }, // a louder peak takes over at once
        { 149, gainFor (threeDb, -6.0f) }, { 160, gainFor (quietDb, -6.0f) },
    };

    // Dividing by the quiet level gives the gain only where the input is quiet, which is why 101
    // is checked and not the peak at 100.
    for (const auto& [sample, gain] : expected)
        EXPECT_NEAR (block.getSample (1, sample) / quiet, gain, 2.0e-3f) << sample;

    // A threshold moved while a peak is held changes the gain from the next block on.
    auto first = constant (2, 20, quiet);
    // The block is shorter than the hold, so the peak is still held at sample 10 of the next
    // block, 30 samples after it came. The gain is then worked out anew from the held peak: -3 -
    // 6.02 = -9.02 dB, about 0.354.
    first.setSample (0, 0, 2.0f);
    first.setSample (1, 0, 2.0f);
    limiter.process (first);
    limiter.setThreshold (-3.0f);
    auto second = constant (2, 20, quiet);
    limiter.process (second);
    EXPECT_NEAR (second.getSample (0, 10) / quiet, gainFor (6.02f, -3.0f), 2.0e-3f);
}

TEST (SimpleLimiter, LimitsOnlyTheFirstTwoChannelsAndNothingWhenOff)
{
    SimpleLimiter limiter;
    // One channel must work as well as two; full scale at -6 dB comes out near 0.5.
    auto mono = constant (1, 64, 1.0f);
    limiter.process (mono);
    EXPECT_NEAR (mono.getSample (0, 10), 0.5f, 0.01f);

    auto wide = constant (3, 64, 1.0f);
    limiter.process (wide);
    EXPECT_LT (wide.getSample (1, 10), 0.51f);
    // The third channel passes at its full level even while the first two are turned down.
    EXPECT_EQ (wide.getSample (2, 10), 1.0f);

    limiter.enabled = false;
    auto loud = constant (2, 64, 4.0f);
    limiter.process (loud);
    EXPECT_EQ (peakOf (loud, 0, 0), 4.0f);
    EXPECT_EQ (loud.getSample (1, 63), 4.0f);
}

TEST (SimpleLimiter, SavesAndLoadsItsKeysWithDefaultsForMissingOrDamagedOnes)
{
    SimpleLimiter limiter;
    limiter.setAttack (45.0f);
    // The hold length follows the attack, here 45 samples giving 22.
    EXPECT_EQ (limiter.holdLength.load(), 22);

    limiter.setThreshold (-3.5f);
    limiter.setRelease (5000.0f);
    limiter.enabled = false;

    juce::ValueTree tree ("TarnwickSynth");
    limiter.saveState (tree);
    EXPECT_TRUE (tree["limThreshold"].isDouble());

    SimpleLimiter restored;
    restored.loadState (tree);
    EXPECT_FALSE (restored.enabled.load());
    EXPECT_FLOAT_EQ (restored.thresholdDb.load(), -3.5f);
    EXPECT_FLOAT_EQ (restored.attackSamples.load(), 45.0f);
    EXPECT_FLOAT_EQ (restored.releaseSamples.load(), 5000.0f);
    EXPECT_EQ (restored.holdLength.load(), 50) << "loading leaves the hold length alone";

    juce::ValueTree damaged ("TarnwickSynth");
    damaged.setProperty ("limThreshold", std::numeric_limits<double>::quiet_NaN(), nullptr);

    // The limiter still holds the settings loaded above when the empty tree arrives, so missing
    // keys have to set the defaults actively and not just leave the old values. A NaN threshold
    // counts as missing.
    for (const auto& stored : { juce::ValueTree ("TarnwickSynth"), damaged })
    {
        restored.loadState (stored);
        EXPECT_TRUE (restored.enabled.load());
        EXPECT_FLOAT_EQ (restored.thresholdDb.load(), -6.0f);
        EXPECT_FLOAT_EQ (restored.attackSamples.load(), 250.0f);
        EXPECT_FLOAT_EQ (restored.releaseSamples.load(), 10000.0f);
    }
}

} // namespace tarnwick
