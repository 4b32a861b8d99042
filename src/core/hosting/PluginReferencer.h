#pragma once

#include <atomic>

#include "core/hosting/PluginEffect.h"

namespace tarnwick
{

class EffectsHost;
class MySharedData;

/** One element of an effects host's chain: the plug-in chosen for the slot, ten proxy parameters "FX<n>.0" ..
    "FX<n>.9" that the processor and the user interface address, and the slot's PluginEffect, which loads and
    runs the plug-in.

    What the slot holds changes only through the reload, which a change on reloadBroadcaster runs on the message
    thread, holding the effect's lock throughout.

    Threads: `processMidiLearn` runs on the audio thread; `saveToTree` and `loadFromTree` on the processor's
    load/save thread; the rest on the message thread. The description is guarded by its own lock.
*/
class PluginReferencer final : public juce::ChangeBroadcaster,
                               public juce::ReferenceCountedObject,
                               public juce::ChangeListener,
                               public ObjectWithParamArray
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<PluginReferencer>;
    static constexpr int numProxyParams = 10;

    PluginReferencer (EffectsHost* host, int slotNumber);
    ~PluginReferencer() override;

    bool hasPlugin() const;
    /** Whether the slot's built-in effect is applying a state; false while the slot is being changed. */
    bool isPluginLoading();
    /** From a change of the wanted plug-in until the reload that makes it has begun. Any thread. */
    bool isReloadPending() const noexcept { return reloadPending.load(); }
    /** Whether a reload has been asked for and not yet run, or the slot is still being changed, or its built-in
        effect is still taking the state it was given. Any thread. */
    bool isSettling();

    /** Chooses the plug-in for the slot; the reload that follows creates it. reset clears the saved entry
        and switches the slot on. */
    void setPluginDescription (const juce::PluginDescription& newDescription, bool reset);
    void choosePluginFromMenu (int menuResult, bool effects, bool instruments);
    /** Empties the slot; on a slot that is empty already, forgets an entry that could not be brought back. */
    void removePlugin();
    void showEditor();

    /** The slot's chain entry; an empty slot that could not make the plug-in it was given keeps that entry. */
    void saveToTree (juce::ValueTree entry);
    void loadFromTree (juce::ValueTree entry);

    /** MIDI learn of the proxy parameters. Audio thread. */
    void processMidiLearn (const juce::MidiBuffer& midi);

    PluginEffect& getEffect() const noexcept { return *effect; }
    juce::PluginDescription getDescription() const;

    juce::String hostName { "host" };

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void reloadPlugin();
    bool loadWantedPlugin (const juce::PluginDescription& wanted);
    void applySavedState();
    void unloadPlugin();
    void clearSlot();
    void postReload();

    PluginEffect::Ptr effect;
    std::shared_ptr<MySharedData> sharedData;
    juce::ChangeBroadcaster reloadBroadcaster;
    std::atomic<bool> reloadPending { false };

    mutable juce::CriticalSection descriptionLock;
    juce::PluginDescription description;

    juce::MidiBuffer noMidi;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PluginReferencer)
    JUCE_DECLARE_NON_COPYABLE (PluginReferencer)
};

} // namespace tarnwick
