#include "core/hosting/EffectsHost.h"
#include "core/platform/StoredTree.h"
#include "core/presets/PresetFiles.h"
#include "core/processor/InternalPlugin.h"
#include "core/shared/MySharedData.h"
#include "dsp/StoredValue.h"

namespace tarnwick
{

namespace
{
const juce::Identifier sessionKey ("session"), inNodeKey ("inNode"), outNodeKey ("outNode"), numOfModsKey ("numOfMods"),
    modTypeKey ("modType"), loadedPresetKey ("loaded_preset"), nameKey ("name"), assetKey ("asset"), stateKey ("state"),
    productVersionKey ("product_version");

constexpr int defaultNumberOfModulators = 4;

/** The processor whose apply runs on this thread, which nested processors that read their states from it
    report to. */
thread_local InternalPlugin* applyingProcessor = nullptr;
constexpr int mostModulators = 256;
constexpr int fadePollMs = 2; // the fade takes 10 ms: the apply follows it closely
constexpr juce::uint32 stalledAudioMs = 500;

juce::String modulatorKey (int index)
{
    return "mod" + juce::String (index);
}

/** Puts a copy of source's "asset" child at the front of dest, in place of the one dest had. */
void replaceAsset (juce::ValueTree dest, const juce::ValueTree& source)
{
    auto asset = source.getChildWithName (assetKey);

    if (! asset.isValid())
        return;

    dest.removeChild (dest.getChildWithName (assetKey), nullptr);
    dest.addChild (asset.createCopy(), 0, nullptr);
}

/** Puts back, when it goes, every restored host value that moved while it lived, unless a host set it
    meanwhile: a host value comes from the restore, and from nothing else the apply loads. A value that moved
    with a change of its range, which keeps the sound where it was, stays where the range put it. */
class HostValueKeeper
{
public:
    HostValueKeeper (InternalPlugin& processor, juce::ValueTree tree, bool active)
    {
        if (active)
            processor.forEachRestoredParameter (
                tree,
                [this] (MidiParam& param, juce::ValueTree)
                {
                    if (auto* vo = param.getValueObject())
                        kept.push_back ({ &param, param.getValue(), vo->getHostWrites(), param.getRange() });
                });
    }

    ~HostValueKeeper()
    {
        for (const auto& entry : kept)
        {
            auto* vo = entry.param->getValueObject();

            if (vo != nullptr && vo->getHostWrites() == entry.hostWrites
                && sameMapping (entry.param->getRange(), entry.range)
                && ! juce::exactlyEqual (entry.param->getValue(), entry.value))
                entry.param->setNormalisedValue (entry.value, true, 0.0);
        }
    }

private:
    struct Entry
    {
        MidiParam* param;
        float value;
        juce::uint32 hostWrites;
        juce::NormalisableRange<float> range;
    };

    static bool sameMapping (const juce::NormalisableRange<float>& a, const juce::NormalisableRange<float>& b)
    {
        return juce::exactlyEqual (a.start, b.start) && juce::exactlyEqual (a.end, b.end)
               && juce::exactlyEqual (a.skew, b.skew) && juce::exactlyEqual (a.interval, b.interval)
               && a.symmetricSkew == b.symmetricSkew;
    }

    std::vector<Entry> kept;
    JUCE_DECLARE_NON_COPYABLE (HostValueKeeper)
};

/** The type that a saved modulator without "modType" had, told by the parameters it saved. */
int inferModulatorType (const juce::ValueTree& child)
{
    if (child.getChildWithName ("Phase").isValid())
        return AutoMod::waveGeneratorType;

    if (child.getChildWithName ("Attack").isValid())
        return AutoMod::envelopeType;

    if (child.getChildWithName ("Steps").isValid())
        return AutoMod::sequencerType;

    return -1;
}
} // namespace

juce::String InternalPlugin::getStateType() const
{
    return getName().retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_");
}

const juce::StringArray& InternalPlugin::getPresetMetadataKeys()
{
    static const juce::StringArray keys { "name",
                                          "preset_name",
                                          "path",
                                          "file",
                                          "pack",
                                          "id",
                                          "owned",
                                          "dirty",
                                          "price",
                                          "product_name",
                                          "product_version",
                                          "plugin_version",
                                          "asset_id",
                                          "asset_clip",
                                          "SampleBankName",
                                          "download_link" };
    return keys;
}

//==================================================================================================

void InternalPlugin::getStateInformation (juce::MemoryBlock& destData)
{
    juce::MemoryOutputStream stream (destData, false);
    createStateTree (true).writeToStream (stream);
}

void InternalPlugin::setStateInformation (const void* data, int sizeInBytes)
{
    setStateFromData (data, sizeInBytes, true);
}

juce::ValueTree InternalPlugin::createStateTree (bool forHost)
{
    // While a received state is still being applied, it is the truth: saving what the processor holds
    // now would store old or half-loaded values.
    const auto received = copyReceivedState();

    if (isApplyingReceivedState())
        return received;

    const auto type = getStateType();
    juce::ValueTree root = received.hasType (type) ? received : juce::ValueTree (type);

    if (forHost)
        saveSession (root.getOrCreateChildWithName (sessionKey, nullptr));

    enabledParam.saveState (root);

    for (int i = 0; i < getNumParams(); ++i)
        if (auto* param = getParam (i); param != nullptr && (param->saveMode == 0 || (forHost && param->saveMode == 1)))
            param->saveState (root);

    inputNode.saveToTree (root.getOrCreateChildWithName (inNodeKey, nullptr));
    outputNode.saveToTree (root.getOrCreateChildWithName (outNodeKey, nullptr));

    {
        const juce::ScopedLock sl (modsLock);
        root.setProperty (numOfModsKey, modulators.size(), nullptr);

        for (int i = 0; i < modulators.size(); ++i)
        {
            auto child = root.getOrCreateChildWithName (modulatorKey (i), nullptr);
            child.setProperty (modTypeKey, modulators.getUnchecked (i)->modType.load(), nullptr);
            modulators.getUnchecked (i)->saveState (child);
        }
    }

    saveCustomState (root);

    {
        // A host may save on one thread while it restores on another, which replaces "meta".
        const juce::ScopedLock listLock (getPresetListLock());

        if (meta.hasProperty (nameKey))
            root.setProperty (loadedPresetKey, meta[nameKey], nullptr);
    }

    {
        const juce::ScopedLock sl (stateLock);
        preset = received.createCopy();
    }

    return root;
}

juce::ValueTree InternalPlugin::copyReceivedState() const
{
    const juce::ScopedLock sl (stateLock);
    return state.createCopy();
}

void InternalPlugin::setReceivedState (juce::ValueTree tree)
{
    const juce::ScopedLock sl (stateLock);
    state = tree;
    receivedHostValuesTaken = false;
    receivedStatePending = true;
}

bool InternalPlugin::isApplyingReceivedState()
{
    // From its arrival until its apply has finished, and then while the processors nested inside apply the parts
    // it handed them and the slots it named still load.
    if (postedStates.load() != startedStates.load())
        return true;

    if (receivedStatePending)
    {
        if (isApplyRunning())
            return true;

        // The apply was cut short (a preset load or another job stopped it) and nothing took its place: what
        // the processor holds now is what a save must store.
        receivedStatePending = false;
    }

    if (isNestedApplyRunning())
        return true;

    if (! awaitingSlotReloads)
        return false;

    if (effectsHost != nullptr && (effectsHost->hasPendingReloads() || effectsHost->isLoading()))
        return true;

    awaitingSlotReloads = false;
    return false;
}

bool InternalPlugin::isNestedApplyRunning()
{
    const juce::ScopedLock sl (nestedAppliesLock);

    for (int i = nestedApplies.size(); --i >= 0;)
    {
        auto* nested = nestedApplies.getReference (i).get();

        if (nested != nullptr && nested->isApplyingReceivedState())
            return true;

        nestedApplies.remove (i);
    }

    return false;
}

void InternalPlugin::receivedStateApplied()
{
    awaitingSlotReloads = true;
    receivedStatePending = false;
}

void InternalPlugin::setStateFromData (const void* data, int sizeInBytes, bool fromHost)
{
    stateLoaded = true;
    lastStateTime = juce::Time::getMillisecondCounter();

    // A preset still downloading, such as the default one asked for by the first blocks, no longer replaces it.
    if (fromHost)
        ++hostStatesReceived;

    if (data == nullptr || sizeInBytes <= 0)
        return;

    if (auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes))
    {
        setStateFromXml (xml.get(), fromHost);
        return;
    }

    // A host or a file may hand over damaged bytes: a count in them must not make the read run for ages.
    auto tree = readStoredState (data, (size_t) sizeInBytes);

    if (tree.isValid())
        setStateTree (tree, fromHost);
}

void InternalPlugin::setStateTree (juce::ValueTree tree, bool fromHost)
{
    if (! tree.isValid())
        return;

    // Marked before the state is stored, so that no save sees a received state that nothing will apply.
    if (! isLoadSaveThread())
        ++postedStates;

    setReceivedState (tree);

    if (tree.hasProperty (loadedPresetKey))
    {
        const auto file = findPresetFile (getName(), tree[loadedPresetKey].toString());

        if (file.existsAsFile())
        {
            auto presetFile = readPresetFile (file);

            if (presetFile.isValid())
            {
                // The file stores its state as hexadecimal text.
                juce::MemoryBlock bytes;
                bytes.loadFromHexString (presetFile[stateKey].toString());
                auto presetState = readStoredState (bytes.getData(), bytes.getSize());

                {
                    // The editor compares against it on the message thread while states arrive on the host's.
                    const juce::ScopedLock sl (stateLock);
                    preset = presetState;
                }

                // "meta" may be another preset's entry in the library: write into a copy of our own.
                const juce::ScopedLock listLock (getPresetListLock());
                meta = meta.createCopy();
                meta.copyPropertiesFrom (presetFile, nullptr);
                meta.removeProperty (stateKey, nullptr);

                auto asset = presetFile.getChildWithName (assetKey);
                meta.removeChild (meta.getChildWithName (assetKey), nullptr);
                meta.addChild (asset.isValid() ? asset.createCopy() : juce::ValueTree (assetKey), 0, nullptr);
            }
        }
    }

    if (isLoadSaveThread())
        return;

    if (fromHost)
        takeHostValues (tree);

    stateChanged.sendChangeMessage();
}

void InternalPlugin::setStateFromXml (const juce::XmlElement* xml, bool fromHost)
{
    if (xml == nullptr)
        return;

    auto tree = juce::ValueTree::fromXml (*xml);

    if (! tree.isValid())
        return;

    if (loadSave->isThreadRunning() && ! isLoadSaveThread())
        loadSave->stopThread (3000);

    applyPresetInfo (tree);

    auto asset = tree.getChildWithName (assetKey);

    if (asset.hasProperty ("id"))
        setAssetInfo (asset, false);

    if (! fromHost)
        tree.removeChild (tree.getChildWithName (sessionKey), nullptr);

    ++postedStates;
    setReceivedState (tree);

    if (topLevel && tree.hasProperty (productVersionKey)
        && ! juce::exactlyEqual ((float) tree[productVersionKey], getProductVersion()))
        requestPresetUpdate (false);

    if (fromHost && ! isLoadSaveThread())
        takeHostValues (tree);

    stateChanged.sendChangeMessage();
}

void InternalPlugin::takeHostValues (juce::ValueTree received)
{
    // A host that reads a parameter the moment its restore returns must read the restored value. An apply
    // still running for an earlier state would go on setting that state's values.
    if (isApplyRunning() && ! isLoadSaveThread())
        loadSave->stopThread (3000);

    // A tree without children is not applied.
    if (received.getNumChildren() == 0)
        return;

    // Loading creates the children that are missing: on a copy, which no save reads meanwhile.
    auto tree = received.createCopy();
    forEachRestoredParameter (tree, [] (MidiParam& param, juce::ValueTree parent) { param.loadHostValue (parent); });
    loadCustomHostValues (tree);
    forEachRestoredParameter (tree, [] (MidiParam& param, juce::ValueTree) { param.hostReadsValueNow(); });

    const juce::ScopedLock sl (stateLock);

    if (state == received)
        receivedHostValuesTaken = true;
}

void InternalPlugin::forEachRestoredParameter (juce::ValueTree tree,
                                               const std::function<void (MidiParam&, juce::ValueTree)>& visit)
{
    // A top-level processor ignores the saved "intPlugEnabled".
    if (! topLevel)
        visit (enabledParam, tree);

    const bool session = tree.getChildWithName (sessionKey).isValid();

    for (int i = 0; i < getNumParams(); ++i)
        if (auto* param = getParam (i); param != nullptr && ! param->restoredBySource
                                        && (param->saveMode == 0 || (param->saveMode == 1 && session)))
            visit (*param, tree);

    for (auto [node, key] : { std::pair (&inputNode, inNodeKey), std::pair (&outputNode, outNodeKey) })
    {
        const auto child = tree.getOrCreateChildWithName (key, nullptr);

        for (auto* param : { &node->volume, &node->pan, &node->mute, &node->solo })
            visit (*param, child);
    }
}

void InternalPlugin::readNestedState (juce::ValueTree parent)
{
    // Read during the apply of the processor that holds this one, which counts as applied once this has too.
    if (applyingProcessor != nullptr && applyingProcessor != this)
    {
        const juce::ScopedLock sl (applyingProcessor->nestedAppliesLock);
        applyingProcessor->nestedApplies.addIfNotAlreadyThere (this);
    }

    loadSave->stopThread (3000);
    resetMetaAndState();
    setMetaFromTree (*this, parent);
    applyPresetInfo (parent);

    auto child = parent.getChildWithName (getStateType());

    if (child.isValid())
        setStateTree (child, false);
}

void InternalPlugin::writeNestedState (juce::ValueTree parent)
{
    auto tree = createStateTree (false);
    auto child = parent.getOrCreateChildWithName (tree.getType(), nullptr);
    child.copyPropertiesAndChildrenFrom (tree, nullptr);

    // Only the preset's description travels with the parent: its own keys, such as "numOfMods", stay.
    const juce::ScopedLock listLock (getPresetListLock());

    for (const auto& key : getPresetMetadataKeys())
        if (meta.hasProperty (key))
            parent.setProperty (key, meta[key], nullptr);

    replaceAsset (parent, meta);
}

void InternalPlugin::resetMetaAndState()
{
    {
        const juce::ScopedLock listLock (getPresetListLock());
        meta = juce::ValueTree ("meta");
    }

    const juce::ScopedLock sl (stateLock);
    state = juce::ValueTree ("state");
}

juce::var InternalPlugin::getStateProperty (const juce::String& name, const juce::var& defaultValue) const
{
    const juce::ScopedLock sl (stateLock);
    return state.getProperty (name, defaultValue);
}

void InternalPlugin::setStateProperty (const juce::String& name, const juce::var& value)
{
    const juce::ScopedLock sl (stateLock);
    state.setProperty (name, value, nullptr);
}

void InternalPlugin::setPresetsTree (juce::ValueTree newPresets)
{
    {
        const juce::ScopedLock sl (getPresetListLock());
        presets = newPresets;
        juce::StringArray names;

        // A searcher that is being stopped hands over what it has named so far.
        for (const auto& child : presets)
        {
            if (juce::Thread::currentThreadShouldExit())
                break;

            if (const auto name = toDisplayName (child[nameKey].toString()); name.isNotEmpty())
                names.add (name);
        }

        // Sorted first, so that names equal but for letter case are neighbours and go in one pass.
        names.sortNatural();

        for (int i = names.size(); --i > 0;)
            if (names[i].equalsIgnoreCase (names[i - 1]))
                names.remove (i);

        presetNames.swapWith (names);
    }

    sendChangeMessage();
}

//==================================================================================================

void InternalPlugin::startLoadSave (int mode, juce::ValueTree tree, bool hostValuesTaken)
{
    // Once stopped, a processor that is about to go starts no new job, even for a state posted before.
    if (workersStopped)
        return;

    // The settings load gives a running job a shorter grace than a state or a preset does.
    loadSave->start (mode, tree, mode == PlugLoadSave::loadSettingsMode ? 1000 : 3000, hostValuesTaken);
}

bool InternalPlugin::isLoadSaveThread() const
{
    return juce::Thread::getCurrentThread() == loadSave.get();
}

bool InternalPlugin::isApplyRunning() const
{
    return loadSave->isThreadRunning() && loadSave->mode.load() == PlugLoadSave::applyStateMode;
}

void InternalPlugin::applyState (juce::ValueTree tree, bool hostValuesTaken)
{
    const juce::ScopedValueSetter<InternalPlugin*> applying (applyingProcessor, this);

    // The audio thread fades the processor out while it sees isLoading(); the apply waits for its word that a
    // whole block has run without the own step and with the fade at its end, so that no block is still inside
    // the step. A host that stopped sending blocks with samples never finishes the fade, so the apply goes
    // ahead once none has arrived for a while and no step is running.
    const auto skippedBefore = stepSkippedBlocks.load();
    const auto faded = [&]
    { return stepSkippedBlocks.load() != skippedBefore && juce::exactlyEqual (loadRampDb.load(), -100.0f); };
    const auto stalled = [&]
    { return juce::Time::getMillisecondCounter() - lastBlockTime.load() >= stalledAudioMs && ! ownStepRunning.load(); };

    while (! faded() && ! isSuspended() && ! stalled())
    {
        if (loadSave->threadShouldExit())
            return;

        loadSave->wait (fadePollMs); // and wakes at once when asked to stop
    }

    if (loadSave->threadShouldExit())
        return;

    if (tree.getNumChildren() == 0)
    {
        receivedStateApplied();

        // Nothing to apply, but a settings load that this state stopped still has to run.
        if (topLevel)
            startSettingsLoad();

        return;
    }

    auto session = tree.getChildWithName (sessionKey);

    {
        // A restore set the host's values already: a step of the apply that moves one as it loads something
        // else (a modulator's own parameter that a host parameter stands for) leaves it as it found it.
        const HostValueKeeper keeper (*this, tree, hostValuesTaken);
        loadModulators (tree);
    }

    // In the order of the restore, which took the values and ranges; the depths follow the modulators.
    forEachRestoredParameter (tree,
                              [hostValuesTaken] (MidiParam& param, juce::ValueTree parent)
                              {
                                  if (hostValuesTaken)
                                      param.loadModulationDepths (parent);
                                  else
                                      param.loadState (parent);
                              });

    if (loadSave->threadShouldExit())
        return;

    {
        const HostValueKeeper keeper (*this, tree, hostValuesTaken);

        if (session.isValid())
            loadSession (session);

        loadCustomState (tree);
    }

    if (loadSave->threadShouldExit())
        return;

    receivedStateApplied();

    if (getPresetName() == defaultPresetName)
        setOwned (true);

    if (topLevel)
        startSettingsLoad();

    sendChangeMessage();
    updateHostDisplay (
        ChangeDetails().withLatencyChanged (true).withParameterInfoChanged (true).withProgramChanged (true));
}

void InternalPlugin::loadModulators (juce::ValueTree tree)
{
    const int count = readNumber (tree, numOfModsKey, defaultNumberOfModulators, 0, mostModulators);
    setNumModulators (count);

    for (int i = 0; i < count; ++i)
    {
        if (loadSave->threadShouldExit())
            return;

        auto child = tree.getOrCreateChildWithName (modulatorKey (i), nullptr);
        auto current = getModulator (i);
        const bool locked = current != nullptr && current->locked;

        if (child.hasProperty (modTypeKey))
        {
            // A kind that this version does not know is refused: the modulator stays as it was.
            const int type = readNumber (child, modTypeKey, -1);

            if (type < 0 || type >= AutoMod::numberOfTypes || (locked && current->modType != type))
                continue;

            setModulatorType (i, type);
        }
        else if (child.getNumChildren() == 0)
        {
            if (! locked)
                setModulatorType (i, AutoMod::plainType);

            continue;
        }
        else
        {
            const int type = inferModulatorType (child);

            if (type < 0)
                continue;

            setModulatorType (i, type);
        }

        if (auto modulator = getModulator (i))
            modulator->loadState (child);
    }
}

//==================================================================================================

InternalPlugin::PlugLoadSave::PlugLoadSave (InternalPlugin& ownerToUse)
    : juce::Thread ("Plug Load-Save Thread"), owner (ownerToUse)
{}

InternalPlugin::PlugLoadSave::~PlugLoadSave()
{
    stopThread (10000);
}

void InternalPlugin::PlugLoadSave::start (int newMode, juce::ValueTree newTree, int graceMs, bool valuesTaken)
{
    if (isThreadRunning())
    {
        if (mode == loadSettingsMode && newMode != loadSettingsMode)
            cancelledSettingsLoad = true;

        stopThread (graceMs);
    }

    mode = newMode;
    tree = newTree;
    hostValuesTaken = valuesTaken;
    startThread();
}

void InternalPlugin::PlugLoadSave::run()
{
    // The settings load runs on the message thread, without the load lock, which the message thread may take.
    if (mode.load() == loadSettingsMode)
    {
        if (! owner.loadSettingsOnMessageThread (true))
            cancelledSettingsLoad = true;

        return;
    }

    const juce::ScopedLock sl (owner.loadLock);

    switch (mode.load())
    {
        case applyStateMode: owner.applyState (tree, hostValuesTaken); break;
        case saveUserPresetMode: owner.saveUserPreset(); break;
        default: break;
    }
}

} // namespace tarnwick
