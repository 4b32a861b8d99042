#pragma once

#include "core/modulation/AutoMod.h"
#include "core/parameters/DeferredCall.h"
#include "core/parameters/MidiParam.h"
#include "core/parameters/ObjectWithParamArray.h"
#include "core/processor/AudioNode.h"
#include "dsp/QuietOversampler.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

namespace tarnwick
{

class API_Adaptor;
struct APIResponse;
class EffectsHost;
class MySharedData;
class Screen;

/** The base of every processor: the synth that faces the host, every built-in effect in a slot, and the
    processors that effects keep as members.

    It wraps the subclass's own DSP step with input and output nodes, modulation, a dry/wet mix, a fade
    that bypasses the processor while a state is applied, and, for the top-level processor, oversampling,
    an effects host and a soft clipper. States, presets and settings are applied on its own load/save thread.

    Threads: prepare and processBlock run on the audio thread; the state, preset and settings steps on the
    load/save thread under loadLock; listeners and editors on the message thread. The modulator list is
    guarded by modsLock, the gesture list by gestureLock; cpuLoad and the fade state are atomics.

    Every concrete subclass calls stopWorkers() first in its destructor, so that no worker thread runs
    a virtual step while the subclass's members are being destroyed.
*/
class InternalPlugin : public juce::AudioPluginInstance,
                       public juce::ChangeBroadcaster,
                       public ObjectWithParamArray,
                       public juce::ChangeListener,
                       public juce::AudioProcessorParameter::Listener
{
public:
    class PlugLoadSave;
    class PresetSearcher;
    class Preset_Scanner;

    explicit InternalPlugin (const BusesProperties& buses);
    ~InternalPlugin() override;

    //==============================================================================================
    // Construction and registration (InternalPlugin.cpp)

    /** Marks the processor as the one that faces the host: it gets an effects host of four slots and
        loads the per-plug-in settings once its parameters are registered. */
    void setTopLevel (bool shouldBeTopLevel);
    bool isTopLevel() const noexcept { return topLevel; }

    /** Registers every parameter of the list added since the last call with the host. */
    void registerParameters();
    void refreshUserInfo (bool synchronous);

    /** Stops the load/save thread, the preset searcher and the content rescanner, and on the message thread
        deletes the panel windows that work on the processor. Idempotent. */
    void stopWorkers();

    juce::WeakReference<InternalPlugin> getWeakReference() { return this; }
    int getTypeId() const noexcept { return typeId; }

    //==============================================================================================
    // Effects host and status (InternalPlugin.cpp)

    EffectsHost* getEffectsHost();
    virtual bool addEffectToHost (std::unique_ptr<juce::PluginDescription> description);
    virtual bool isLoading() const;
    virtual bool isSaving() const;
    bool isBusy() const { return isLoading() || isSaving(); }
    /** From a received state's arrival until its apply, and the slot reloads it caused, have finished. */
    bool isApplyingReceivedState();
    void setLiveMode (bool live);
    void setAutomationRecording (bool on);
    bool isAutomationRecording() const noexcept { return automationRecording; }
    Screen* showModulationEditor (MidiParam* target, int modulatorIndex);
    float getCpuLoad() const noexcept { return cpuLoad.load (std::memory_order_relaxed); }
    float getMidiInActivity() const noexcept { return midiInActivity; }
    float getMidiOutActivity() const noexcept { return midiOutActivity; }
    double getProcessingRate() const noexcept { return sampleRate; }

    //==============================================================================================
    // The subclass's own steps

    virtual void prepare (double sampleRate, int blockSize) = 0;
    virtual void processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) = 0;
    virtual bool isCurrentPresetAccessible();
    virtual void setOwned (bool owned);
    virtual bool refreshAssetOwned();
    virtual void setAssetOwned (bool owned);
    virtual juce::String getVersionText();
    virtual void reloadCurrentPreset();
    virtual void uploadUserAsset() {}
    /** Offline, just before a block: makes what the processor, and each effect in its slots, has been handed to
        load sound from this block on, where live it takes over some blocks later. Audio thread; only a render
        that may take its time calls it. */
    virtual void finishLoadsForOfflineBlock();
    /** The editor's content; the caller owns it. Defined by each processor's editor. */
    virtual juce::Component* createUI() = 0;
    virtual juce::Component* createSettingsUI();
    virtual void onPresetFileReady (juce::String path);
    virtual void loadCustomSettings (juce::ValueTree settings);
    virtual void handleApiResponse (const APIResponse& response);
    virtual void handleDownloadResponse (const APIResponse& response);
    virtual void loadSettings();
    virtual void saveSettings();
    virtual void loadCustomState (juce::ValueTree state);
    virtual void saveCustomState (juce::ValueTree state);
    virtual void loadSession (juce::ValueTree session);
    virtual void saveSession (juce::ValueTree session);
    /** A host restores a state: what the subclass keeps of its own that the host reads back at once (fixed
        ranges, values that stand for others) is set from it here, before the restore returns. Everything
        else waits for loadCustomState on the load/save thread, which must then move no host value. */
    virtual void loadCustomHostValues (juce::ValueTree state);

    //==============================================================================================
    // JUCE processor (InternalPlugin.cpp, InternalPluginAudio.cpp, InternalPluginState.cpp)

    const juce::String getName() const override { return "Plugin"; }
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioPluginInstance::processBlock;
    /** True when the pass around processInternal would leave a block without MIDI exactly as it came: nested
        in another processor (not top level, not in a slot, nothing to mix), prepared, not loading, its load
        fade over and both strips steady at unity. Audio thread. */
    bool passesAroundUnchanged();
    double getTailLengthSeconds() const override { return 1.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void setPlayHead (juce::AudioPlayHead* newPlayHead) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    const juce::String getParameterName (int index) override;
    const juce::String getInputChannelName (int channelIndex) const override;
    const juce::String getOutputChannelName (int channelIndex) const override;
    void fillInPluginDescription (juce::PluginDescription& description) const override;

    //==============================================================================================
    // Modulation (InternalPluginModulation.cpp)

    void processModulation (juce::AudioBuffer<float>& work, juce::MidiBuffer& midi);
    juce::ReferenceCountedObjectPtr<AutoMod> addModulator (int type);
    juce::ReferenceCountedObjectPtr<AutoMod> findOrAddModulator (int type, MidiParam* target);
    void setModulatorType (int index, int type);
    void setNumModulators (int numModulators);
    void removeModulator (int index);
    juce::ReferenceCountedObjectPtr<AutoMod> getModulator (int index) const;
    int indexOfModulator (const juce::ReferenceCountedObjectPtr<AutoMod>& modulator) const;
    int getNumModulators() const;

    //==============================================================================================
    // State (InternalPluginState.cpp)

    void setStateFromData (const void* data, int sizeInBytes, bool fromHost);
    void setStateTree (juce::ValueTree tree, bool fromHost);
    void setStateFromXml (const juce::XmlElement* xml, bool fromHost);
    juce::ValueTree createStateTree (bool forHost);
    void readNestedState (juce::ValueTree parent);
    void writeNestedState (juce::ValueTree parent);
    void resetMetaAndState();
    juce::var getStateProperty (const juce::String& name, const juce::var& defaultValue) const;
    void setStateProperty (const juce::String& name, const juce::var& value);
    void setPresetsTree (juce::ValueTree presets);
    /** Every parameter that an apply of the tree loads, with the tree it loads from, in the apply's order. */
    void forEachRestoredParameter (juce::ValueTree tree,
                                   const std::function<void (MidiParam&, juce::ValueTree)>& visit);
    /** The type of this processor's state tree: its name without blanks and punctuation. */
    juce::String getStateType() const;
    /** The keys of a preset's description that travel with a nested processor's state. */
    static const juce::StringArray& getPresetMetadataKeys();

    //==============================================================================================
    // Settings (InternalPluginSettings.cpp)

    void startSettingsLoad();
    /** Message thread: the settings tree, which is only ever touched there (see loadSettingsOnMessageThread). */
    juce::ValueTree getSettingsTree() const { return settings; }

    //==============================================================================================
    // Preset files and navigation (InternalPluginPresets.cpp)

    /** "meta"'s "name"; when empty, the "loaded_preset" of a restored host state. */
    juce::String getPresetName() const;
    /** Loads a preset by name: reads and decodes its file first and changes "meta" and the sound only on
        success; a missing file is asked for from the content service. Returns whether a state was applied. */
    bool loadPreset (const juce::String& presetName, bool force);
    void loadPresetAt (int index);
    void loadNextPreset();
    void loadPreviousPreset();
    /** Writes the current state and description as a preset file; true when the file was written. */
    bool saveUserPreset();
    /** Brings a preset file just written or downloaded into the preset list; true when it was a preset. */
    bool registerPresetFile (const juce::File& file);
    void requestPresetDownload (const juce::String& presetName);
    void clearLoadedPreset();
    /** The entry of the preset list for that name (in display form), appended when missing. */
    juce::ValueTree getPresetEntry (const juce::String& presetName);
    /** Starts a preset scan and returns the names known at this moment. */
    juce::StringArray getPresetNames();
    /** The names known at this moment, without starting a scan. */
    juce::StringArray copyPresetNames() const;
    juce::StringArray getPresetPackNames();
    juce::StringArray getPresetFileNamesInPack (const juce::String& pack);
    juce::ValueTree getPacksTree();
    juce::String getFavourite (int index);
    void setFavourite (int index, const juce::String& name);
    juce::StringArray& getFavourites() { return favourites; }
    /** True when a parameter now differs from the state of the preset loaded last. Reads the parameters
        only, so it never disturbs a load that is running. */
    bool isPresetEdited();
    /** Starts the preset searcher's folder scan unless it is already running. */
    void startPresetScan();
    bool isPresetScanRunning() const;
    /** Starts one of the content rescanner's jobs (see Preset_Scanner), stopping a running one first. */
    void startContentRescan (int job);

    //==============================================================================================
    // Preset description, assets and web replies (InternalPluginPresetInfo.cpp)

    /** The current preset's description: after a load, its entry in the preset list (shared, not copied). */
    juce::ValueTree getMetaTree() const;
    /** The processor's own web client, whose replies handleApiResponses takes. */
    API_Adaptor& getWebClient() noexcept { return *webClient; }
    int getAssetId();
    juce::URL getAssetURL();
    juce::String getAssetFile();
    void applyPresetInfo (juce::ValueTree info);
    void setAssetInfo (juce::ValueTree asset, bool force);
    void refreshAsset (bool synchronous);
    void requestPresetUpdate (bool synchronous);
    void handleApiResponses();
    /** Takes a nested processor's description from its parent's tree, unless a load or save is running. */
    void setMetaFrom (juce::ValueTree tree);

    //==============================================================================================
    // Listener callbacks

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    //==============================================================================================
    // Members that subclasses, editors and the effects host use directly

    AudioNode inputNode { "in" };
    AudioNode outputNode { "out" };
    bool useHostTransport = true;
    bool nestedInSlot = false;
    bool skipModulationPass = false;
    bool mixWhenNested = false;
    bool loadDefaultPresetOnStart = true;
    bool armToRec = false;
    juce::String defaultPresetName { "Default" };
    juce::String pendingPresetName;
    std::atomic<int> hostStatesReceived { 0 };
    int pendingPresetSince = 0; // hostStatesReceived when pendingPresetName was asked for
    std::atomic<bool> stateLoaded { false };
    /** The system millisecond counter when the last state blob arrived; 0 before the first. */
    std::atomic<juce::uint32> lastStateTime { 0 };
    int oversamplingFactor = 1;

    /** What the editor's busy overlay frames besides loading and saving: a status text with its progress in
        percent (0 for none), and whether an upload runs. Plain values of the message thread. */
    juce::String statusText;
    float statusProgress = 0.0f;
    bool uploading = false;

    juce::ChangeBroadcaster stateChanged, savePresetRequested, modulatorsChanged;

    MidiParam recordLength, recordSync;
    MidiParam enabledParam, gainParam, mixParam, liveParam;

protected:
    int typeId = -1;

    /** The block as it entered the own step, which the dry/wet mix blends back in; an effect may process it
        first, for instance to keep it in phase with a filtered signal. Audio thread. */
    juce::AudioBuffer<float>& getDryBuffer() noexcept { return dryBuffer; }
    /** Where the dry/wet mix is heading: 1 fully wet. Audio thread. */
    float getMixTarget() const noexcept { return mixSmoother.getTargetValue(); }

    juce::ReferenceCountedArray<AutoMod, juce::CriticalSection> modulators;
    const juce::CriticalSection& modsLock;
    juce::ReferenceCountedArray<AutoMod::ModState, juce::CriticalSection> modStates;
    /** Gives every modulator its state, made here and not on the audio thread; after each change of the list. */
    void matchModStates();

    juce::ValueTree packs { "packs" }, presets { "presets" }, meta { "meta" }, state { "state" },
        settings { "settings" }, preset { "preset" };
    juce::StringArray presetNames, favourites;

    juce::CriticalSection loadLock;
    juce::CriticalSection presetListFallbackLock; // for a process without a content library
    juce::String lastMarketLink;                  // the asset link last asked about again; guarded by it too
    juce::CriticalSection stateLock; // guards the "state" handle: states arrive on one thread, saves run on another
    std::unique_ptr<EffectsHost> effectsHost;

private:
    friend class PlugLoadSave;

    // Presets (InternalPluginPresets.cpp, InternalPluginPresetInfo.cpp)
    /** Guards the preset list, presetNames and "meta": the content library's lock, which the scan also
        takes. Taken after loadLock where both are needed. */
    const juce::CriticalSection& getPresetListLock() const;
    juce::File presetDownloadTarget (const juce::String& presetName);
    void mergePresetInfo (juce::ValueTree info, bool fromService);
    void handlePackReply (const APIResponse& reply);
    void handlePresetReply (const APIResponse& reply);
    void handlePurchaseReply (const APIResponse& reply, bool presetPurchase);
    void handleUploadReply (const APIResponse& reply);
    void handlePresetDownload (const APIResponse& reply);
    void takeDownloadedPreset (const juce::File& file);
    void takeRefreshedPreset (const juce::File& file);
    /** Downloads the preset again beside the local copy, which it replaces once it has arrived whole. */
    void refreshPresetFile (const juce::String& presetName);

    void configureBaseParameters();
    void updateLiveGate();
    void recordGesture (int parameterIndex);
    void applyGesture (int parameterIndex, bool gestureIsStarting);
    void takeWaitingGestures();
    void processPiece (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);
    /** Offline only: holds the block until a state received just before it, and the loads it starts, are done. */
    void waitForReceivedState();
    void renderWorkBuffer (juce::MidiBuffer& midi, juce::MidiBuffer& midiCopy, int numSamples);
    void applyDryWetMix (juce::AudioBuffer<float>& work);
    void applyLoadFade (int numSamples);
    void copyBack (juce::AudioBuffer<float>& buffer, int numSamples);
    /** Message thread: loads the default preset when no preset or state has come yet. */
    void loadDefaultPresetIfNone();
    /** Load/save thread: has the settings loaded on the message thread, where editors and MIDI learn write the
        same shared tree, and waits for that when asked to. Gives false when the load could not be posted. */
    bool loadSettingsOnMessageThread (bool wait);
    /** Message thread: whether the preset that has just arrived is the one waited for, and no host state came
        since it was asked for (a project restored meanwhile keeps its sound). Stops the waiting either way. */
    bool claimPendingPreset (const juce::String& name);
    void setPendingPreset (const juce::String& name);
    void startLoadSave (int mode, juce::ValueTree tree, bool hostValuesTaken = false);
    bool isLoadSaveThread() const;
    bool isApplyRunning() const;
    juce::ValueTree copyReceivedState() const;
    void setReceivedState (juce::ValueTree tree);
    void receivedStateApplied();
    bool isNestedApplyRunning();
    void applyState (juce::ValueTree tree, bool hostValuesTaken);
    /** Sets what the host reads back of a state it restores, before the restore returns. */
    void takeHostValues (juce::ValueTree tree);
    void loadModulators (juce::ValueTree tree);
    void writeSettingsFile();
    void stepPresetFromProgramChange (int programNumber);

    std::unique_ptr<Preset_Scanner> contentRescanner;
    float sampleRate = 0.0f; // 0 until prepared
    int preparedBlockSize = 0;
    bool automationRecording = false;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> loadRamp;
    std::atomic<juce::uint32> lastBlockTime { 0 }; // millisecond counter at the last block with samples
    std::atomic<float> loadRampDb { -100.0f };     // loadRamp's current value, for the load/save thread
    // The audio thread's word to the load/save thread: blocks with samples that ran without the own step, and
    // whether the own step runs now.
    std::atomic<juce::uint32> stepSkippedBlocks { 0 };
    std::atomic<bool> ownStepRunning { false };
    bool hasRendered = false; // audio thread: a block has been rendered
    std::atomic<bool> settingsLoadStarted { false };
    float midiInActivity = 0.0f, midiOutActivity = 0.0f;
    std::unique_ptr<PresetSearcher> presetSearcher;
    std::atomic<float> cpuLoad { 0.0f };
    bool topLevel = false;
    juce::Array<int> gestureParams;
    juce::CriticalSection gestureLock;
    int lastProgramChange = -1;
    std::unique_ptr<QuietOversampler> oversampler;
    juce::AudioBuffer<float> workBuffer;
    juce::dsp::AudioBlock<float> upsampledBlock;
    juce::MidiBuffer midiCopy, midiPiece;
    std::unique_ptr<PlugLoadSave> loadSave;
    std::unique_ptr<API_Adaptor> webClient;

protected:
    std::shared_ptr<MySharedData> sharedData;

private:
    juce::AudioBuffer<float> dryBuffer;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> mixSmoother;
    std::atomic<bool> receivedStatePending { false }; // a received state is not yet applied
    bool receivedHostValuesTaken = false; // the received state's host values are set already; under stateLock
    // Received states posted for their apply, and how many of them the last apply started stands for: while
    // they differ, a received state waits for its apply to start.
    std::atomic<juce::uint32> postedStates { 0 }, startedStates { 0 };
    std::atomic<bool> awaitingSlotReloads { false }; // applied, but its slots may still be loading
    // Processors nested in this one whose states its last apply handed on: they apply them on threads of their
    // own, after this apply has ended, and until they have, this processor's received state is not applied.
    juce::Array<juce::WeakReference<InternalPlugin>> nestedApplies;
    juce::CriticalSection nestedAppliesLock;
    int registeredParameters = 0;
    bool workersStopped = false;
    // Asked for by the audio thread, which must not post a message, until a preset or state has come.
    DeferredCall defaultPresetCheck { [this] { loadDefaultPresetIfNone(); } };
    DeferredCall modulatorsChangedLater { [this] { modulatorsChanged.sendChangeMessage(); } };
    // Gestures that began or ended on the thread that runs the audio (a mapped controller), for the message
    // thread: the gesture list, its lock and a recording's new modulator are not for the audio thread. Each
    // entry is a parameter index times two, plus one for a start; one writer, the message thread reads.
    std::array<int, 256> waitingGestures {};
    juce::AbstractFifo waitingGesturesFifo { (int) std::tuple_size_v<decltype (waitingGestures)> };
    DeferredCall gesturesLater { [this] { takeWaitingGestures(); } };

    JUCE_DECLARE_WEAK_REFERENCEABLE (InternalPlugin)
    JUCE_DECLARE_NON_COPYABLE (InternalPlugin)
};

void setMetaFromTree (InternalPlugin& plugin, juce::ValueTree tree);

/** The top-level output's soft clipper: unity below full scale, rounding off to 1.25 at 1.5 and above. */
float softClipSample (float x);

/** Wraps a processor's content in the editor of every own plug-in. Defined by the editor shell. */
juce::AudioProcessorEditor* createPluginEditor (InternalPlugin& processor, juce::Component* content);
/** Shows the modulation editor of a processor; defined by the editor shell. */
Screen* showModulationEditorFor (InternalPlugin& processor, int parameterIndex, int modulatorIndex);
/** Closes the modulation mixers open on a processor's parameters; defined with the mixer. */
void closeModulationMixersFor (InternalPlugin& processor);
/** Closes the windows of hosted plug-ins; defined by the windows. */
void closeAllPluginWindows();
/** Deletes the panel windows that work on this processor, leaving those of others; defined by the windows.
    Message thread. */
void deleteSettingsWindowsOf (InternalPlugin& processor);

/** The load/save thread: applies states, saves user presets and loads the settings, one job at a time. */
class InternalPlugin::PlugLoadSave final : public juce::Thread
{
public:
    enum Mode
    {
        loadSettingsMode = 0,
        applyStateMode = 2,
        saveUserPresetMode = 3
    };

    explicit PlugLoadSave (InternalPlugin& owner);
    ~PlugLoadSave() override;

    /** Stops a running job, then starts the given one. Message thread or the host's thread. */
    void start (int mode, juce::ValueTree tree, int graceMs, bool hostValuesTaken = false);
    void run() override;

    std::atomic<int> mode { applyStateMode };
    std::atomic<bool> hostValuesTaken { false }; // the tree to apply has had its host values set already
    /** The state being applied; a save made meanwhile returns it. Guarded by pendingLock. */
    juce::ValueTree pending;
    juce::CriticalSection pendingLock;
    std::atomic<bool> cancelledSettingsLoad { false };

private:
    InternalPlugin& owner;
    juce::ValueTree tree;
};

} // namespace tarnwick
