#include "core/shared/MySharedData.h"
#include "core/shared/Theme.h"

#include "core/platform/ArchiveUnpacker.h"
#include "core/platform/CrashLog.h"
#include "core/platform/Folders.h"
#include "core/platform/SafePath.h"
#include "core/platform/StoredTree.h"

namespace tarnwick
{
namespace
{
const juce::String productName { "Tarnwick Synth" };
constexpr float productVersion = 9.09f;

const juce::Identifier audioDeviceKey { "audioDevice" };

constexpr int defaultBufferSize = 512;
} // namespace

//==============================================================================
/** Holds the process's one instance weakly: it lives while anybody holds a handle, and is rebuilt when
    asked for after the last handle has gone. */
class SharedDataCache
{
public:
    static SharedDataCache& instance()
    {
        static SharedDataCache cache;
        return cache;
    }

    std::shared_ptr<MySharedData> get()
    {
        const juce::SpinLock::ScopedLockType sl (lock);

        if (auto existing = cached.lock())
            return existing;

        // Built under the lock, so callers arriving meanwhile wait and then share it.
        std::shared_ptr<MySharedData> made (new MySharedData());
        cached = made;
        return made;
    }

private:
    juce::SpinLock lock;
    std::weak_ptr<MySharedData> cached;
};

std::shared_ptr<MySharedData> getSharedData()
{
    return SharedDataCache::instance().get();
}

juce::String getProductName()
{
    return productName.startsWith ("BM ") ? productName.substring (3) : productName;
}

float getProductVersion()
{
    return productVersion;
}

//==============================================================================
void MySharedData::ensureStyleSheet()
{
    theme::ensureStyleSheet();
}

MySharedData::MySharedData()
{
    theme::installStyleSheet();

    contentDirectory = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    deviceSetup.sampleRate = defaultSampleRate;
    deviceSetup.bufferSize = defaultBufferSize;

    commandManager.registerAllCommandsForTarget (this);
    commandManager.setFirstCommandTarget (this);

    libraryManager.reset (makeLibraryManager());

    for (int i = 0; i < numRecentMidiMessages; ++i)
        recordRecentMidi (juce::MidiMessage::noteOn (1, 1, (juce::uint8) 127));

    recentMidiReceived.store (0); // the filling is nothing received

    knownPluginList.addChangeListener (this);
    formatManager.addFormat (new juce::VST3PluginFormat());
    readKnownPluginList();

    installCrashFilter (crashLogFile());
    loadUserData();
    installDownloadedArchives();
}

MySharedData::~MySharedData()
{
    knownPluginList.removeChangeListener (this);

    if (deviceManager != nullptr)
        deviceManager->removeChangeListener (this);

    saveUserData();
    libraryManager.reset();
    commandManager.setFirstCommandTarget (nullptr);
    removeCrashFilter();
}

//==============================================================================
void MySharedData::installDownloadedArchives()
{
    const auto& folder = userContentFolder();

    for (const auto& archive : folder.findChildFiles (juce::File::findFiles, false, "*.zip"))
        if (archive.getFileExtension() == ".zip" && archive.existsAsFile())
            installContentArchive (archive, folder);

    for (const auto& leftOver : userUpdatesFolder().findChildFiles (juce::File::findFiles, false, "*"))
        leftOver.deleteFile();
}

//==============================================================================
juce::ValueTree MySharedData::getPluginSettings (const juce::String& pluginName)
{
    if (pluginName.isEmpty())
        return {};

    // Processors ask from their own load threads, possibly at the same time.
    const juce::ScopedLock sl (settingsLock);

    if (auto existing = allSettings.getChildWithName (pluginName); existing.isValid())
        return existing;

    juce::ValueTree settings (pluginName);
    allSettings.appendChild (settings, nullptr);

    if (const auto file = resolveInside (userSettingsFolder(), pluginName + ".settings"))
        if (const auto stored = readStoredTree (*file); stored.isValid())
            settings.copyPropertiesAndChildrenFrom (stored, nullptr);

    return settings;
}

juce::AudioDeviceManager* MySharedData::getAudioDeviceManager()
{
    if (deviceManager == nullptr)
    {
        deviceManager = std::make_unique<juce::AudioDeviceManager>();
        deviceManager->addChangeListener (this);
    }

    return deviceManager.get();
}

void MySharedData::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &knownPluginList)
        writeKnownPluginList();
    else if (deviceManager != nullptr && source == deviceManager.get())
        storeAudioDeviceState();
}

void MySharedData::storeAudioDeviceState()
{
    const auto setup = deviceManager->getAudioDeviceSetup();

    if (! (setup.sampleRate > 0.0)) // no device is running
        return;

    deviceSetup.sampleRate = setup.sampleRate;
    deviceSetup.bufferSize = setup.bufferSize;

    if (const auto xml = deviceManager->createStateXml())
        getPluginSettings (getProductName()).setProperty (audioDeviceKey, xml->toString(), nullptr);
}

//==============================================================================
void MySharedData::addPluginInstance (InternalPlugin* plugin)
{
    const juce::ScopedLock sl (liveInstancesLock);
    liveInstances.addIfNotAlreadyThere (plugin);
}

void MySharedData::removePluginInstance (InternalPlugin* plugin)
{
    const juce::ScopedLock sl (liveInstancesLock);
    liveInstances.removeAllInstancesOf (plugin);
}

} // namespace tarnwick
