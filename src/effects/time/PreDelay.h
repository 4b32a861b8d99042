#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tarnwick
{

/** The pre-delay that the reverbs share: a stereo ring that a wet block passes through.

    Threads: the owner's audio thread.
*/
class PreDelay
{
public:
    static constexpr double maxDelaySeconds = 0.2;

    /** Half a second, and never less than the longest delay plus a block, so that a block is always read
        back before anything overwrites it. Clears the ring when its length changes. */
    void prepare (double sampleRate, int blockSize);

    /** Writes the block at the write position and replaces it with what lies delaySamples before it
        (fractions truncated); the write position then moves on by the block. */
    void process (juce::AudioBuffer<float>& block, float delaySamples);

    int getRingLength() const noexcept { return ring.getNumSamples(); }

private:
    juce::AudioBuffer<float> ring { 2, 0 };
    int writePosition = 0;
};

} // namespace tarnwick
