/*
 * Turns the level of each sample into a gain and multiplies the first two channels by it. process
 * averages the two magnitudes, targetGainFor holds the highest recent level and turns it into a
 * target, and gainRamp moves the gain towards that target in a straight line. lastGain carries the
 * applied gain from sample to sample and across blocks; comparing it with the target decides
 * between the attack and release lengths.
 */
#include "dsp/SimpleLimiter.h"

#include "dsp/StoredValue.h"

namespace tarnwick
{

namespace
{
const juce::Identifier useLimiterKey { "useLimiter" };
const juce::Identifier thresholdKey { "limThreshold" };
const juce::Identifier attackKey { "limAtt" };
const juce::Identifier releaseKey { "limRel" };

constexpr float silenceDb = -100.0f;

// Zero and NaN both fail the comparison and count as -100 dB, so silence puts no infinity into the
// held peak. A magnitude of 0.5 gives about -6 dB.
float levelInDb (float magnitude)
{
    return magnitude > 0.0f ? juce::jmax (silenceDb, 20.0f * std::log10 (magnitude)) : silenceDb;
}
} // namespace

void SimpleLimiter::setAttack (float samples)
{
    attackSamples = samples;
    holdLength = (int) (samples * 0.5f);
}

void SimpleLimiter::setRelease (float samples)
{
    releaseSamples = samples;
}

void SimpleLimiter::setThreshold (float dB)
{
    thresholdDb = dB;
}

// Runs once per sample, since it counts the hold. A louder level replaces the held peak at once;
// with a holdLength of 50, the 50th call after that takes over whatever level it brings, even a
// lower one.
float SimpleLimiter::targetGainFor (float level)
{
    ++holdCount;
    const bool holdIsOver = holdCount >= holdLength.load (std::memory_order_relaxed);

    // The level in dB never falls as the level rises, so a level at or below the held one cannot take its
    // place before the hold is over, and its logarithm is not needed.
    if (holdIsOver || ! (level <= heldPeakLevel))
    {
        if (const float levelDb = levelInDb (level); levelDb > heldPeakDb || holdIsOver)
        {
            heldPeakDb = levelDb;
            heldPeakLevel = level;
            holdCount = 0;
        }
    }

    const float threshold = thresholdDb.load (std::memory_order_relaxed);

    if (heldPeakDb <= threshold)
        return 1.0f;

    // A held peak is the same for many samples in a row: its gain is worked out once.
    if (! juce::exactlyEqual (heldPeakDb, gainPeakDb) || ! juce::exactlyEqual (threshold, gainThresholdDb))
    {
        // A threshold of -6 dB and a held peak of 0 dB give -6 dB, a gain of about 0.501.
        const float reductionDb = threshold - heldPeakDb;
        gainPeakDb = heldPeakDb;
        gainThresholdDb = threshold;
        heldPeakGain = reductionDb <= silenceDb ? 0.0f : std::pow (10.0f, reductionDb / 20.0f);
    }

    return heldPeakGain;
}

void SimpleLimiter::restartRamp (float lengthSamples)
{
    // Starts from the gain last applied, not from the ramp's old target, so a change of direction
    // makes no step in the output.
    const float from = lastGain.load (std::memory_order_relaxed);
    gainRamp.reset ((int) juce::jlimit (0.0f, 1.0e8f, lengthSamples));
    gainRamp.setCurrentAndTargetValue (from);
}

void SimpleLimiter::process (juce::AudioBuffer<float>& buffer)
{
    if (! enabled.load (std::memory_order_relaxed) || buffer.getNumChannels() == 0)
        return;

    float* left = buffer.getWritePointer (0);
    float* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const float level =
            right != nullptr ? 0.5f * std::abs (left[i]) + 0.5f * std::abs (right[i]) : std::abs (left[i]);
        const float target = targetGainFor (level);
        const float previous = lastGain.load (std::memory_order_relaxed);

        // A ramp is restarted only when the direction changes. Restarted at each sample, it would
        // cover a fraction of the remaining way each time and not arrive.
        if (previous > target && ! attacking)
        {
            attacking = true;
            restartRamp (attackSamples.load (std::memory_order_relaxed));
        }
        else if (previous <= target && attacking)
        {
            attacking = false;
            restartRamp (releaseSamples.load (std::memory_order_relaxed));
        }

        gainRamp.setTargetValue (target);
        const float gain = gainRamp.getNextValue();
        lastGain.store (gain, std::memory_order_relaxed);

        left[i] *= gain;

        if (right != nullptr)
            right[i] *= gain;
    }
}

void SimpleLimiter::saveState (juce::ValueTree tree) const
{
    // A ValueTree is a handle to shared data, so properties set through this copy appear in the
    // caller's tree.
    tree.setProperty (useLimiterKey, enabled.load(), nullptr);
    tree.setProperty (thresholdKey, (double) thresholdDb.load(), nullptr);
    tree.setProperty (attackKey, (double) attackSamples.load(), nullptr);
    tree.setProperty (releaseKey, (double) releaseSamples.load(), nullptr);
}

void SimpleLimiter::loadState (const juce::ValueTree& tree)
{
    enabled = readNumber (tree, useLimiterKey, 1, 0, 1) != 0;
    thresholdDb = readNumber (tree, thresholdKey, -6.0f);
    attackSamples = readNumber (tree, attackKey, 250.0f);
    releaseSamples = readNumber (tree, releaseKey, 10000.0f);
    sendChangeMessage();
}

} // namespace tarnwick
