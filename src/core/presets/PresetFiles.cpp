/*
 * Turns preset and pack names into paths and carries presets and state blobs between disk and
 * memory. Processor and pack names pass through childNamed before they become a folder, while the
 * searches only compare names with files already on disk. Loading gives an empty value on failure,
 * and a file that opens but holds no usable document is renamed out of the way. No state is kept
 * between calls.
 */
#include "core/presets/PresetFiles.h"

#include "core/platform/Folders.h"
#include "core/platform/OutsideXml.h"
#include "core/platform/SafePath.h"
#include "core/platform/StoredTree.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace tarnwick
{

namespace
{
// Both are appended to a whole name, so a damaged "Bass.fx" becomes "Bass.fx.bak", which neither a
// "*.fx" scan nor a search for "Bass.fx" finds.
const juce::String presetExtension (".fx"), setAsideSuffix (".bak");
} // namespace

// Splits at blanks, at underscores and at a capital that follows a lower-case letter. "FMBass"
// stays whole, since its "B" follows another capital.
juce::String toDisplayName (const juce::String& name)
{
    juce::StringArray words;
    juce::String word;
    juce::juce_wchar previous = 0;

    const auto endWord = [&]
    {
        // Repeated separators arrive here with an empty word, so "my__bass" still gives "My Bass".
        if (word.isNotEmpty())
            words.add (word.substring (0, 1).toUpperCase() + word.substring (1));

        word.clear();
    };

    for (auto c : name)
    {
        if (juce::CharacterFunctions::isWhitespace (c) || c == '_')
        {
            endWord();
        }
        else
        {
            if (juce::CharacterFunctions::isUpperCase (c) && juce::CharacterFunctions::isLowerCase (previous))
                endWord();

            word += juce::String::charToString (c);
        }

        previous = c;
    }

    endWord();
    return words.joinIntoString (" ");
}

juce::File getUserPresetFolder (const juce::String& processorName)
{
    return childNamed (userPresetsFolder(), processorName).value_or (juce::File());
}

juce::File getCommonPresetFolder (const juce::String& processorName)
{
    return childNamed (commonPresetsFolder(), processorName).value_or (juce::File());
}

std::optional<juce::File> childNamed (const juce::File& folder, const juce::String& untrustedName)
{
    if (! isPlainName (untrustedName))
        return std::nullopt;

    auto child = resolveInside (folder, untrustedName);

    // The direct parent is demanded as well, so a name that resolves to a deeper or different
    // folder yields nothing.
    if (! child || child->getParentDirectory() != folder)
        return std::nullopt;

    return child;
}

juce::File getPackFolder (const juce::File& processorFolder, const juce::String& pack, const juce::String& fallback)
{
    if (auto folder = childNamed (processorFolder, pack))
        return *folder;

    return childNamed (processorFolder, fallback).value_or (juce::File());
}

// A refusal or failure returns the original file, so the caller can store the result as the path
// either way. The folder is created only once the name is found free, and before the move, which
// needs it.
juce::File movePresetIntoPackFolder (const juce::File& file, const juce::File& processorFolder,
                                     const juce::String& pack)
{
    if (file.getParentDirectory() != processorFolder)
        return file;

    const auto folder = getPackFolder (processorFolder, pack, "User");
    const auto target = childNamed (folder, file.getFileName());

    // A preset of that name already in the pack stays: the stray file never replaces it.
    if (! target || target->exists() || ! folder.createDirectory() || ! file.moveFileTo (*target))
        return file;

    return *target;
}

juce::Array<juce::File> findFilesNamed (const juce::File& folder, const juce::String& fileName)
{
    juce::Array<juce::File> found;

    if (! folder.isDirectory())
        return found;

    // Every file is listed and compared by hand: a search pattern would read "[" or "*" in a name as wildcards.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
        if (entry.getFile().getFileName() == fileName)
            found.add (entry.getFile());

    return found;
}

juce::File findPresetFile (const juce::String& processorName, const juce::String& presetName)
{
    // The name is brought to its display form first, so "myBass" looks for "My Bass.fx";
    // findUserPresetFile takes its name as it is.
    const auto fileName = toDisplayName (presetName) + presetExtension;
    auto found = findFilesNamed (getUserPresetFolder (processorName), fileName);

    if (found.isEmpty())
        found = findFilesNamed (getCommonPresetFolder (processorName), fileName);

    if (found.isEmpty())
        return {};

    int newest = 0;

    // Only a strictly later time replaces the choice, so of equally new files the one listed first
    // stays.
    for (int i = 1; i < found.size(); ++i)
        if (found[i].getLastModificationTime() > found[newest].getLastModificationTime())
            newest = i;

    return found[newest];
}

juce::String findUserPresetFile (const juce::String& processorName, const juce::String& presetName)
{
    const auto found = findFilesNamed (getUserPresetFolder (processorName), presetName + presetExtension);
    return found.isEmpty() ? juce::String() : found.getFirst().getFullPathName();
}

void setAsideDamagedPreset (const juce::File& file)
{
    if (file.existsAsFile())
        file.moveFileTo (file.getSiblingFile (file.getFileName() + setAsideSuffix));
}

juce::ValueTree readPresetFile (const juce::File& file)
{
    juce::FileInputStream stream (file);

    if (! stream.openedOk())
        return {};

    const auto text = stream.readEntireStreamAsString();

    // A read error proves nothing about the content, so it returns before the file can be judged
    // damaged and renamed.
    if (stream.getStatus().failed())
        return {};

    auto xml = parseOutsideXml (text);

    if (xml == nullptr || xml->getNumAttributes() == 0)
    {
        setAsideDamagedPreset (file);
        return {};
    }

    return juce::ValueTree::fromXml (*xml);
}

juce::String stateToHex (const juce::MemoryBlock& state)
{
    return juce::String::toHexString (state.getData(), (int) state.getSize(), 1);
}

juce::MemoryBlock stateFromHex (const juce::String& text)
{
    // JUCE's own hex reader takes every letter up to "z" for a digit; here only real digits count.
    const auto digitValue = [] (juce::juce_wchar c)
    {
        if (c >= '0' && c <= '9')
            return (int) (c - '0');
        if (c >= 'a' && c <= 'f')
            return (int) (c - 'a' + 10);
        if (c >= 'A' && c <= 'F')
            return (int) (c - 'A' + 10);
        return -1;
    };

    juce::MemoryOutputStream bytes;
    // Holds the first digit of a pair until the second arrives. "0a ff" gives 0 and 10, hence (0
    // << 4) | 10 = 10, then 15 and 15, hence 255. A skipped character does not break a pair, and a
    // last digit without a partner is dropped.
    int high = -1;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto digit = digitValue (*p);

        if (digit < 0)
            continue;

        if (high < 0)
        {
            high = digit;
        }
        else
        {
            bytes.writeByte ((char) ((high << 4) | digit));
            high = -1;
        }
    }

    return bytes.getMemoryBlock();
}

bool isApplicableState (const juce::MemoryBlock& bytes)
{
    if (bytes.isEmpty())
        return false;

    if (juce::AudioProcessor::getXmlFromBinary (bytes.getData(), (int) bytes.getSize()) != nullptr)
        return true;

    return readStoredState (bytes.getData(), bytes.getSize()).isValid();
}

juce::String presetFileText (const juce::ValueTree& preset)
{
    // createXml returns null for an invalid tree, which leads to empty text.
    if (auto xml = preset.createXml())
        return xml->toString();

    return {};
}

} // namespace tarnwick
