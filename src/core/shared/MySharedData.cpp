#include "core/shared/MySharedData.h"
#include "core/shared/Theme.h"

#include "core/platform/ArchiveUnpacker.h"
#include "core/platform/AtomicFile.h"
#include "core/platform/CrashLog.h"
#include "core/platform/LinkOpener.h"
#include "core/platform/SafePath.h"
#include "core/platform/StoredTree.h"
#include "core/shared/ProgramConstants.h"
#include "core/shared/UserData.h"

namespace tarnwick
{
namespace
{
const juce::String productName { "Tarnwick Synth" };
constexpr float productVersion = 9.09f;

const juce::Identifier audioDeviceKey { "audioDevice" };

constexpr double defaultSampleRate = 44100.0;
constexpr int defaultBufferSize = 512;
constexpr double defaultBpm = 120.0;
constexpr int fewestBeatsPerBar = 2, mostBeatsPerBar = 20;

juce::File knownPluginListFile()
{
    return userContentFolder().getChildFile ("plugins.xml");
}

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
void MySharedData::readKnownPluginList()
{
    const auto file = knownPluginListFile();

    if (! file.existsAsFile())
        file.create();

    if (const auto xml = juce::parseXML (file))
        knownPluginList.recreateFromXml (*xml);

    addInternalPluginTypes (knownPluginList);
}

void MySharedData::writeKnownPluginList()
{
    if (const auto xml = knownPluginList.createXml())
        writeFileAtomically (knownPluginListFile(), xml->toString());
}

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

    deviceSetup = setup;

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

//==============================================================================
int MySharedData::getSamplesPerBar() const
{
    if (! (deviceSetup.sampleRate > 0.0))
        return (int) defaultSampleRate;

    const auto position = sharedPlayHead.getPosition();
    auto bpm = position->getBpm().orFallback (defaultBpm);

    if (! (bpm > 0.0)) // a stopped or broken host tempo would divide by zero
        bpm = defaultBpm;

    const auto signature = position->getTimeSignature();

    if (! signature.hasValue())
        return (int) defaultSampleRate;

    const auto beats = juce::jlimit (fewestBeatsPerBar, mostBeatsPerBar, signature->numerator);
    return (int) (60.0 / bpm * beats * deviceSetup.sampleRate);
}

void MySharedData::recordRecentMidi (const juce::MidiMessage& message)
{
    const int index = recentMidiIndex.load (std::memory_order_relaxed);
    const auto size = message.getRawDataSize();
    const auto* data = message.getRawData();
    juce::uint32 packed = 0;

    if (size > 0 && size <= 3 && data[0] >= 0x80)
    {
        packed = (juce::uint32) size << 24;

        for (int i = 0; i < size; ++i)
            packed |= (juce::uint32) data[i] << (16 - 8 * i);
    }

    if (index >= 0 && index < numRecentMidiMessages)
        recentMidiMessages[(size_t) index].store (packed, std::memory_order_relaxed);

    recentMidiIndex.store ((index + 1) % numRecentMidiMessages, std::memory_order_release);
}

std::optional<juce::MidiMessage> MySharedData::getRecentMidi (int slot) const
{
    if (! juce::isPositiveAndBelow (slot, numRecentMidiMessages))
        return std::nullopt;

    const auto packed = recentMidiMessages[(size_t) slot].load (std::memory_order_relaxed);
    const auto size = (int) (packed >> 24);

    if (size == 0)
        return std::nullopt;

    const juce::uint8 bytes[] { (juce::uint8) (packed >> 16), (juce::uint8) (packed >> 8), (juce::uint8) packed };
    return juce::MidiMessage (bytes, size);
}

//==============================================================================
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
