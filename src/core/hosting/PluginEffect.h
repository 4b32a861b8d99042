#pragma once

#include "core/parameters/ObjectWithParamArray.h"
#include "core/processor/AudioNode.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

namespace tarnwick
{

class EffectsHost;
class InternalPlugin;
class MySharedData;

/** The plug-in of one effect slot: a built-in processor or a hosted VST3 plug-in, with the slot's own
    "enabled", "Mix" and "Live" switches, a parameter list that is linked to (built-in) or mirrors (hosted) the
    plug-in's parameters, and the slot's wet-signal meter (the AudioNode base).

    The plug-in runs on a copy of the block, which is then mixed into the block with a 1000-sample ramp.

    Threads: `process` and `clearModulationOffsets` run on the audio thread and use the instance and the
    parameter list only while holding `audioLock`, which they only try for: while the message thread replaces
    the instance or rebuilds the list, under both locks, the slot passes the block dry. Everything else that
    reads the slot (saves, paints, parameter callbacks) takes `lock` alone, so it never keeps a block from
    being processed. The instance is created, replaced and released only on the message thread.
    `saveState` and `loadState` may also run on the processor's load/save thread; a hosted plug-in may report
    parameter changes from any thread.
*/
class PluginEffect final : public juce::AudioProcessorListener,
                           public juce::ReferenceCountedObject,
                           public AudioNode,
                           public juce::ChangeBroadcaster,
                           public ObjectWithParamArray,
                           public juce::ChangeListener
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<PluginEffect>;

    explicit PluginEffect (EffectsHost* owningHost);
    ~PluginEffect() override;

    //==============================================================================================
    bool hasPlugin() const;
    /** A plug-in is loaded and it is one of our own processors. */
    bool isInternal() const;
    juce::PluginDescription getPluginDescription() const;
    /** The plug-in's name, or "Effect" for an empty slot. */
    juce::String getName() const;
    int getSlotIndex() const;
    /** The identifier string of the loaded plug-in; empty for an empty slot. */
    juce::String getIdentifier() const;

    /** The loaded plug-in, or null. Message thread: only there can it be replaced. */
    juce::AudioPluginInstance* getPluginInstance() const noexcept { return plugin.get(); }
    /** The loaded built-in processor, or null. Message thread. */
    InternalPlugin* getInternalPlugin() const noexcept { return internalPlugin; }

    ParameterValueObject* getParamValueObject (int index) override;

    //==============================================================================================
    // Loading, on the message thread.

    /** Takes over a built-in processor and links the slot's parameters to it. */
    void installInternalPlugin (std::unique_ptr<InternalPlugin> processor);

    /** Creates the hosted plug-in that the known-plug-in list has under this identifier and puts it in the
        slot. When it cannot be created the user is told, and the slot keeps what it held, under its old
        identifier. Returns whether the new plug-in was loaded. */
    bool loadExternalPlugin (const juce::String& identifierToLoad);

    /** Puts a created hosted plug-in in the slot: lays out its buses, prepares it and mirrors its parameters. */
    void installHostedPlugin (std::unique_ptr<juce::AudioPluginInstance> instance, const juce::String& newIdentifier,
                              bool isInstrument);

    void releasePlugin();
    void syncParameters();
    /** Stops the plug-in's processing, and a built-in processor's load thread, before the plug-in goes. */
    void suspendPlugin();

    //==============================================================================================
    /** Prepares the loaded plug-in and reserves the work buffer. */
    void prepare (double sampleRate, int blockSize);

    /** Runs the plug-in on a copy of the block and mixes the result into the block. Audio thread. */
    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

    /** Clears the modulation offsets of a built-in processor's parameters before the owner's modulation pass
        adds its own. Audio thread; does nothing while the slot is being changed. */
    void clearModulationOffsets();

    /** Offline, before a block: a built-in processor makes what it has been handed to load sound from this block
        on. Audio thread; does nothing while the slot is being changed. */
    void finishLoadsForOfflineBlock();

    //==============================================================================================
    void saveState (juce::ValueTree entry);
    void loadState (juce::ValueTree entry);
    void setLive (bool on);

    static int getSortMethod();
    static void setSortMethod (int method);

    juce::CriticalSection& getLock() noexcept { return lock; }
    /** What the audio thread tries for; taken after `lock`, by whatever replaces the instance or changes the
        parameter list. */
    juce::CriticalSection& getAudioLock() noexcept { return audioLock; }

    /** The chain entry last given to the slot; applied again after each load. Message and load threads. */
    juce::ValueTree savedState { "plugEffectNode" };

    MidiParam enabledParam { "enabled", { 0.0f, 1.0f } };
    MidiParam mixParam { "Mix", { 0.0f, 100.0f } };
    MidiParam liveParam { "Live", { 0.0f, 1.0f } };

private:
    void audioProcessorParameterChanged (juce::AudioProcessor* processor, int index, float value) override;
    void audioProcessorChanged (juce::AudioProcessor* processor, const ChangeDetails& details) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    void configureSwitches();
    MidiParam* appendParameter (int index);
    void linkToInternalPlugin();
    void mirrorHostedParameters();
    void rememberSentValues();
    void passChangedValuesToPlugin();
    /** Sizes the work buffer, the MIDI copy and the meter for the plug-in held now; under audioLock or before
        the audio thread sees the slot. */
    void sizeForAudio (int blockSize);
    void runPlugin (int numSamples, int blockChannels);
    void mixIntoBlock (juce::AudioBuffer<float>& buffer, float target);
    bool enterLockPatiently();

    EffectsHost* host;
    std::shared_ptr<MySharedData> sharedData;

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> mixRamp;
    juce::AudioBuffer<float> workBuffer;
    juce::MidiBuffer midiCopy, noMidi;

    juce::CriticalSection lock, audioLock;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    InternalPlugin* internalPlugin = nullptr; // plugin, when it is one of ours
    std::atomic<bool> holdsHostedPlugin { false };
    juce::String identifier;

    // Guards the growth of the parameter list against a hosted plug-in that reports from its own thread.
    juce::CriticalSection paramListLock;
    // The value last given to each hosted parameter, so that each block passes on only what has changed.
    std::unique_ptr<std::atomic<float>[]> sentValues;
    int numSentValues = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PluginEffect)
    JUCE_DECLARE_NON_COPYABLE (PluginEffect)
};

/** Closes the editor windows of a plug-in and the rack rows that show its editor embedded. Defined by the
    windows and the rack. */
void closeEditorsFor (juce::AudioProcessor& plugin);

/** Opens a plug-in's editor window, or brings the open one to the front. Defined by the windows. */
void showEditorWindowFor (juce::AudioProcessor& plugin);

} // namespace tarnwick
