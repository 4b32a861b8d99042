#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

namespace tarnwick
{

/** Preset files: one XML "Preset" document per preset, named after it with ".fx", in pack folders below a
    processor's user or common preset folder. Every name and pack here may come from a file or a web reply,
    so each is checked to be one plain file-name component before it becomes part of a path.

    Safe on any thread: these functions touch only the file system.
*/

/** The display form of a preset or pack name: "my_cool preset" and "myCoolPreset" both become
    "My Cool Preset". */
juce::String toDisplayName (const juce::String& name);

/** The folders below which a processor's user and shared presets lie, named after the processor. */
juce::File getUserPresetFolder (const juce::String& processorName);
juce::File getCommonPresetFolder (const juce::String& processorName);

/** The file or folder of that name directly inside the folder, or nothing when it is no plain name
    (isPlainName) or would leave the folder through a link. */
std::optional<juce::File> childNamed (const juce::File& folder, const juce::String& untrustedName);

/** The pack's folder below the processor's folder; the fallback pack's when the name is no plain folder
    name (empty, ".", "..", or holding a separator or drive). */
juce::File getPackFolder (const juce::File& processorFolder, const juce::String& pack, const juce::String& fallback);

/** A preset file lying directly in the processor folder goes into its pack's folder ("User" when the pack
    is no plain folder name); returns where the file is now. */
juce::File movePresetIntoPackFolder (const juce::File& file, const juce::File& processorFolder,
                                     const juce::String& pack);

/** The preset file of that display name, user presets first; when several packs hold one, the newest.
    The name is compared literally, never as a pattern, and nothing is deleted. An empty File when none. */
juce::File findPresetFile (const juce::String& processorName, const juce::String& presetName);

/** The full path of the first file named exactly presetName + ".fx" below the user preset folder; empty
    when there is none. */
juce::String findUserPresetFile (const juce::String& processorName, const juce::String& presetName);

/** Every file named exactly fileName anywhere below the folder. */
juce::Array<juce::File> findFilesNamed (const juce::File& folder, const juce::String& fileName);

/** The file's root element as a tree, or an invalid tree. A file that cannot be opened is left alone; a
    damaged one (no document, or a root without attributes) is set aside with ".bak" added to its name, so
    that it counts as missing but is not lost. */
juce::ValueTree readPresetFile (const juce::File& file);

/** Renames a damaged preset file by adding ".bak", replacing an older such copy. */
void setAsideDamagedPreset (const juce::File& file);

/** A state blob as preset files store it: lower-case hex pairs separated by single blanks. */
juce::String stateToHex (const juce::MemoryBlock& state);

/** The bytes of a preset's "state" text; upper- and lower-case digits count, everything else is skipped. */
juce::MemoryBlock stateFromHex (const juce::String& text);

/** True for a state blob that a load can apply: a value tree, or the older XML form. */
bool isApplicableState (const juce::MemoryBlock& bytes);

/** The preset document of a tree, as saving writes it. */
juce::String presetFileText (const juce::ValueTree& preset);

} // namespace tarnwick
