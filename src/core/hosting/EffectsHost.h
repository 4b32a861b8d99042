#pragma once

#include "core/hosting/PluginReferencer.h"
#include "core/parameters/Published.h"
#include "core/shared/ProgramConstants.h"

#include <memory>
#include <vector>

namespace tarnwick
{

class MySharedData;

/** The serial chain of effect slots that a top-level processor runs over its output, with a switch
    "FX Enable" and a dry/wet "Master FX Mix" over the whole chain.

    Slots are only ever added, never removed, and only while the message thread is held. Parameters of the
    slots' plug-ins answer to ids 2000 + 50 x slot index + parameter index.

    Threads: `process` and `handleMidiLearn` run on the audio thread, which walks the slots through a list
    published whole at each append, without a lock. `saveToTree` and `loadFromTree` run on the processor's
    load/save thread; the rest on the message thread.
*/
class EffectsHost : public juce::ChangeBroadcaster, public juce::ChangeListener, public ObjectWithParamArray
{
public:
    static constexpr int firstSlotParamId = 2000;
    static constexpr int paramIdsPerSlot = 50;
    static constexpr int maxLoadedSlots = 12;

    /** The master-mix strip at the head of the rack. Defined with the widgets. */
    class EffectsMixUI;

    EffectsHost();
    ~EffectsHost() override;

    /** The components that show the chain: the master mix, the controls and one row per slot. The caller
        takes them over. Defined by the rack. */
    virtual std::vector<std::unique_ptr<juce::Component>> createControls();

    /** The entries that the rack's controls container offers, the control it shows for entry i (the caller
        owns it) and what a click on a rack control does. The plain host offers none and does nothing. */
    virtual juce::StringArray getControlNames() { return {}; }
    virtual juce::Component* createControl (int) { return nullptr; }
    virtual void controlClicked() {}

    //==============================================================================================
    // Slots

    /** Appends a slot. Needs the message thread; a thread that is asked to exit meanwhile adds nothing. */
    bool addSlot();
    /** The slot at index, adding slots up to it; null when none could be added. */
    PluginReferencer::Ptr getSlot (int index);
    int getNumSlots() const;
    PluginEffect* getEffect (int index) const;
    int indexOfEffect (const PluginEffect* effect) const;
    /** The plug-in loaded in a slot, or null. Message thread. */
    juce::AudioPluginInstance* getPluginInstance (int index) const;

    /** Puts a plug-in in the first slot that holds none, appending a slot when every one is taken. */
    void addEffect (const juce::PluginDescription& description);
    void addEffect (std::unique_ptr<juce::PluginDescription> description);

    /** Whether a built-in effect in any slot is applying a state or preset. */
    bool isLoading() const;
    /** Whether a slot has been given another plug-in that its reload has not yet begun to make. */
    bool hasPendingReloads() const;
    /** Whether any slot is being changed or has a change still to come (PluginReferencer::isSettling): the two
        above, a nested state still being applied, and a slot whose lock is held, which also happens for as long
        as the audio thread runs that slot. Only a caller that may wait it out, as an offline render does,
        asks this; the others ask the two above. */
    bool isSettling() const;

    //==============================================================================================
    // Audio

    void prepare (double sampleRate, int blockSize);
    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);
    void handleMidiLearn (const juce::MidiBuffer& midi);
    /** Clears the modulation offsets of the built-in effects in the slots before the owner's modulation pass. */
    void clearModulationOffsets();
    /** Offline, before a block: each built-in effect in a slot makes what it has been handed to load sound from
        this block on (InternalPlugin::finishLoadsForOfflineBlock). */
    void finishLoadsForOfflineBlock();

    //==============================================================================================
    void setName (const juce::String& newName);
    void setPlayHead (juce::AudioPlayHead* playHead);

    void saveToTree (juce::ValueTree state);
    void loadFromTree (juce::ValueTree state);

    //==============================================================================================
    MidiParam* getParam (int id) override;
    juce::String getParamName (int id) override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    //==============================================================================================
    juce::Value name;
    juce::ValueTree uiState { "UIState" };
    juce::String displayName;

    MidiParam fxMix { "FX Mix", { 0.0f, 100.0f } };
    MidiParam fxEnable { "FX Enable", buttonRange };

private:
    PluginReferencer* getSlotForAudio (int index) const;
    /** Calls test with each slot in order until one gives true; whether one did. Takes no lock. */
    template <typename SlotTest>
    bool anySlot (SlotTest test) const;
    /** Calls visit with each slot in order. Takes no lock. */
    template <typename Visit>
    void forEachSlot (Visit visit) const;

    std::shared_ptr<MySharedData> sharedData;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> mixRamp { 1.0f };
    juce::AudioBuffer<float> dryBuffer;
    // The set-up of the last prepare, which a slot added later is prepared with before it plays. Message thread.
    double preparedRate = 0.0;
    int preparedBlockSize = 0;
    juce::ReferenceCountedArray<PluginReferencer, juce::CriticalSection> slots;
    // The same slots, for look-ups that take no lock. Slots are never removed, so the pointers stay valid.
    Published<std::vector<PluginReferencer*>> slotsForAudio;

    JUCE_DECLARE_WEAK_REFERENCEABLE (EffectsHost)
    JUCE_DECLARE_NON_COPYABLE (EffectsHost)
};

/** A counted handle with which an editor follows one effects host and can be pointed at another. Message
    thread. */
class EffectsReferencer final : public juce::ChangeBroadcaster,
                                public juce::ChangeListener,
                                public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<EffectsReferencer>;

    explicit EffectsReferencer (EffectsHost* hostToFollow);
    ~EffectsReferencer() override;

    void setHost (EffectsHost* newHost);
    EffectsHost* getHost() const { return host.get(); }
    /** The followed host's display name, or "none". */
    juce::String getHostName() const;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    juce::Value value { juce::var ("dynamic item") };

private:
    juce::WeakReference<EffectsHost> host;

    JUCE_DECLARE_WEAK_REFERENCEABLE (EffectsReferencer)
};

} // namespace tarnwick
