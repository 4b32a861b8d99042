#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tarnwick
{

/** The display form of a preset or pack name: "my_cool preset" and "myCoolPreset" both become
    "My Cool Preset". */
juce::String toDisplayName (const juce::String& name);

/** The folders below which a processor's user and shared presets lie, named after the processor. */
juce::File getUserPresetFolder (const juce::String& processorName);
juce::File getCommonPresetFolder (const juce::String& processorName);

/** The preset file of that name, user presets first; the newest wins and older copies are deleted.
    An empty File when there is none. */
juce::File findPresetFile (const juce::String& processorName, const juce::String& presetName);

/** The file's root element as a tree. A file with no document, or whose root has no attributes, is
    deleted and gives an invalid tree. */
juce::ValueTree readPresetFile (const juce::File& file);

} // namespace tarnwick
