#pragma once

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <utility>

namespace tarnwick
{

/** Builds a zip with the given stored names; "-> target" as content makes the entry a symbolic link. Level
    0 stores the entries, 1 to 9 deflates them. */
juce::File makeArchive (const juce::File& archive, std::initializer_list<std::pair<juce::String, juce::String>> entries,
                        const juce::File& workFolder, int compressionLevel = 0);

/** Damages the archive's first entry as a bad disk or a cut transfer would: flips bytes in the middle of its
    (deflated) data, leaving the names and the directory whole. */
void damageFirstEntry (const juce::File& archive);

} // namespace tarnwick
