#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tarnwick
{

/** Audio that was rendered or generated, together with the rate it was made at. */
struct Signal
{
    juce::AudioBuffer<float> buffer;
    double sampleRate = 48000.0;

    int getNumSamples() const { return buffer.getNumSamples(); }
    int getNumChannels() const { return buffer.getNumChannels(); }
    double getLengthSeconds() const { return buffer.getNumSamples() / sampleRate; }

    /** A copy of the part that starts at startSeconds and lasts lengthSeconds, or to the end when that
        is negative. Both are clipped to the signal. */
    Signal section (double startSeconds, double lengthSeconds = -1.0) const;

    /** A sine wave in every channel, starting at phase 0. */
    static Signal sine (double hz, double amplitude, double seconds, double sampleRate = 48000.0, int numChannels = 1);
};

} // namespace tarnwick
