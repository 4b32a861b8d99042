/*
 * Turns the modulators of a processor into offsets on its parameters once per rendered piece, and
 * holds the functions that edit the modulator list. A modulator, its state and its depth on each
 * parameter are tied together only by their index, so an edit must keep all three in step.
 * modsLock guards this: the audio pass holds it from running the modulators until the last offset
 * is written, and the editing functions hold it while they change the list. Incoming program
 * changes are also turned into preset steps here.
 */
#include "core/hosting/EffectsHost.h"
#include "core/processor/InternalPlugin.h"
#include "core/processor/MidiActivity.h"
#include "core/shared/MySharedData.h"

namespace tarnwick
{

namespace
{
constexpr int largestProgramStep = 10;
constexpr float modulationColourBlend = 0.4f;

float rmsOfFirstChannel (const juce::AudioBuffer<float>& buffer)
{
    const int n = buffer.getNumSamples();

    // An empty buffer must leave here, as the mean below divides by n.
    if (buffer.getNumChannels() == 0 || n == 0 || buffer.hasBeenCleared())
        return 0.0f;

    const float* samples = buffer.getReadPointer (0);
    double sum = 0.0;

    for (int i = 0; i < n; ++i)
        sum += (double) samples[i] * samples[i];

    return (float) std::sqrt (sum / n);
}
/** True when any of the first numMods modulators has a depth on this value other than exactly 0. */
bool hasDepth (const ParameterValueObject& valueObject, int numMods)
{
    for (int j = 0; j < numMods; ++j)
        if (! juce::exactlyEqual (valueObject.getModScalar (j), 0.0f))
            return true;

    return false;
}
} // namespace

// Runs before processInternal, so the offsets are in place when the block is rendered. Parameters
// first take the MIDI and advance, then the modulators run, and last their values are summed into
// each parameter's offset.
void InternalPlugin::processModulation (juce::AudioBuffer<float>& work, juce::MidiBuffer& midi)
{
    outputNode.processMidi (midi);

    for (const auto metadata : midi)
    {
        // Only the top-level processor steps presets and records MIDI; any other leaves the loop
        // at the first event.
        if (! topLevel)
            break;

        const auto message = metadata.getMessage();

        if (message.isProgramChange())
            stepPresetFromProgramChange (message.getProgramChangeNumber());

        sharedData->recordRecentMidi (message);
    }

    midiInActivity = updateMidiActivity (midiInActivity, midi);

    const int numParams = getNumParams();

    if (! midi.isEmpty())
        for (int i = 0; i < numParams; ++i)
            if (auto* param = getParam (i))
                param->processMidi (midi, {}, param->getValue());

    // Stands outside the MIDI check above because parameters must advance by the block's length in
    // blocks without events too.
    for (int i = 0; i < numParams; ++i)
        if (auto* param = getParam (i))
            param->advanceParamMod (work.getNumSamples());

    // Offsets set from outside a slot's processor are rebuilt by this pass every block. The slots clear
    // them under their own locks, as the message thread may be replacing their processors.
    if (effectsHost != nullptr)
        effectsHost->clearModulationOffsets();

    if (! (topLevel || nestedInSlot))
        return;

    const juce::ScopedLock sl (modsLock);
    // Every change of the list makes the states to match it, so the audio thread makes none.
    const int numMods = juce::jmin (modulators.size(), modStates.size());
    // The work buffer still holds the input at this point, so the modulators follow the level
    // before the processor's own effect.
    const float inputLevel = rmsOfFirstChannel (work);

    for (int i = 0; i < numMods; ++i)
    {
        auto* modulator = modulators.getUnchecked (i).get();

        // removeModulator sets this flag on a sole remaining entry, which stays in the list. It
        // has become plainType by then, so the offset loop below passes over it as well.
        if (modulator->removed)
        {
            modulatorsChangedLater.request();
            continue;
        }

        auto modState = modStates[i];
        modState->numSamples = work.getNumSamples();
        modState->inputLevel = inputLevel;
        modulator->process (modState);
    }

    // The lists stay as they are while modsLock is held (modStates changes only here), so their entries are
    // read directly rather than each under the lists' own locks.
    auto* const* mods = modulators.begin();
    auto* const* states = modStates.begin();

    for (int p = 0; p < numParams; ++p)
    {
        auto* param = getParam (p);

        if (param == nullptr)
            continue;

        auto* valueObject = param->getValueObject();

        // A parameter that no modulator reaches gets no offset, so whether it is active need not be asked.
        if (valueObject == nullptr || valueObject->modulationHold
            || (! nestedInSlot && ! hasDepth (*valueObject, numMods)) || ! param->isActive())
        {
            // Without this reset, the offset from the last block in which a modulator reached the
            // parameter would stay on it.
            param->setModulationOffset (0.0f);
            continue;
        }

        // Inside a slot, an offset set from outside is the starting point, and this processor's
        // own modulators add to it. The sum is written back below, so it would grow with every
        // block if the offset were not cleared in between.
        float offset = nestedInSlot ? param->getModulationOffset() : 0.0f;
        auto colour = valueObject->modulationColour.load();

        for (int j = 0; j < numMods; ++j)
        {
            auto* modulator = mods[j];
            auto* modState = states[j];

            if (modulator == nullptr || modState == nullptr || ! modulator->enabled
                || modulator->modType == AutoMod::plainType)
                continue;

            // A depth of 0.5 and a value of 0.8 add 0.4 to the offset and blend the colour by 0.4
            // * 0.4 = 0.16. The blend takes the absolute amount, so a negative depth tints as
            // strongly as a positive one.
            const float amount = valueObject->getModScalar (j) * modState->value.load();
            offset += amount;
            colour = colour.interpolatedWith (modulator->colour, std::abs (amount) * modulationColourBlend);
        }

        valueObject->modulationColour.store (colour);
        param->setModulationOffset (offset);
    }
}

// Compares each program number with the one before and moves one preset at most, whatever the
// distance. After 5, the numbers 6 to 15 step forward and lower ones within 10 step back, while 5
// again or 20 does nothing. The 20 is still remembered, so a following 21 steps forward. The first
// number only sets the reference, -1 meaning that none has come yet.
void InternalPlugin::stepPresetFromProgramChange (int programNumber)
{
    const int last = lastProgramChange;
    lastProgramChange = programNumber;

    if (last == -1)
        return;

    const bool forward = programNumber > last && programNumber <= last + largestProgramStep;
    const bool backward = programNumber < last && programNumber >= last - largestProgramStep;

    if (! (forward || backward))
        return;

    // The step runs later on the message thread; if the processor is deleted before then, the weak
    // reference yields null and nothing happens.
    juce::WeakReference<InternalPlugin> weak (this);

    juce::MessageManager::callAsync (
        [weak, forward]
        {
            if (auto* plugin = weak.get())
            {
                if (forward)
                    plugin->loadNextPreset();
                else
                    plugin->loadPreviousPreset();
            }
        });
}

juce::ReferenceCountedObjectPtr<AutoMod> InternalPlugin::addModulator (int type)
{
    auto modulator = makeModulator (type);

    if (modulator == nullptr)
        return {};

    {
        const juce::ScopedLock sl (modsLock);
        modulators.add (modulator);
        // Done under the same lock as the add, since the audio pass runs only as many modulators
        // as there are states.
        matchModStates();
    }

    modulatorsChanged.sendChangeMessage();
    return modulators.getLast();
}

// Takes the first entry that fits: a plainType one is converted to the type, and one of the same
// type is shared unless the target already has a depth on it. If none fits, a new one is added. A
// converted or added entry gets depth 1 on the target, while a shared one is returned with its
// depths untouched.
juce::ReferenceCountedObjectPtr<AutoMod> InternalPlugin::findOrAddModulator (int type, MidiParam* target)
{
    // Gestures arrive from the message thread and, through MIDI learn, from the audio thread: the
    // search and any change it makes happen under the list's lock.
    const juce::ScopedLock sl (modsLock);

    for (int index = 0; index < modulators.size(); ++index)
    {
        auto modulator = modulators.getUnchecked (index);

        if (modulator->modType == AutoMod::plainType)
        {
            setModulatorType (index, type);

            if (target != nullptr)
                target->getValueObject()->setModScalar (index, 1.0f);

            // Read from the list again, because setModulatorType puts a new object at this index
            // and the local pointer still holds the old one.
            return modulators[index];
        }

        if (modulator->modType != type)
            continue;

        bool isFree = true;

        for (int p = 0; p < getNumParams() && isFree; ++p)
            if (auto* param = getParam (p))
                isFree = juce::exactlyEqual (param->getValueObject()->getModScalar (index), 0.0f);

        if (isFree || target == nullptr || ! juce::exactlyEqual (target->getValueObject()->getModScalar (index), 0.0f))
            return modulator;
    }

    auto added = addModulator (type);

    // The lock is still held from the search, so the last index is that of the modulator just
    // added.
    if (added != nullptr && target != nullptr)
        target->getValueObject()->setModScalar (modulators.size() - 1, 1.0f);

    return added;
}

// Replaces the whole object rather than changing its type, so the depths stored under this index
// now apply to the new one. A locked entry, or a type for which makeModulator returns null, leaves
// the list as it was and sends no message.
void InternalPlugin::setModulatorType (int index, int type)
{
    {
        const juce::ScopedLock sl (modsLock);

        if (auto* existing = modulators[index].get(); existing != nullptr && existing->locked)
            return;

        auto modulator = makeModulator (type);

        if (modulator == nullptr)
            return;

        // An index outside the list appends: index 7 in a list of three creates entry 3.
        if (index >= 0 && index < modulators.size())
            modulators.set (index, modulator);
        else
            modulators.add (modulator);

        matchModStates();
    }

    modulatorsChanged.sendChangeMessage();
}

void InternalPlugin::setNumModulators (int numModulators)
{
    numModulators = juce::jmax (0, numModulators);

    {
        const juce::ScopedLock sl (modsLock);

        while (modulators.size() > numModulators)
            modulators.removeLast();

        while (modulators.size() < numModulators)
            modulators.add (new AutoMod());

        matchModStates();
    }

    modulatorsChanged.sendChangeMessage();
}

// Removing index 1 of four clears its depths, then moves those of 2 to 1 and of 3 to 2, leaving 3
// at zero. The lock spans all of it, so the audio pass cannot pair a shifted modulator with a
// neighbour's depths.
void InternalPlugin::removeModulator (int index)
{
    const juce::ScopedLock sl (modsLock);

    for (int p = 0; p < getNumParams(); ++p)
        if (auto* param = getParam (p))
            param->getValueObject()->setModScalar (index, 0.0f);

    // The last modulator is kept as a plainType entry instead of leaving the list empty. No
    // message is sent here; the audio pass sees the flag and requests the notification.
    if (modulators.size() == 1)
    {
        auto* only = modulators.getUnchecked (0).get();

        if (only->modType != AutoMod::plainType)
        {
            only->modType = AutoMod::plainType;
            only->removed = true;
        }

        return;
    }

    if (index < 0 || index >= modulators.size())
        return;

    modulators.remove (index);
    matchModStates();

    for (int k = index; k < modulators.size(); ++k)
    {
        for (int p = 0; p < getNumParams(); ++p)
        {
            if (auto* valueObject = getParamValueObject (p))
            {
                valueObject->setModScalar (k, valueObject->getModScalar (k + 1));
                // Zeroing the source leaves the index past the new end without depth, so a
                // modulator added there later starts without reaching this parameter.
                valueObject->setModScalar (k + 1, 0.0f);
            }
        }
    }

    modulatorsChanged.sendChangeMessage();
}

// Matches the lists by count alone: states are added and dropped at the end, so a state belongs to
// a position and not to a particular modulator. Callers already hold modsLock, which the same
// thread may enter again.
void InternalPlugin::matchModStates()
{
    const juce::ScopedLock sl (modsLock);

    while (modStates.size() < modulators.size())
        modStates.add (new AutoMod::ModState());

    while (modStates.size() > modulators.size())
        modStates.removeLast();
}

// The returned pointer shares ownership, so the modulator outlives its removal from the list while
// the caller holds it. An index outside the list gives null.
juce::ReferenceCountedObjectPtr<AutoMod> InternalPlugin::getModulator (int index) const
{
    const juce::ScopedLock sl (modsLock);
    return modulators[index];
}

int InternalPlugin::getNumModulators() const
{
    // A state applied on the load thread adds and removes modulators meanwhile.
    const juce::ScopedLock sl (modsLock);
    return modulators.size();
}

// Gives -1 for a modulator that is not in the list. The index holds only until the next edit, as a
// removal shifts the entries behind it.
int InternalPlugin::indexOfModulator (const juce::ReferenceCountedObjectPtr<AutoMod>& modulator) const
{
    const juce::ScopedLock sl (modsLock);
    return modulators.indexOf (modulator);
}

} // namespace tarnwick
