// The list of hostable plug-ins, its file, and the commands that manage it.

#include "core/shared/MySharedData.h"

#include "core/platform/AtomicFile.h"
#include "core/platform/Folders.h"
#include "core/platform/LinkOpener.h"
#include "core/platform/OutsideXml.h"
#include "core/service/ServiceSettings.h"

namespace tarnwick
{
namespace
{
juce::File knownPluginListFile()
{
    return userContentFolder().getChildFile ("plugins.xml");
}
} // namespace

void MySharedData::readKnownPluginList()
{
    const auto file = knownPluginListFile();

    if (! file.existsAsFile())
        file.create();

    if (const auto xml = parseOutsideXml (file))
        knownPluginList.recreateFromXml (*xml);

    addInternalPluginTypes (knownPluginList);
}

void MySharedData::writeKnownPluginList()
{
    if (const auto xml = knownPluginList.createXml())
        writeFileAtomically (knownPluginListFile(), xml->toString());
}

juce::Array<juce::PluginDescription> MySharedData::pluginsWhere (bool instruments)
{
    // A list of our own inserts each new description at its front and replaces duplicates, as the
    // menus expect.
    juce::KnownPluginList wanted;

    for (const auto& description : knownPluginList.getTypes())
        if (description.isInstrument == instruments)
            wanted.addType (description);

    return wanted.getTypes();
}

juce::Array<juce::PluginDescription> MySharedData::getEffectPluginList()
{
    return pluginsWhere (false);
}

juce::Array<juce::PluginDescription> MySharedData::getInstrumentPluginList()
{
    return pluginsWhere (true);
}

void MySharedData::resetPluginList()
{
    knownPluginList.clear();
    addInternalPluginTypes (knownPluginList);
}

void MySharedData::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    commands.add (managePluginsCommand);
    commands.add (downloadPluginsCommand);
}

void MySharedData::getCommandInfo (juce::CommandID command, juce::ApplicationCommandInfo& result)
{
    if (command == managePluginsCommand)
        result.setInfo ("Manage Plugins", "Manage the plugin list", "General", 0);
    else if (command == downloadPluginsCommand)
        result.setInfo ("Download Plugins", {}, "General", 0);
}

bool MySharedData::perform (const InvocationInfo& info)
{
    switch (info.commandID)
    {
        case managePluginsCommand: openPluginListWindow (formatManager, knownPluginList); return true;

        case downloadPluginsCommand: openLink (juce::URL (productsPageAddress)); return true;

        default: return false;
    }
}

} // namespace tarnwick
