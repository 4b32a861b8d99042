#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tarnwick
{

/** AudioBuffer's gain ramps, which walk sample by sample even when the gain stands still. A steady gain here
    costs one vector operation, or nothing at exactly 1 (or exactly 0 when adding), with the same result. */

/** Multiplies samples [0, numSamples) of a channel by a gain moving linearly from startGain to endGain. */
inline void applyGainRamp (juce::AudioBuffer<float>& buffer, int channel, int numSamples, float startGain,
                           float endGain)
{
    if (buffer.hasBeenCleared() || numSamples <= 0)
        return;

    if (! juce::exactlyEqual (startGain, endGain))
        buffer.applyGainRamp (channel, 0, numSamples, startGain, endGain);
    else if (! juce::exactlyEqual (startGain, 1.0f))
        juce::FloatVectorOperations::multiply (buffer.getWritePointer (channel), startGain, numSamples);
}

/** Adds source, scaled by a gain moving linearly from startGain to endGain, into samples [0, numSamples). */
inline void addWithGainRamp (juce::AudioBuffer<float>& buffer, int channel, const float* source, int numSamples,
                             float startGain, float endGain)
{
    if (numSamples <= 0)
        return;

    if (! juce::exactlyEqual (startGain, endGain))
        buffer.addFromWithRamp (channel, 0, source, numSamples, startGain, endGain);
    else if (! juce::exactlyEqual (startGain, 0.0f))
        juce::FloatVectorOperations::addWithMultiply (buffer.getWritePointer (channel), source, startGain, numSamples);
}

} // namespace tarnwick
