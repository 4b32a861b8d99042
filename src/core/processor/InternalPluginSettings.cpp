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
    // load/save thread itself when the state's apply calls this. The tree itself is not looked at here: this
    // may run on the host's thread while the processor is still being made.
    const bool rerun = loadSave->cancelledSettingsLoad.exchange (false);

    if (settingsLoadStarted.exchange (true) && ! rerun)
        return;

    // The shared tree has no lock of its own, so only the message thread touches it: on it, the load runs at
    // once, even while a host makes the processor there without turning its message loop.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        loadSettings();
        sendChangeMessage();
        return;
    }

    // The apply that calls this holds the load lock, which the message thread may be waiting for: the load is
    // posted, not waited for.
    if (isLoadSaveThread())
    {
        if (! loadSettingsOnMessageThread (false))
            loadSave->cancelledSettingsLoad = true; // owed to whatever runs next

        return;
    }

    startLoadSave (PlugLoadSave::loadSettingsMode, {});
}

bool InternalPlugin::loadSettingsOnMessageThread (bool wait)
{
    struct Job
    {
        juce::WaitableEvent done;
    };

    auto job = std::make_shared<Job>();
    juce::WeakReference<InternalPlugin> weak (this);

    if (! juce::MessageManager::callAsync (
            [weak, job]
            {
                if (auto* plugin = weak.get())
                {
                    plugin->loadSettings();
                    plugin->sendChangeMessage();
                }

                job->done.signal();
            }))
        return false;

    // Once posted, the load runs even when this thread is stopped meanwhile; it is only no longer waited for.
    while (wait && ! job->done.wait (10))
        if (juce::Thread::currentThreadShouldExit())
            return true;

    return true;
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
