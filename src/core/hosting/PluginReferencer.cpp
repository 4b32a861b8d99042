#include "core/hosting/PluginReferencer.h"

#include "core/hosting/MessageThreadHold.h"

#include "core/hosting/EffectsHost.h"
#include "core/hosting/InternalPluginFactory.h"
#include "core/hosting/InternalPluginTypes.h"
#include "core/processor/InternalPlugin.h"
#include "core/shared/MySharedData.h"

namespace tarnwick
{

PluginReferencer::PluginReferencer (EffectsHost* host, int slotNumber)
    : effect (new PluginEffect (host)), sharedData (getSharedData())
{
    if (host != nullptr)
        hostName = host->displayName;

    for (int i = 0; i < numProxyParams; ++i)
    {
        auto* proxy = new MidiParam ("FX" + juce::String (slotNumber) + "." + juce::String (i), { 0.0f, 1.0f });
        proxy->setDisplayName ({});
        params.add (proxy);
    }

    reloadBroadcaster.addChangeListener (this);
    effect->addChangeListener (this);
}

PluginReferencer::~PluginReferencer()
{
    const MessageThreadHold hold;

    reloadBroadcaster.removeChangeListener (this);
    effect->removeChangeListener (this);
    effect = nullptr;

    for (auto* param : params)
        delete param;

    params.clear();
}

bool PluginReferencer::hasPlugin() const
{
    return effect->hasPlugin();
}

bool PluginReferencer::isPluginLoading()
{
    const juce::ScopedTryLock sl (effect->getLock());

    if (! sl.isLocked())
        return false;

    // Under the slot's lock its built-in processor cannot be replaced.
    auto* processor = effect->getInternalPlugin();
    return processor != nullptr && processor->isLoading();
}

bool PluginReferencer::isSettling()
{
    if (reloadPending)
        return true;

    const juce::ScopedTryLock sl (effect->getLock());

    if (! sl.isLocked())
        return true;

    auto* processor = effect->getInternalPlugin();
    return processor != nullptr && (processor->isLoading() || processor->isApplyingReceivedState());
}

juce::PluginDescription PluginReferencer::getDescription() const
{
    const juce::ScopedLock sl (descriptionLock);
    return description;
}

void PluginReferencer::setPluginDescription (const juce::PluginDescription& newDescription, bool reset)
{
    if (newDescription.name.isEmpty())
        return;

    if (reset)
    {
        {
            const juce::ScopedLock sl (effect->getLock());
            effect->savedState = {};
        }
        effect->enabledParam.setValue (1.0f);
    }

    {
        const juce::ScopedLock sl (descriptionLock);
        description = newDescription;
    }

    if (newDescription.uniqueId == 0 && newDescription.category == builtInCategory)
        sharedData->resetPluginList();

    postReload();
}

void PluginReferencer::choosePluginFromMenu (int menuResult, bool effects, bool instruments)
{
    juce::Array<juce::PluginDescription> types;

    if (effects && instruments)
        types = sharedData->knownPluginList.getTypes();
    else if (instruments)
        types = sharedData->getInstrumentPluginList();
    else if (effects)
        types = sharedData->getEffectPluginList();
    else
        return;

    const auto index = juce::KnownPluginList::getIndexChosenByMenu (types, menuResult);

    if (juce::isPositiveAndBelow (index, types.size()))
        setPluginDescription (types.getReference (index), true);
}

void PluginReferencer::clearSlot()
{
    {
        const juce::ScopedLock sl (effect->getLock());
        effect->suspendPlugin();
        effect->savedState = {};
    }

    effect->enabledParam.setValue (0.0f);

    {
        const juce::ScopedLock sl (descriptionLock);
        description = {};
    }

    postReload();
}

void PluginReferencer::postReload()
{
    // Set before the post, so that a state's save made while the reload waits knows the slot is changing.
    reloadPending = true;
    reloadBroadcaster.sendChangeMessage();
}

void PluginReferencer::removePlugin()
{
    if (hasPlugin())
    {
        clearSlot();
        return;
    }

    // An empty slot may still keep the entry of a plug-in that could not be brought back: it goes too.
    const juce::ScopedLock sl (effect->getLock());
    effect->savedState = {};
}

void PluginReferencer::showEditor()
{
    if (auto* plugin = effect->getPluginInstance())
        showEditorWindowFor (*plugin);
}

void PluginReferencer::processMidiLearn (const juce::MidiBuffer& midi)
{
    // Without MIDI no mapping has anything to do, so the lock is not even tried.
    if (midi.isEmpty())
        return;

    // A reload, which holds the effect's audio lock, may append proxies.
    const juce::ScopedTryLock sl (effect->getAudioLock());

    if (! sl.isLocked())
        return;

    for (auto* param : params)
        param->processMidi (midi, noMidi, {}, -1.0f);
}

//==================================================================================================

void PluginReferencer::saveToTree (juce::ValueTree entry)
{
    const juce::ScopedLock sl (effect->getLock());

    if (hasPlugin())
    {
        effect->saveState (entry);
        return;
    }

    // A slot that was asked for a plug-in it could not make (not installed here, or failing to load) saves
    // the entry it was given, so that the plug-in and its settings come back where it can be made.
    if (effect->savedState["pluginName"].toString().isNotEmpty())
        entry.copyPropertiesAndChildrenFrom (effect->savedState, nullptr);
}

void PluginReferencer::loadFromTree (juce::ValueTree entry)
{
    {
        const juce::ScopedLock sl (effect->getLock());
        effect->savedState = entry;
    }

    const auto pluginName = entry["pluginName"].toString();

    if (pluginName.isNotEmpty())
    {
        if (auto found = sharedData->knownPluginList.getTypeForIdentifierString (pluginName))
            setPluginDescription (*found, false);
    }
    else if (hasPlugin())
    {
        clearSlot();
    }

    if (! hasPlugin())
        effect->enabledParam.setValue (0.0f);
}

//==================================================================================================

void PluginReferencer::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &reloadBroadcaster)
    {
        reloadPlugin();
    }
    else if (source == effect.get() && effect->getInternalPlugin() == nullptr)
    {
        // Linked to a built-in effect, the proxies share its parameters, whose active flags are the effect's.
        const bool on = ! juce::exactlyEqual (effect->enabledParam.getNormalisedValue(), 0.0f) && effect->hasPlugin();

        for (auto* param : params)
            param->setActive (on);
    }

    sendChangeMessage();
}

void PluginReferencer::reloadPlugin()
{
    const juce::ScopedLock sl (effect->getLock());
    reloadPending = false; // from here on the effect's lock tells that the slot is changing

    const auto wanted = getDescription();

    if (effect->getPluginDescription().uniqueId != wanted.uniqueId)
    {
        if (wanted.uniqueId == 0)
        {
            unloadPlugin();
            return;
        }

        // A plug-in that cannot be made leaves the slot as it was, saved entry and all.
        if (! loadWantedPlugin (wanted) || ! effect->hasPlugin())
            return;
    }

    applySavedState();

    {
        // The proxies may grow, and the audio thread's MIDI learn walks them.
        const juce::ScopedLock audioOut (effect->getAudioLock());
        linkParams (effect.get());
    }

    sendChangeMessage();
}

bool PluginReferencer::loadWantedPlugin (const juce::PluginDescription& wanted)
{
    if (wanted.category == builtInCategory)
    {
        auto processor = createInternalPlugin (wanted.uniqueId);

        if (processor == nullptr)
            return false;

        processor->nestedInSlot = true;
        effect->installInternalPlugin (std::move (processor));
        return true;
    }

    const auto wantedIdentifier = wanted.createIdentifierString();

    if (wantedIdentifier == effect->getIdentifier())
        return true;

    if (! effect->loadExternalPlugin (wantedIdentifier))
        return false;

    effect->enabledParam.setValue (1.0f);
    return true;
}

void PluginReferencer::applySavedState()
{
    effect->syncParameters();

    if (auto* processor = effect->getInternalPlugin())
    {
        if (effect->savedState.getNumProperties() > 0)
            effect->loadState (effect->savedState);
        else if (processor->loadDefaultPresetOnStart)
            processor->loadPreset (processor->defaultPresetName, false);
    }
    else if (effect->savedState.isValid())
    {
        effect->loadState (effect->savedState);
    }

    effect->sendChangeMessage();
}

void PluginReferencer::unloadPlugin()
{
    if (auto* plugin = effect->getPluginInstance())
    {
        effect->suspendPlugin();
        closeEditorsFor (*plugin);
        effect->releasePlugin();

        for (int i = 0; i < params.size(); ++i)
        {
            auto* proxy = params.getUnchecked (i);
            proxy->setDisplayName ("p." + juce::String (i));
            proxy->setRange (0.0f, 1.0f);
            proxy->setSkewFactor (1.0); // a plain 0..1, with nothing of the effect that has gone
            proxy->setCurrentRange (0.0f, 1.0f);
            proxy->setUnits ({});
            proxy->sendChangeMessage();
        }

        sendChangeMessage();
    }
}

} // namespace tarnwick
