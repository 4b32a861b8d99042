#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tarnwick
{

/** Ring-buffer copies shared by the effects. Each works on the channels that both buffers have, takes the
    whole of the shorter side (the source block, or the destination block), continues past the ring's end at
    its start, and applies a linear gain ramp: sample k of the block gets g0 + k (g1 - g0) / n, continuous
    across the wrap. Callers keep blocks no longer than their rings.

    Threads: plain functions; the caller owns both buffers for the call.
*/

/** Writes source into ring from writePos; a position past the ring's end is taken modulo its length. */
void copyIntoCircularBuffer (juce::AudioBuffer<float>& ring, int writePos, const juce::AudioBuffer<float>& source,
                             float startGain, float endGain);

/** Fills destination from ring at readPos; a position outside the ring copies nothing. */
void copyFromCircularBuffer (juce::AudioBuffer<float>& destination, const juce::AudioBuffer<float>& ring, int readPos,
                             float startGain, float endGain);

/** Adds ring samples from readPos into destination; a position outside the ring adds nothing. */
void addFromCircularBuffer (juce::AudioBuffer<float>& destination, const juce::AudioBuffer<float>& ring, int readPos,
                            float startGain, float endGain);

/** Adds source into ring from writePos; a position outside the ring adds nothing. */
void addIntoCircularBuffer (juce::AudioBuffer<float>& ring, int writePos, const juce::AudioBuffer<float>& source,
                            float startGain, float endGain);

} // namespace tarnwick
