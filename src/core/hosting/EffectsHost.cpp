/*
 * Runs a chain of effect slots in place over an audio block and blends the result with the
 * untouched input, fading whenever the switch or the mix changes. Each slot is held twice: a
 * locked array of counted references owns it, and a published list of raw pointers lets look-ups
 * and the audio path reach it without that lock. Appending therefore fills the owning array first,
 * and the pointers stay usable because the array is emptied only on destruction. Saving and
 * loading walk the same slots by index. A slot's change message is passed on as the host's own,
 * and a referencer relays it once more to whatever follows that host.
 */
#include "core/hosting/EffectsHost.h"

#include "core/hosting/MessageThreadHold.h"

#include "core/processor/InternalPlugin.h"
#include "core/shared/MySharedData.h"
#include "dsp/StoredValue.h"

namespace tarnwick
{

namespace
{
constexpr double masterMixRampSeconds = 0.05;
constexpr int maxParamNameLength = 10;

// Atomic, so hosts built on different threads still draw different numbers. The increment comes
// before the read, which makes the first name "Effect Host 1".
std::atomic<int> hostCounter { 0 };

// Both saving and loading build their child names here, so a change to the format would stop
// existing saved chains from being found. The index counts from 0: the first slot is "effect0".
juce::String slotChildName (int index)
{
    return "effect" + juce::String (index);
}
} // namespace

EffectsHost::EffectsHost() : sharedData (getSharedData())
{
    name = "Effect Host " + juce::String (++hostCounter);

    fxMix.setDisplayName ("Master FX Mix");
    fxMix.setUnits ("%");
    fxMix.setDefaultValue (1.0f, true);
    fxMix.setPlainValue (100.0f);

    fxEnable.setIntegerValues (true);
    fxEnable.buttonMode = MidiParam::toggleButton;
    fxEnable.setDefaultValue (1.0f, true);
    fxEnable.setPlainValue (1.0f);

    params.add (&fxMix);
    params.add (&fxEnable);

    addSlot();
}

EffectsHost::~EffectsHost()
{
    const juce::ScopedLock sl (slots.getLock());

    // Slots are reference counted and a caller of getSlot may still hold one, so a slot can
    // outlive this host. It must not keep a listener that is gone.
    for (auto* slot : slots)
        slot->removeChangeListener (this);

    slots.clear();
    // The array holds the addresses of fxMix and fxEnable, which are members of this object, so it
    // is emptied while they still exist.
    params.clear();
}

//==================================================================================================

bool EffectsHost::addSlot()
{
    const MessageThreadHold hold;

    if (! hold.wasGained())
        return false;

    // The number handed to the slot counts from 1, unlike the index used everywhere else: the slot
    // at index 0 is given 1.
    PluginReferencer::Ptr slot = new PluginReferencer (this, getNumSlots() + 1);

    // Its buffers are sized before the audio thread sees it.
    if (preparedBlockSize > 0)
        slot->getEffect().prepare (preparedRate, preparedBlockSize);

    {
        const juce::ScopedLock sl (slots.getLock());
        slots.add (slot);
    }

    // Published only once the array above holds a counted reference, so a reader never meets a
    // pointer to a slot that nobody owns.
    slotsForAudio.change ([&slot] (auto& list) { list.push_back (slot.get()); });

    slot->addChangeListener (this);
    sendChangeMessage();
    return true;
}

PluginReferencer::Ptr EffectsHost::getSlot (int index)
{
    if (index < 0)
        return {};

    // With one slot present, getSlot (3) appends three. If an append fails, null is returned, but
    // the slots added before it stay.
    while (getNumSlots() <= index)
        if (! addSlot())
            return {};

    return slots[index];
}

int EffectsHost::getNumSlots() const
{
    return slots.size();
}

PluginReferencer* EffectsHost::getSlotForAudio (int index) const
{
    // The reader lasts only for this call, yet the returned pointer remains good after it, since
    // the list merely points at slots that the array keeps alive. A negative or too large index
    // gives null.
    const decltype (slotsForAudio)::Reader list (slotsForAudio);
    return juce::isPositiveAndBelow (index, list->size()) ? (*list)[(size_t) index] : nullptr;
}

PluginEffect* EffectsHost::getEffect (int index) const
{
    auto* slot = getSlotForAudio (index);
    return slot != nullptr ? &slot->getEffect() : nullptr;
}

int EffectsHost::indexOfEffect (const PluginEffect* effect) const
{
    // Held across the whole search so that the size and the unchecked accesses agree. The match is
    // by address, so a null effect gives -1.
    const juce::ScopedLock sl (slots.getLock());

    for (int i = 0; i < slots.size(); ++i)
        if (&slots.getObjectPointerUnchecked (i)->getEffect() == effect)
            return i;

    return -1;
}

juce::AudioPluginInstance* EffectsHost::getPluginInstance (int index) const
{
    auto* effect = getEffect (index);
    return effect != nullptr ? effect->getPluginInstance() : nullptr;
}

void EffectsHost::addEffect (const juce::PluginDescription& description)
{
    for (int i = 0; i < getNumSlots(); ++i)
    {
        if (auto* slot = getSlotForAudio (i); slot != nullptr && ! slot->hasPlugin())
        {
            slot->setPluginDescription (description, false);
            return;
        }
    }

    // Asking for the index one past the end makes getSlot append exactly one slot.
    if (auto slot = getSlot (getNumSlots()))
        slot->setPluginDescription (description, false);
}

void EffectsHost::addEffect (std::unique_ptr<juce::PluginDescription> description)
{
    if (description != nullptr)
        addEffect (*description);
}

template <typename SlotTest>
bool EffectsHost::anySlot (SlotTest test) const
{
    const decltype (slotsForAudio)::Reader list (slotsForAudio);

    for (auto* slot : *list)
        if (test (*slot))
            return true;

    return false;
}

template <typename Visit>
void EffectsHost::forEachSlot (Visit visit) const
{
    // The visitor always answers false, so anySlot never stops early and reaches every slot.
    anySlot (
        [&visit] (PluginReferencer& slot)
        {
            visit (slot);
            return false;
        });
}

bool EffectsHost::isLoading() const
{
    return anySlot ([] (PluginReferencer& slot) { return slot.isPluginLoading(); });
}

bool EffectsHost::hasPendingReloads() const
{
    return anySlot ([] (PluginReferencer& slot) { return slot.isReloadPending(); });
}

bool EffectsHost::isSettling() const
{
    return anySlot ([] (PluginReferencer& slot) { return slot.isSettling(); });
}

//==================================================================================================

void EffectsHost::prepare (double sampleRate, int blockSize)
{
    preparedRate = sampleRate;
    preparedBlockSize = blockSize;

    for (int i = 0; i < getNumSlots(); ++i)
        if (auto* slot = getSlotForAudio (i))
            slot->getEffect().prepare (sampleRate, blockSize);

    // The fade length is in samples: 48000 Hz x 0.05 s gives 2400. A fade still under way is ended
    // at its target by the next line.
    mixRamp.reset ((int) std::floor (sampleRate * masterMixRampSeconds));
    mixRamp.setCurrentAndTargetValue (mixRamp.getTargetValue());
    dryBuffer.setSize (2, blockSize, false, false, true);
}

void EffectsHost::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const bool enabled = ! juce::exactlyEqual (fxEnable.getPlainValue(), 0.0f);

    // Being switched off is not enough to skip the slots: they keep running until the fade has
    // reached 0, so the effect fades out instead of being cut.
    if (! enabled && juce::exactlyEqual (mixRamp.getCurrentValue(), 0.0f))
        return;

    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();
    const bool dryCleared = buffer.hasBeenCleared();

    // Reuses the memory reserved by prepare, so nothing is allocated here as long as the block
    // stays within two channels and the prepared size.
    dryBuffer.setSize (numChannels, numSamples, false, false, true);

    // The input must be kept before the slots run, because they overwrite the buffer. A block
    // flagged as silent needs no copying.
    if (dryCleared)
        dryBuffer.clear();
    else
        dryBuffer.makeCopyOf (buffer, true);

    // The slots' proxies have had this block's MIDI learn already (handleMidiLearn).
    forEachSlot ([&] (PluginReferencer& slot) { slot.getEffect().process (buffer, midi); });

    // A slot that adds a tail to a silent block unflags it: the mix is applied to what the slots left.
    const bool cleared = buffer.hasBeenCleared();

    // A new target restarts the fade from the current value. If it drops from 1.0 to 0.5 with a
    // 2400-sample fade and 480-sample blocks, the first block takes the wet gain from 1.0 to 0.9
    // and the dry gain from 0 to 0.1, so the two add up to 1 throughout.
    mixRamp.setTargetValue (enabled ? fxMix.getNormalisedValue() : 0.0f);
    const auto start = mixRamp.getCurrentValue();
    mixRamp.skip (numSamples);
    const auto end = mixRamp.getCurrentValue();

    for (int channel = 0; channel < numChannels; ++channel)
    {
        if (! cleared)
            buffer.applyGainRamp (channel, 0, numSamples, start, end);

        if (! dryCleared)
            buffer.addFromWithRamp (channel, 0, dryBuffer.getReadPointer (channel), numSamples, 1.0f - start,
                                    1.0f - end);
    }
}

void EffectsHost::handleMidiLearn (const juce::MidiBuffer& midi)
{
    if (midi.isEmpty())
        return;

    const juce::MidiBuffer unused;

    for (auto* param : params)
        param->processMidi (midi, unused, {}, -1.0f);

    forEachSlot ([&midi] (PluginReferencer& slot) { slot.processMidiLearn (midi); });
}

void EffectsHost::clearModulationOffsets()
{
    forEachSlot ([] (PluginReferencer& slot) { slot.getEffect().clearModulationOffsets(); });
}

void EffectsHost::finishLoadsForOfflineBlock()
{
    forEachSlot ([] (PluginReferencer& slot) { slot.getEffect().finishLoadsForOfflineBlock(); });
}

//==================================================================================================

void EffectsHost::setName (const juce::String& newName)
{
    name = newName;

    for (int i = 0; i < getNumSlots(); ++i)
        if (auto* slot = getSlotForAudio (i))
            slot->hostName = newName;
}

void EffectsHost::setPlayHead (juce::AudioPlayHead* playHead)
{
    for (int i = 0; i < getNumSlots(); ++i)
    {
        if (auto* effect = getEffect (i))
        {
            // The plug-in is fetched after the lock is taken, so that the look-up and the call
            // fall under one hold of it.
            const juce::ScopedLock sl (effect->getLock());

            if (auto* plugin = effect->getPluginInstance())
                plugin->setPlayHead (playHead);
        }
    }
}

void EffectsHost::saveToTree (juce::ValueTree state)
{
    // A ValueTree passed by value still refers to the caller's data, so this edits the caller's
    // tree. Dropping the old chain first makes a repeated save replace it, not add a second.
    state.removeChild (state.getChildWithName ("effectsChain"), nullptr);
    juce::ValueTree chain ("effectsChain");
    state.appendChild (chain, nullptr);

    // Read once, so that the stored number matches the entries written even if a slot is appended
    // meanwhile.
    const auto count = getNumSlots();
    chain.setProperty ("numOfEffects", count, nullptr);

    for (int i = 0; i < count; ++i)
    {
        juce::ValueTree entry (slotChildName (i));
        chain.appendChild (entry, nullptr);

        if (auto* slot = getSlotForAudio (i))
            slot->saveToTree (entry);
    }
}

void EffectsHost::loadFromTree (juce::ValueTree state)
{
    auto chain = state.getChildWithName ("effectsChain");
    const auto wanted = readNumber<int> (chain, "numOfEffects", 1, 1, maxLoadedSlots);

    // Giving up here leaves the slots that already existed as they were, since none has been
    // emptied or loaded yet.
    while (getNumSlots() < wanted)
        if (! addSlot() || juce::Thread::currentThreadShouldExit())
            return;

    // The chain never shrinks: slots beyond the saved ones are emptied.
    for (int i = wanted; i < getNumSlots(); ++i)
        if (auto* slot = getSlotForAudio (i))
            slot->removePlugin();

    // Runs from the last slot to the first and checks for an exit request before each, so an
    // interrupted load leaves the lower slots with what they held. A slot without a saved entry is
    // loaded from an empty tree of its name.
    for (int i = getNumSlots() - 1; i >= 0 && ! juce::Thread::currentThreadShouldExit(); --i)
    {
        auto entry = chain.getChildWithName (slotChildName (i));

        if (auto* slot = getSlotForAudio (i))
            slot->loadFromTree (entry.isValid() ? entry : juce::ValueTree (slotChildName (i)));
    }
}

//==================================================================================================

MidiParam* EffectsHost::getParam (int id)
{
    if (id < firstSlotParamId)
        return ObjectWithParamArray::getParam (id);

    // Id 2107 leaves 107 after the subtraction: 107 / 50 is slot 2 and the remainder 7 is its
    // parameter. A slot that does not exist gives null.
    auto* effect = getEffect ((id - firstSlotParamId) / paramIdsPerSlot);
    return effect != nullptr ? effect->getParam ((id - firstSlotParamId) % paramIdsPerSlot) : nullptr;
}

juce::String EffectsHost::getParamName (int id)
{
    if (id < firstSlotParamId)
        return ObjectWithParamArray::getParamName (id);

    auto* effect = getEffect ((id - firstSlotParamId) / paramIdsPerSlot);

    // A missing or empty slot gets this placeholder, whereas a loaded plug-in without such a
    // parameter gets an empty string below.
    if (effect == nullptr || ! effect->hasPlugin())
        return "hmmm";

    auto* param = effect->getParam ((id - firstSlotParamId) % paramIdsPerSlot);
    // The length is passed to getName and then enforced by substring, so a name that comes back
    // longer is still cut to 10 characters.
    return param != nullptr ? param->getName (maxParamNameLength).substring (0, maxParamNameLength) : juce::String();
}

void EffectsHost::changeListenerCallback (juce::ChangeBroadcaster*)
{
    sendChangeMessage();
}

//==================================================================================================

EffectsReferencer::EffectsReferencer (EffectsHost* hostToFollow) : host (hostToFollow)
{
    if (hostToFollow != nullptr)
        hostToFollow->addChangeListener (this);
}

EffectsReferencer::~EffectsReferencer()
{
    // The reference is weak, so a host deleted first reads as null here and there is nothing to
    // unregister from.
    if (auto* followed = host.get())
        followed->removeChangeListener (this);
}

void EffectsReferencer::setHost (EffectsHost* newHost)
{
    auto* oldHost = host.get();

    if (oldHost == newHost)
        return;

    if (oldHost != nullptr)
        oldHost->removeChangeListener (this);

    host = newHost;

    if (newHost != nullptr)
        newHost->addChangeListener (this);

    // Sent after this object has stopped listening, so it reaches the old host's remaining
    // listeners without being relayed from here. This object's own followers are told by the
    // message below.
    if (oldHost != nullptr)
        oldHost->sendChangeMessage();

    sendChangeMessage();
}

juce::String EffectsReferencer::getHostName() const
{
    auto* followed = host.get();
    return followed != nullptr ? followed->displayName : juce::String ("none");
}

void EffectsReferencer::changeListenerCallback (juce::ChangeBroadcaster*)
{
    sendChangeMessage();
}

} // namespace tarnwick
