#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <cstring>

namespace tarnwick
{

/** A sample that is not a number, or infinite, can come from another maker's plug-in, a resonant filter or a
    damaged setting. Once inside a filter, a ring or a running sum it stays there, so the audio path finds such
    samples at its borders and turns them into silence. The tests read the exponent bits, which the compiler
    can check a whole vector at a time, so a clean block costs one pass of integer operations. */

inline bool isNonFinite (float x)
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    return (bits & 0x7f800000u) == 0x7f800000u;
}

/** Whether any of the samples is not a number or infinite. */
inline bool holdsNonFinite (const float* samples, int numSamples)
{
    std::uint32_t found = 0;

    for (int i = 0; i < numSamples; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, samples + i, sizeof (bits));
        found |= (std::uint32_t) ((bits & 0x7f800000u) == 0x7f800000u);
    }

    return found != 0;
}

/** Replaces every sample that is not a number or infinite by 0; says whether there was one. */
inline bool silenceNonFinite (float* samples, int numSamples)
{
    if (! holdsNonFinite (samples, numSamples))
        return false;

    for (int i = 0; i < numSamples; ++i)
        if (isNonFinite (samples[i]))
            samples[i] = 0.0f;

    return true;
}

/** The same for samples [0, numSamples) of every channel of a buffer. */
inline bool silenceNonFinite (juce::AudioBuffer<float>& buffer, int numSamples)
{
    bool found = false;

    if (buffer.hasBeenCleared())
        return false;

    numSamples = juce::jmin (numSamples, buffer.getNumSamples());

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        if (holdsNonFinite (buffer.getReadPointer (c), numSamples))
            found = silenceNonFinite (buffer.getWritePointer (c), numSamples) || found;

    return found;
}

/** Whether samples [0, numSamples) of any channel hold one. */
inline bool holdsNonFinite (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    if (buffer.hasBeenCleared())
        return false;

    numSamples = juce::jmin (numSamples, buffer.getNumSamples());

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        if (holdsNonFinite (buffer.getReadPointer (c), numSamples))
            return true;

    return false;
}

} // namespace tarnwick
