#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace tarnwick
{

/** Writes a whole file so that a reader, or a later start after a crash or a full disk, finds either the
    old content or the new one, never a mixture and never nothing.

    The content goes into a temporary file beside the target, which then replaces the target in one
    rename. The target's folders are created as needed. On failure the target stays as it was and the
    temporary file is removed. Not for the audio thread. Callers writing the same target from two threads
    must serialise themselves; different targets are independent.
*/
bool writeFileAtomically (const juce::File& target, const std::function<bool (juce::OutputStream&)>& writeContent);

bool writeFileAtomically (const juce::File& target, const void* data, size_t numBytes);
bool writeFileAtomically (const juce::File& target, const juce::MemoryBlock& content);

/** Text is written as UTF-8 without a byte-order mark, exactly as given. */
bool writeFileAtomically (const juce::File& target, const juce::String& text);

/** Copies a file's whole content in that way; false, with the target as it was, when the source cannot be
    read to its end. */
bool copyFileAtomically (const juce::File& source, const juce::File& target);

} // namespace tarnwick
