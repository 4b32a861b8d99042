#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tarnwick
{

/** Reads a binary ValueTree stream that may be damaged: truncated, random or crafted.

    The stream is checked before JUCE parses it, so that no count in it can make the reader allocate
    without limit, loop for ages or recurse deeply. Anything that is not one whole, well-formed tree gives
    an invalid tree. Safe on any thread but the audio thread.
*/
juce::ValueTree readStoredTree (const void* data, size_t numBytes);

/** Reads a processor's state that a host, a preset or a parent hands over, checked in the same way, but
    takes a whole tree at the start even when bytes follow it: some hosts hand over a stream longer than
    what was saved into it, and JUCE's reader has always ignored the rest. */
juce::ValueTree readStoredState (const void* data, size_t numBytes);

/** Reads a whole file in that way; a missing or unreadable file gives an invalid tree. */
juce::ValueTree readStoredTree (const juce::File& file);

/** Writes a tree as one binary ValueTree stream through writeFileAtomically. */
bool writeStoredTree (const juce::File& file, const juce::ValueTree& tree);

} // namespace tarnwick
