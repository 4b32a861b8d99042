#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tarnwick
{

/** Scratch buffers that follow the block's length.

    An AudioBuffer made at a length reserves a few bytes less than its own setSize later counts for that
    length, so a buffer made at its block size, shrunk for a short block, reallocates when it grows back; and
    growing while keeping the content always reallocates. prepareBlockBuffer reserves in prepare what
    fitBlockBuffer counts, whatever the buffer was made at; fitBlockBuffer then changes the length for any block
    up to the prepared one without reallocating.

    Threads: prepareBlockBuffer allocates (prepare only). fitBlockBuffer allocates only for a block longer than
    any prepared, or with more channels.
*/
void prepareBlockBuffer (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples);

/** Sets the length for a block, and clears the buffer when the length changes. What it held is not kept. */
void fitBlockBuffer (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples);

} // namespace tarnwick
