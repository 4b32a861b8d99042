#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <atomic>

namespace tarnwick
{

/** A peak limiter with a hold time and a linearly ramped gain, limiting the first two channels of a block.

    Threads: `process` runs on the audio thread; the setters and the public switches are used from the
    message thread and from prepare. The shared values are relaxed atomics, read once per sample.
*/
class SimpleLimiter : public juce::ChangeBroadcaster
{
public:
    ~SimpleLimiter() override = default;

    /** Sets the ramp length of a gain decrease; a peak is held for half as long. */
    void setAttack (float samples);
    void setRelease (float samples);
    void setThreshold (float dB);

    void process (juce::AudioBuffer<float>& buffer);

    void saveState (juce::ValueTree tree) const;

    /** Reads the limiter keys of the owner's state and tells a control strip to refresh. */
    void loadState (const juce::ValueTree& tree);

    std::atomic<bool> enabled { true };
    std::atomic<float> attackSamples { 100.0f };
    std::atomic<float> releaseSamples { 10000.0f };
    std::atomic<float> thresholdDb { -6.0f };

    /** The gain applied to the latest sample: 1 means no reduction. */
    std::atomic<float> lastGain { 1.0f };

    std::atomic<int> holdLength { 50 };

private:
    /** The gain that the held peak asks for, after this sample's level (linear) has had its say. */
    float targetGainFor (float level);
    void restartRamp (float lengthSamples);

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> gainRamp { 0.0f };
    bool attacking = true;
    float heldPeakDb = 0.0f, heldPeakLevel = 1.0f; // the held peak, and a level that is that many dB
    float gainPeakDb = 0.0f, gainThresholdDb = 0.0f, heldPeakGain = 1.0f; // the last gain worked out, and from what
    int holdCount = 0;
};

} // namespace tarnwick
