#include "core/presets/PresetFiles.h"

#include "core/platform/Folders.h"

namespace tarnwick
{

juce::String toDisplayName (const juce::String& name)
{
    juce::StringArray words;
    juce::String word;
    juce::juce_wchar previous = 0;

    const auto endWord = [&]
    {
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
    return userPresetsFolder().getChildFile (processorName);
}

juce::File getCommonPresetFolder (const juce::String& processorName)
{
    return commonPresetsFolder().getChildFile (processorName);
}

juce::File findPresetFile (const juce::String& processorName, const juce::String& presetName)
{
    const auto fileName = toDisplayName (presetName) + ".fx";
    auto found = getUserPresetFolder (processorName).findChildFiles (juce::File::findFiles, true, fileName);

    if (found.isEmpty())
        found = getCommonPresetFolder (processorName).findChildFiles (juce::File::findFiles, true, fileName);

    if (found.isEmpty())
        return {};

    int newest = 0;

    for (int i = 1; i < found.size(); ++i)
        if (found[i].getLastModificationTime() > found[newest].getLastModificationTime())
            newest = i;

    for (int i = 0; i < found.size(); ++i)
        if (i != newest)
            found.getReference (i).deleteFile();

    return found[newest];
}

juce::ValueTree readPresetFile (const juce::File& file)
{
    auto xml = juce::parseXML (file);

    if (xml == nullptr || xml->getNumAttributes() == 0)
    {
        file.deleteFile();
        return {};
    }

    return juce::ValueTree::fromXml (*xml);
}

} // namespace tarnwick
