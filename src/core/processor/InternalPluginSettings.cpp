#include "core/platform/AtomicFile.h"
#include "core/platform/Folders.h"
#include "core/platform/SafePath.h"
#include "core/processor/InternalPlugin.h"
#include "core/shared/MySharedData.h"

namespace tarnwick
{

namespace
{
const juce::Identifier pluginNameKey ("pluginName"), loadedKey ("loaded"), armToRecKey ("armToRec");
constexpr int numberOfFavourites = 10;

juce::Identifier favouriteKey (int index)
{
    return juce::Identifier ("favorite" + juce::String (index));
}
} // namespace

void InternalPlugin::startSettingsLoad()
{
    if (! topLevel)
        return;

    // A state that arrived while the settings were loading stopped that load: it runs again here, on the
    // load/save thread itself when the state's apply calls this.
    const bool rerun = loadSave->cancelledSettingsLoad.exchange (false);

    if (! rerun && settings.getNumProperties() > 0)
        return;

    settings.setProperty (loadedKey, true, nullptr);

    if (isLoadSaveThread())
    {
        loadSettings();
        sendChangeMessage();
        return;
    }

    startLoadSave (PlugLoadSave::loadSettingsMode, {});
}

void InternalPlugin::loadSettings()
{
    if (juce::Thread::currentThreadShouldExit())
        return;

    settings = sharedData->getPluginSettings (getName());
    settings.setProperty (pluginNameKey, getName(), nullptr);
    settings.setProperty (loadedKey, true, nullptr);

    liveParam.loadState (settings);

    // The live switch recolours and re-ranges "Enabled", which editors read: on the message thread.
    juce::WeakReference<InternalPlugin> weak (this);
    juce::MessageManager::callAsync (
        [weak]
        {
            if (auto* plugin = weak.get())
                plugin->setLiveMode (! juce::exactlyEqual (plugin->liveParam.getPlainValue(), 0.0f));
        });

    armToRec = (bool) settings.getProperty (armToRecKey, armToRec);

    favourites.clear();

    for (int i = 0; i < numberOfFavourites; ++i)
        favourites.add (settings.getProperty (favouriteKey (i), getProgramName (i)).toString());

    for (int i = 0; i < getNumParams(); ++i)
        if (auto* param = getParam (i))
            param->loadFromSettings (settings);

    loadCustomSettings (settings);
}

void InternalPlugin::saveSettings()
{
    for (int i = 0; i < numberOfFavourites; ++i)
        settings.setProperty (favouriteKey (i), favourites[i], nullptr);

    liveParam.saveState (settings);
    settings.setProperty (armToRecKey, armToRec, nullptr);

    for (int i = 0; i < getNumParams(); ++i)
        if (auto* param = getParam (i))
            param->saveToSettings (settings);

    writeSettingsFile();
}

void InternalPlugin::writeSettingsFile()
{
    if (! settings.hasProperty (pluginNameKey))
        return;

    const auto file = resolveInside (userSettingsFolder(), settings[pluginNameKey].toString() + ".settings");

    if (! file)
        return;

    // A folder lying where the file belongs gives way to it.
    if (file->isDirectory())
        file->deleteRecursively();

    // The old file is replaced only once the new one is complete, so a failed write loses nothing.
    juce::MemoryOutputStream content;
    settings.writeToStream (content);
    writeFileAtomically (*file, content.getMemoryBlock());
}

} // namespace tarnwick
