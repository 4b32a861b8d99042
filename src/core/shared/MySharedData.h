#pragma once

#include "core/processor/CustomPlayHead.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <memory>
#include <optional>

namespace tarnwick
{

class InternalPlugin;
class LibraryManager;
class MidiParam;
class MySharedData;

/** The one way to reach the process's shared data. The first call builds it (reading its files), later
    calls share it, and it is destroyed (writing its files back) when the last handle goes; the next call
    then builds a fresh one. Cheap once it exists, and callable from any thread, the audio thread included;
    the first call should come from the message thread, as a processor's constructor does. */
std::shared_ptr<MySharedData> getSharedData();

/** "Tarnwick Synth", without the "BM " that older product names began with. */
juce::String getProductName();

/** 9.09, in single precision as files and web requests carry it. */
float getProductVersion();

/** Opens the window that manages the list of hostable plug-ins. Defined with the program's windows. */
void openPluginListWindow (juce::AudioPluginFormatManager& formats, juce::KnownPluginList& plugins);

/** What every plug-in instance in the process shares: the user's account data, the settings of every
    plug-in type, the list of hostable plug-ins, the transport, the audio set-up, the MIDI monitor's ring,
    a few switches, two commands and the content library.

    Threads: getSharedData, the live-instance list and getPluginSettings are safe from any thread. The
    switches and the MIDI ring's index are relaxed atomics. Everything else is unsynchronised as JUCE's
    own objects are: the trees belong to the message thread and to a processor's load/save thread while
    it holds them; the play head is written by processors on the audio thread and in prepare (the last
    writer wins); deviceSetup's rate and block size are atomics, written in prepare and read by the audio
    thread, modulators, analysers' threads and editors; the MIDI ring is written by the audio thread and
    read by the monitor, which may see a message while it is replaced.
*/
class MySharedData final : public juce::ChangeListener, public juce::ApplicationCommandTarget
{
public:
    ~MySharedData() override;

    //==============================================================================
    // Account data and the user file (MySharedDataAccount.cpp)

    /** Shares the tree: changes through the handle are changes of the account data. */
    juce::ValueTree getUserData();
    int getUserId() const;
    bool isLoggedIn() const;
    juce::String getUserEmail() const;
    juce::String getUserName() const;

    /** A logged-in user whose address is one of adminIdentifiers. */
    bool isAdminUser() const;

    /** Keeps the fraction: 0.99 is not free. */
    void setBalance (double balance);

    /** Copies a web reply's properties over the account data and appends copies of its children; any
        "password" in the reply is left out. */
    void mergeUserData (const juce::ValueTree& reply);
    void clearUserData();

    /** The product's own child of the account data, made when missing. */
    juce::ValueTree getProductUserData();

    void loadUserData();

    /** Writes the user file whole, through a temporary file, so a failed write keeps the old one. */
    void saveUserData();

    //==============================================================================
    // Settings, plug-ins (MySharedDataPlugins.cpp) and the audio set-up

    /** The settings tree of one plug-in name, shared by every instance of it, read from its settings file
        the first time the name is asked for. Edits of the returned tree are edits of the shared one. */
    juce::ValueTree getPluginSettings (const juce::String& pluginName);

    /** The known plug-ins that are effects, or instruments, last known first. */
    juce::Array<juce::PluginDescription> getEffectPluginList();
    juce::Array<juce::PluginDescription> getInstrumentPluginList();

    /** Forgets every hosted plug-in and lists the built-in ones again. */
    void resetPluginList();

    /** Made on first use (not opened here) for the audio and MIDI settings panel. */
    juce::AudioDeviceManager* getAudioDeviceManager();

    LibraryManager* getLibraryManager() const { return libraryManager.get(); }

    /** Adds the descriptions of the built-in plug-ins. Defined with the built-in plug-in types. */
    static void addInternalPluginTypes (juce::KnownPluginList& list);

    //==============================================================================
    // Live processors

    void addPluginInstance (InternalPlugin* plugin);
    void removePluginInstance (InternalPlugin* plugin);

    //==============================================================================
    // Tempo and MIDI (MySharedDataMidi.cpp)

    /** The length of one bar at the shared rate and the shared play head's tempo and metre. */
    int getSamplesPerBar() const;

    /** Puts a message into the monitor's ring. Audio thread; allocates nothing. Short messages (three bytes
        at most) are kept; a longer one leaves its slot empty. */
    void recordRecentMidi (const juce::MidiMessage& message);

    /** The ring's message in a slot as it stands, or nothing for an empty slot. Any thread. */
    std::optional<juce::MidiMessage> getRecentMidi (int slot) const;

    //==============================================================================
    // Look-and-feel

    /** Makes the program's style sheet the default look-and-feel unless it already is. Defined with the
        style sheet. */
    static void ensureStyleSheet();

    //==============================================================================
    // Commands (MySharedDataPlugins.cpp)

    enum CommandIds
    {
        managePluginsCommand = 204,
        downloadPluginsCommand = 208
    };

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID command, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

    //==============================================================================
    // Read and written directly by processors, editors and widgets

    static constexpr int numRecentMidiMessages = 20;

    juce::ValueTree userData { "userData" };
    juce::ValueTree allSettings { "ALLSettings" };
    std::atomic<bool> showDebugControl { false };
    std::atomic<bool> noGraphPainting { false };   ///< "No Graph Painting": graphs and meters stop repainting
    std::atomic<bool> noAudioProcessing { false }; ///< "No Audio Processing": every block comes out silent
    juce::WeakReference<MidiParam> lastTouchedParameter;
    juce::Array<InternalPlugin*> liveInstances; ///< not owned; guarded by liveInstancesLock
    juce::CriticalSection liveInstancesLock;
    juce::AudioPluginFormatManager formatManager;
    juce::KnownPluginList knownPluginList;
    /** Each slot's message as its length and bytes in one word, replaced whole; 0 for none. */
    std::array<std::atomic<juce::uint32>, numRecentMidiMessages> recentMidiMessages {};
    std::atomic<int> recentMidiIndex { 0 };
    /** How many of the ring's messages were received, rather than put there to fill it at the start. */
    std::atomic<int> recentMidiReceived { 0 };
    CustomPlayHead sharedPlayHead;

    /** The rate and block size of the processor that faces the host or the device, last prepared. */
    struct AudioSetup
    {
        std::atomic<double> sampleRate { 0.0 };
        std::atomic<int> bufferSize { 0 };
    };

    AudioSetup deviceSetup;
    juce::File contentDirectory;
    std::unique_ptr<juce::AudioDeviceManager> deviceManager;
    juce::ApplicationCommandManager commandManager;

private:
    friend class SharedDataCache;

    static constexpr double defaultSampleRate = 44100.0; // until a device or host sets one; also a bar without a metre

    struct LibraryManagerDeleter
    {
        void operator() (LibraryManager*) const noexcept;
    };

    /** Made and deleted where LibraryManager is defined. */
    static LibraryManager* makeLibraryManager();

    std::unique_ptr<LibraryManager, LibraryManagerDeleter> libraryManager;
    juce::CriticalSection settingsLock;

    MySharedData();

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void readKnownPluginList();
    void writeKnownPluginList();
    void storeAudioDeviceState();
    void installDownloadedArchives();
    juce::Array<juce::PluginDescription> pluginsWhere (bool instruments);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MySharedData)
};

} // namespace tarnwick
