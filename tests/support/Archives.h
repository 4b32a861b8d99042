#pragma once

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <utility>

namespace tarnwick
{

/** Builds a zip with the given stored names; "-> target" as content makes the entry a symbolic link. */
juce::File makeArchive (const juce::File& archive, std::initializer_list<std::pair<juce::String, juce::String>> entries,
                        const juce::File& workFolder);

} // namespace tarnwick
