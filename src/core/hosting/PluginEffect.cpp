/*
 * Runs one effect slot: it owns at most one plug-in, built-in or hosted, feeds it a copy of the
 * block and crossfades its output with the dry signal. The slot's parameters are linked to those
 * of a built-in processor, but mirror those of a hosted one, with changes travelling both ways.
 * The member named lock guards the plug-in for the control side and is taken before audioLock,
 * which guards what process uses; paramListLock comes last. The audio thread only tries audioLock,
 * so during a swap blocks pass through unprocessed instead of waiting.
 */
#include "core/hosting/PluginEffect.h"

#include "core/hosting/MessageThreadHold.h"

#include "core/hosting/EffectsHost.h"
#include "core/hosting/InternalPluginTypes.h"
#include "core/platform/MessageWindow.h"
#include "core/processor/InternalPlugin.h"
#include "core/shared/MySharedData.h"
#include "core/shared/Theme.h"
#include "dsp/NonFinite.h"

namespace tarnwick
{

namespace
{
constexpr int numInitialParameters = 10;
constexpr int mixRampSamples = 1000;
constexpr int lockRetryMs = 100;
constexpr int maxTextLength = 10;
// Lower bound for preparing a built-in processor: a device rate of 0 or 22050 becomes 44100, while
// 48000 is kept.
constexpr int minimumInternalRate = 44100;

// One sort order is shared by all slots.
std::atomic<int> menuSortMethod { juce::KnownPluginList::sortByManufacturer };

// Parameters are reused from one plug-in to the next, so both ranges and the skew are rewritten
// together and nothing of the previous plug-in's scale remains.
void setNumericRange (MidiParam& param, float start, float end)
{
    param.setRange (start, end);
    param.setCurrentRange (start, end);
    param.setSkewFactor (1.0);
}

// Accepts text made only of digits, points and minus signs: "-12.5" passes, while "-12.5 dB",
// "1e3" and "-inf" do not.
bool isPlainNumber (const juce::String& text)
{
    return text.isNotEmpty() && text.containsOnly ("0123456789.-");
}

/** Holds a lock that was entered elsewhere and leaves it at the end of the scope. */
struct LockExit
{
    explicit LockExit (juce::CriticalSection& l) : lock (l) {}
    ~LockExit() { lock.exit(); }
    juce::CriticalSection& lock;
};
} // namespace

PluginEffect::PluginEffect (EffectsHost* owningHost) : AudioNode (""), host (owningHost), sharedData (getSharedData())
{
    // The ramp starts at fully dry, so the first plug-in fades in.
    mixRamp.reset (mixRampSamples);
    mixRamp.setCurrentAndTargetValue (0.0f);

    configureSwitches();

    for (int i = 0; i < numInitialParameters; ++i)
        appendParameter (i)->setDisplayName ("p" + juce::String (i));

    enabledParam.addChangeListener (this);
    liveParam.addChangeListener (this);
}

// The listeners go first, so that no callback reaches a slot that is half taken down. The
// plug-in's workers are stopped by suspendPlugin before its resources are released.
PluginEffect::~PluginEffect()
{
    enabledParam.removeChangeListener (this);
    liveParam.removeChangeListener (this);

    if (plugin != nullptr)
    {
        plugin->removeListener (this);
        suspendPlugin();
        plugin->releaseResources();
        plugin.reset();
    }

    // Every parameter of the list was made by this slot, also those that linking appended.
    for (auto* param : params)
    {
        param->removeChangeListener (this);
        delete param;
    }

    params.clear();
}

// The constructor calls this before it adds itself as a listener, so these starting values raise
// no callback.
void PluginEffect::configureSwitches()
{
    enabledParam.setRange (0.0f, 1.0f);
    enabledParam.setCurrentRange (0.0f, 1.0f);
    enabledParam.setValue (1.0f);
    enabledParam.setDefaultValue (1.0f, true);
    enabledParam.setActive (true);
    enabledParam.buttonMode = MidiParam::toggleButton;
    enabledParam.setIntegerValues (true);
    enabledParam.setIcon ((int) theme::effectSlotEnabledIcon);
    enabledParam.setColour (juce::Colours::gold);

    // The percentage is for display; process takes the normalised value as the wet gain.
    mixParam.setCurrentRange (0.0f, 100.0f);
    mixParam.setPlainValue (100.0f);
    mixParam.setDefaultValue (1.0f, true);
    mixParam.setUnits ("%");

    liveParam.setRange (0.0f, 1.0f);
    liveParam.setCurrentRange (0.0f, 1.0f);
    liveParam.setPlainValue (0.0f);
    liveParam.buttonMode = MidiParam::toggleButton;
    liveParam.setIntegerValues (true);
    liveParam.setIcon ((int) theme::effectSlotLiveIcon);
    liveParam.setColour (juce::Colours::lightblue);
}

// The index must equal the current size of the list, since the new parameter goes to the end and
// its position is what ties it to a plug-in parameter. The list holds raw pointers, which the
// destructor deletes.
MidiParam* PluginEffect::appendParameter (int index)
{
    // The eleventh parameter and later are numbered from one: index 10 is "plugEffectParam11".
    const auto number = index < numInitialParameters ? index : index + 1;
    auto* param = new MidiParam ("plugEffectParam" + juce::String (number), { 0.0f, 1.0f });
    param->addChangeListener (this);

    // Growing the list can move its storage while audioProcessorParameterChanged reads it on
    // another thread.
    const juce::ScopedLock sl (paramListLock);
    params.add (param);
    return param;
}

//==================================================================================================

bool PluginEffect::hasPlugin() const
{
    const juce::ScopedLock sl (lock);
    return plugin != nullptr;
}

bool PluginEffect::isInternal() const
{
    const juce::ScopedLock sl (lock);
    return internalPlugin != nullptr;
}

juce::PluginDescription PluginEffect::getPluginDescription() const
{
    const juce::ScopedLock sl (lock);
    juce::PluginDescription description;

    if (plugin != nullptr)
        plugin->fillInPluginDescription (description);

    return description;
}

juce::String PluginEffect::getName() const
{
    const juce::ScopedLock sl (lock);
    return plugin != nullptr ? plugin->getName() : juce::String ("Effect");
}

int PluginEffect::getSlotIndex() const
{
    return host != nullptr ? host->indexOfEffect (this) : -1;
}

juce::String PluginEffect::getIdentifier() const
{
    const juce::ScopedLock sl (lock);
    return identifier;
}

ParameterValueObject* PluginEffect::getParamValueObject (int index)
{
    // The slot's parameters exist even without a plug-in, so an empty slot has to answer null
    // explicitly.
    const juce::ScopedLock sl (lock);
    return plugin != nullptr ? ObjectWithParamArray::getParamValueObject (index) : nullptr;
}

//==================================================================================================

void PluginEffect::installInternalPlugin (std::unique_ptr<InternalPlugin> processor)
{
    if (processor == nullptr)
        return;

    // The lock is re-entrant, which this method relies on: releasePlugin and syncParameters enter
    // it again.
    const juce::ScopedLock sl (lock);

    if (plugin != nullptr)
        releasePlugin();

    // releasePlugin has just made the power switch inactive if there was a plug-in before.
    enabledParam.setActive (true);

    juce::PluginDescription description;
    processor->fillInPluginDescription (description);
    identifier = description.createIdentifierString();

    processor->addListener (this);
    // Preparing may take long, so it is done before audioLock is taken.
    processor->prepareToPlay (juce::jmax ((double) minimumInternalRate, sharedData->deviceSetup.sampleRate.load()),
                              sharedData->deviceSetup.bufferSize);
    processor->setPlayHead (&sharedData->sharedPlayHead);

    // From here to the end process skips its blocks, so it never meets a new plug-in with the old
    // pointer, buffer size or parameter links.
    const juce::ScopedLock audioOut (audioLock);
    // A second, non-owning pointer to the same object, taken before the move empties processor. It
    // must be cleared whenever plugin is replaced or destroyed.
    internalPlugin = processor.get();
    holdsHostedPlugin = false;
    plugin = std::move (processor);
    sizeForAudio (sharedData->deviceSetup.bufferSize);
    // The slot already listens to the processor, so this comes back through audioProcessorChanged
    // and becomes the slot's own change message.
    plugin->updateHostDisplay (juce::AudioProcessor::ChangeDetails().withParameterInfoChanged (true));
    syncParameters();
}

bool PluginEffect::loadExternalPlugin (const juce::String& identifierToLoad)
{
    // An unknown identifier, like a failed creation below, leaves the slot's current plug-in in
    // place.
    const auto description = sharedData->knownPluginList.getTypeForIdentifierString (identifierToLoad);

    if (description == nullptr)
        return false;

    // A fresh format manager, so that a plug-in that misbehaves while being created leaves the shared one alone.
    juce::AudioPluginFormatManager formats;
    formats.addFormat (new juce::VST3PluginFormat());

    juce::String error;
    // No lock of the slot is taken here while the instance is created, which can take long.
    auto instance = formats.createPluginInstance (*description, sharedData->deviceSetup.sampleRate,
                                                  sharedData->deviceSetup.bufferSize, error);

    if (error.isNotEmpty() || instance == nullptr)
    {
        // With a callback the box never runs a modal loop of its own, which would hold the slot meanwhile.
        if (juce::MessageManager::getInstance()->isThisTheMessageThread())
            juce::NativeMessageBox::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Error",
                                                         "Sorry, Plugin cannot load.\n\n" + error, nullptr,
                                                         juce::ModalCallbackFunction::create ([] (int) {}));
        return false;
    }

    installHostedPlugin (std::move (instance), identifierToLoad, description->isInstrument);
    return true;
}

// Swaps the plug-in in place, without going through releasePlugin, so the power switch is not
// turned off in between. The new instance is fully prepared before any lock is taken, and the old
// one can go on playing until audioLock is gained.
void PluginEffect::installHostedPlugin (std::unique_ptr<juce::AudioPluginInstance> instance,
                                        const juce::String& newIdentifier, bool isInstrument)
{
    if (instance == nullptr)
        return;

    // An instrument gets no input bus, only the stereo output.
    juce::AudioProcessor::BusesLayout layout;

    if (! isInstrument)
        layout.inputBuses.add (juce::AudioChannelSet::stereo());

    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    instance->setBusesLayout (layout); // a plug-in that refuses keeps its own layout, which the slot copes with

    instance->prepareToPlay (sharedData->deviceSetup.sampleRate, sharedData->deviceSetup.bufferSize);
    instance->setPlayHead (&sharedData->sharedPlayHead);

    const juce::ScopedLock sl (lock);

    if (plugin != nullptr)
    {
        // An editor must be gone before its processor is destroyed, which happens at the move
        // assignment below.
        closeEditorsFor (*plugin);
        plugin->removeListener (this);
        if (internalPlugin != nullptr)
            internalPlugin->stopWorkers();
    }

    const juce::ScopedLock audioOut (audioLock);
    instance->addListener (this);
    plugin = std::move (instance);
    // This reads the channel counts from plugin, so it has to follow the assignment.
    sizeForAudio (sharedData->deviceSetup.bufferSize);
    // The old pointer is cleared before syncParameters, which chooses between linking and
    // mirroring by it.
    internalPlugin = nullptr;
    holdsHostedPlugin = true;
    identifier = newIdentifier;
    enabledParam.setActive (true);
    syncParameters();
    sendChangeMessage();
}

void PluginEffect::releasePlugin()
{
    if (! hasPlugin())
        return;

    // Editors are closed below, which needs the message thread.
    const MessageThreadHold hold;

    // The calling thread was asked to exit while waiting: the plug-in stays in the slot.
    if (! hold.wasGained())
        return;

    enabledParam.setPlainValue (0.0f);
    enabledParam.setActive (false);

    {
        // Both locks end with this block, so the change message goes out without this method still
        // holding them.
        const juce::ScopedLock sl (lock);
        const juce::ScopedLock audioOut (audioLock);

        if (plugin != nullptr)
        {
            // The order matters: workers stop, editors close and the listener goes while the
            // processor still exists, and the non-owning pointer is cleared before the object is
            // destroyed.
            suspendPlugin();
            closeEditorsFor (*plugin);
            plugin->removeListener (this);
            internalPlugin = nullptr;
            holdsHostedPlugin = false;
            plugin.reset();
        }

        identifier = {};
        // With no values counted as sent, nothing is compared until the next hosted plug-in has
        // been mirrored.
        numSentValues = 0;
    }

    sendChangeMessage();
}

void PluginEffect::suspendPlugin()
{
    const juce::ScopedLock sl (lock);

    if (plugin == nullptr)
        return;

    // A built-in processor's own load thread ends first: it would otherwise go on applying a state to a
    // processor that is about to go, and it reads the suspension itself.
    if (internalPlugin != nullptr)
        internalPlugin->stopWorkers();

    plugin->suspendProcessing (true);
}

// Waits for the lock in steps of lockRetryMs instead of blocking, so that a thread asked to exit
// can give up. There is no other time limit. After true the caller holds the lock and must leave
// it, here through LockExit; after false it holds nothing.
bool PluginEffect::enterLockPatiently()
{
    while (! lock.tryEnter())
    {
        if (juce::Thread::currentThreadShouldExit())
            return false;

        juce::Thread::sleep (lockRetryMs);
    }

    return true;
}

void PluginEffect::syncParameters()
{
    // When an install method calls this, the thread holds the lock already and the first try
    // succeeds.
    if (juce::Thread::currentThreadShouldExit() || ! enterLockPatiently())
        return;

    const LockExit exit (lock);

    if (plugin == nullptr)
        return;

    if (internalPlugin != nullptr)
        linkToInternalPlugin();
    else
        mirrorHostedParameters();
}

void PluginEffect::linkToInternalPlugin()
{
    const juce::ScopedLock audioOut (audioLock);
    enabledParam.linkTo (&internalPlugin->enabledParam, true);
    liveParam.linkTo (&internalPlugin->liveParam, true);
    mixParam.linkTo (&internalPlugin->mixParam, true);

    // Linking may lengthen the list. Parameters made by appendParameter have their listener
    // already, so only the new ones get it: if the list grows from 10 to 14, those are indices 10
    // to 13.
    const auto before = params.size();
    {
        const juce::ScopedLock sl (paramListLock);
        linkParams (internalPlugin);
    }

    for (int i = before; i < params.size(); ++i)
        params.getUnchecked (i)->addChangeListener (this);

    internalPlugin->sendChangeMessage();
}

// Callers hold the plug-in lock and have checked that plugin is not null. The list is never
// shortened: with a plug-in of 3 parameters, the slot's parameters from index 3 on stay as they
// are, and other methods limit themselves to the smaller count.
void PluginEffect::mirrorHostedParameters()
{
    // The list may grow and the sent values are made anew: the audio thread reads both.
    const juce::ScopedLock audioOut (audioLock);
    const auto& pluginParams = plugin->getParameters();

    for (int i = 0; i < pluginParams.size(); ++i)
    {
        auto* source = pluginParams.getUnchecked (i);
        auto* param = i < params.size() ? params.getUnchecked (i) : appendParameter (i);

        // The texts at both ends of the travel show whether the parameter has a numeric scale. A
        // plug-in may ignore the length asked for, hence the cut.
        const auto textAt0 = source->getText (0.0f, maxTextLength).substring (0, maxTextLength);
        const auto textAt1 = source->getText (1.0f, maxTextLength).substring (0, maxTextLength);
        // "-60.0" and "12.0" give a range of -60 to 12. "Off" and "On", texts with a unit, or ends
        // that do not ascend fall back to 0 to 1.
        const bool numeric =
            isPlainNumber (textAt0) && isPlainNumber (textAt1) && textAt0.getFloatValue() < textAt1.getFloatValue();

        param->setDisplayName (source->getName (maxTextLength).substring (0, maxTextLength));

        if (numeric)
        {
            setNumericRange (*param, textAt0.getFloatValue(), textAt1.getFloatValue());
            param->setDefaultValue (source->getDefaultValue(), true);
            param->setUnits (source->getLabel());
        }
        else
        {
            setNumericRange (*param, 0.0f, 1.0f);
            param->setUnits ({});
        }

        // Every mirrored value starts as the plug-in's own, so that a later change message cannot
        // overwrite the plug-in's setting with a stale one.
        param->setValue (source->getValue());
    }

    // This has to follow the loop, because it copies the values just mirrored.
    rememberSentValues();
    plugin->updateHostDisplay (juce::AudioProcessor::ChangeDetails().withParameterInfoChanged (true));
}

// Sets the baseline for passChangedValuesToPlugin to the current values, so that the next block
// sends nothing the plug-in already has.
void PluginEffect::rememberSentValues()
{
    const auto& pluginParams = plugin->getParameters();
    // audioProcessorParameterChanged writes to this array under the same lock, so it cannot meet
    // an array being replaced.
    const juce::ScopedLock sl (paramListLock);
    const auto count = juce::jmin (pluginParams.size(), params.size());

    // Atomics cannot be copied, so a larger count gets a new array, which the loop then fills
    // completely. A smaller count reuses the old one, and at least one element is allocated even
    // for a plug-in without parameters.
    if (count > numSentValues || sentValues == nullptr)
        sentValues = std::make_unique<std::atomic<float>[]> ((size_t) juce::jmax (1, count));

    for (int i = 0; i < count; ++i)
        sentValues[(size_t) i] = params.getUnchecked (i)->getNormalisedValue();

    numSentValues = count;
}

//==================================================================================================

void PluginEffect::prepare (double sampleRate, int blockSize)
{
    const juce::ScopedLock sl (lock);
    // prepareToPlay must not overlap processBlock; process skips its blocks meanwhile.
    const juce::ScopedLock audioOut (audioLock);

    if (plugin != nullptr)
        plugin->prepareToPlay (sampleRate, blockSize);

    sizeForAudio (blockSize);
}

// Allocates ahead, so that process can resize the work buffer without allocating as long as blocks
// stay within blockSize. Callers hold audioLock. There are at least two channels, because
// mixIntoBlock reads both sides: a mono plug-in gets 2, one with 6 inputs and 2 outputs gets 6.
void PluginEffect::sizeForAudio (int blockSize)
{
    updateSizes();
    const auto channels =
        plugin != nullptr ? juce::jmax (2, plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()) : 2;
    workBuffer.setSize (channels, blockSize, false, false, true);
    midiCopy.ensureSize (2048);
}

void PluginEffect::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // If the lock is taken elsewhere, or the slot is empty, the block leaves unchanged, as dry
    // signal.
    const juce::ScopedTryLock sl (audioLock);

    if (! sl.isLocked() || plugin == nullptr)
        return;

    // The plug-in may rewrite the MIDI buffer it is given, so it works on a copy and the caller's
    // events stay intact.
    midiCopy.clear();
    midiCopy.addEvents (midi, 0, -1, 0);

    mixParam.processMidi (midiCopy, noMidi, {}, -1.0f);
    enabledParam.processMidi (midiCopy, noMidi, {}, -1.0f);

    for (auto* param : params)
        param->processMidi (midiCopy, noMidi, {}, -1.0f);

    // A built-in processor shares its parameters through the links and needs no passing on.
    if (internalPlugin == nullptr)
        passChangedValuesToPlugin();

    const auto numSamples = buffer.getNumSamples();
    const auto workChannels = juce::jmax (2, plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels());
    workBuffer.setSize (workChannels, numSamples, false, false, true);

    // Channels that the block lacks are cleared, or the plug-in would hear leftovers of an earlier
    // block. With a stereo block and a plug-in of 4 inputs, channels 2 and 3 are silent.
    for (int channel = 0; channel < workChannels; ++channel)
    {
        if (channel < buffer.getNumChannels())
            workBuffer.copyFrom (channel, 0, buffer, channel, 0, numSamples);
        else
            workBuffer.clear (channel, 0, numSamples);
    }

    updateGains();
    runPlugin (numSamples, buffer.getNumChannels());

    // Another maker's plug-in may put out a sample that is not a number; it leaves the slot as silence.
    silenceNonFinite (workBuffer, numSamples);

    // While a built-in processor loads, or the power is off, the target is fully dry. The plug-in
    // has still been run above, so the fade has a signal to work with.
    const bool loading = internalPlugin != nullptr && internalPlugin->isLoading();
    const auto target =
        juce::exactlyEqual (enabledParam.getPlainValue(), 0.0f) || loading ? 0.0f : mixParam.getNormalisedValue();
    mixIntoBlock (buffer, target);
    silenceNonFinite (buffer, numSamples);

    // The base class receives the plug-in's output alone, not the mixed block.
    AudioNode::process (workBuffer);
}

// The view never has more channels than the work buffer, which process sized from the same counts.
// With one output, channel 1 would otherwise hold the dry input, or silence, instead of the
// effect.
void PluginEffect::runPlugin (int numSamples, int blockChannels)
{
    const auto pluginChannels = juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels());

    // The plug-in sees exactly its own channels; the buffer refers to the work buffer's storage.
    juce::AudioBuffer<float> view (workBuffer.getArrayOfWritePointers(), pluginChannels, numSamples);
    plugin->processBlock (view, midiCopy);

    // A mono plug-in's output feeds both sides.
    if (plugin->getTotalNumOutputChannels() == 1 && blockChannels > 1)
        workBuffer.copyFrom (1, 0, workBuffer, 0, 0, numSamples);
}

// Crossfades linearly, with dry and wet gains adding up to 1. Going from 0 to 1 takes
// mixRampSamples: the first block of 512 samples ramps from 0 to 0.512, the second from 0.512 to
// 1. Channels beyond the second stay dry.
void PluginEffect::mixIntoBlock (juce::AudioBuffer<float>& buffer, float target)
{
    const auto numSamples = buffer.getNumSamples();

    mixRamp.setTargetValue (target);
    const auto start = mixRamp.getCurrentValue();
    mixRamp.skip (numSamples);
    const auto end = mixRamp.getCurrentValue();

    // Read once before the loop, as the flag covers the whole buffer and adding to the first
    // channel can reset it. A cleared block has no dry signal to scale.
    const bool cleared = buffer.hasBeenCleared();

    for (int channel = 0; channel < juce::jmin (2, buffer.getNumChannels()); ++channel)
    {
        if (! cleared)
            buffer.applyGainRamp (channel, 0, numSamples, 1.0f - start, 1.0f - end);

        buffer.addFromWithRamp (channel, 0, workBuffer.getReadPointer (channel), numSamples, start, end);
    }

    buffer.setNotClear();
}

// Sends only values that differ from those last sent. If MIDI moves a parameter from 0.5 to 0.6,
// the plug-in gets 0.6 once, and later blocks find both equal. Sending everything in each block
// would override changes the plug-in makes itself.
void PluginEffect::passChangedValuesToPlugin()
{
    const auto& pluginParams = plugin->getParameters();
    // The three counts can differ, for instance when the list is longer than the plug-in's own.
    const auto count = juce::jmin (numSentValues, pluginParams.size(), params.size());

    for (int i = 0; i < count; ++i)
    {
        const auto value = params.getUnchecked (i)->getNormalisedValue();

        if (! juce::exactlyEqual (value, sentValues[(size_t) i].load (std::memory_order_relaxed)))
        {
            sentValues[(size_t) i].store (value, std::memory_order_relaxed);
            pluginParams.getUnchecked (i)->setValue (value);
        }
    }
}

void PluginEffect::clearModulationOffsets()
{
    const juce::ScopedTryLock sl (audioLock);

    if (! sl.isLocked() || internalPlugin == nullptr)
        return;

    // The offsets belong to the processor's own parameters, so these are reset and not the slot's.
    for (int i = 0; i < internalPlugin->getNumParams(); ++i)
        if (auto* param = internalPlugin->getParam (i))
            param->setModulationOffset (0.0f);
}

void PluginEffect::finishLoadsForOfflineBlock()
{
    const juce::ScopedTryLock sl (audioLock);

    // The lock stays held during the call, so the processor cannot be swapped while its loads
    // finish.
    if (sl.isLocked() && internalPlugin != nullptr)
        internalPlugin->finishLoadsForOfflineBlock();
}

//==================================================================================================

void PluginEffect::saveState (juce::ValueTree entry)
{
    // The switches are saved for an empty slot as well.
    enabledParam.saveState (entry);
    mixParam.saveState (entry);
    liveParam.saveState (entry);

    // Held to the end, so that the identifier and the state written belong to the same plug-in.
    const juce::ScopedLock sl (lock);

    if (plugin != nullptr && identifier.isNotEmpty())
    {
        juce::MemoryBlock data;
        plugin->getStateInformation (data);
        entry.setProperty ("pluginName", identifier, nullptr);
        // The bytes are written as hex pairs with spaces between them: 10 and 255 become "0a ff".
        // loadFromHexString skips the spaces when reading.
        entry.setProperty ("state", juce::String::toHexString (data.getData(), (int) data.getSize(), 1), nullptr);
    }
    else if (plugin == nullptr)
    {
        entry.setProperty ("pluginName", juce::String(), nullptr);
    }
}

// The plug-in must be installed beforehand: the entry's pluginName is not read here, and an empty
// slot ignores the entry altogether.
void PluginEffect::loadState (juce::ValueTree entry)
{
    if (juce::Thread::currentThreadShouldExit() || ! enterLockPatiently())
        return;

    const LockExit exit (lock);

    if (plugin == nullptr)
        return;

    enabledParam.loadState (entry);
    mixParam.loadState (entry);
    liveParam.loadState (entry);
    // Button mode and colour of the power switch are not taken from the entry as they stand but
    // set again from the live value.
    setLive (! juce::exactlyEqual (liveParam.getPlainValue(), 0.0f));

    const auto hex = entry["state"].toString();

    // Without a saved state the plug-in keeps its current settings; only the switches were
    // restored.
    if (hex.isEmpty())
        return;

    juce::MemoryBlock data;
    data.loadFromHexString (hex);

    if (data.getSize() > 0)
    {
        plugin->setStateInformation (data.getData(), (int) data.getSize());

        // The restored plug-in's values become the mirrored ones.
        if (internalPlugin == nullptr)
            mirrorHostedParameters();
    }
}

// Live mode turns the power switch from a toggle into a gate button and changes its colour to
// match.
void PluginEffect::setLive (bool on)
{
    liveParam.setNormalisedValue (on ? 1.0f : 0.0f, false, 0.0);
    enabledParam.buttonMode = on ? MidiParam::gateButton : MidiParam::toggleButton;
    // The range is written only when it differs, as the load/save thread may be saving the parameter.
    if (const auto& range = enabledParam.getRange();
        ! juce::exactlyEqual (range.start, 0.0f) || ! juce::exactlyEqual (range.end, 1.0f))
        enabledParam.setRange (0.0f, 1.0f);

    enabledParam.setCurrentRange (0.0f, 1.0f);
    enabledParam.setIntegerValues (true);
    enabledParam.setColour (on ? juce::Colours::lightblue : juce::Colours::gold);
    sendChangeMessage();
}

int PluginEffect::getSortMethod()
{
    return menuSortMethod.load();
}

void PluginEffect::setSortMethod (int method)
{
    menuSortMethod = method;
}

//==================================================================================================

void PluginEffect::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value)
{
    // For a built-in processor the links already carry the change. No plug-in lock is taken here,
    // because a plug-in may call this from any thread, also from within processBlock.
    if (! holdsHostedPlugin)
        return;

    const juce::ScopedLock sl (paramListLock);

    if (index < 0 || index >= params.size())
        return;

    // Recorded as sent before the mirror changes, so that the next audio block does not return the
    // plug-in's own change to it.
    if (index < numSentValues)
        sentValues[(size_t) index].store (value, std::memory_order_relaxed);

    auto* param = params.getUnchecked (index);

    if (! juce::exactlyEqual (param->getNormalisedValue(), value))
        param->setNormalisedValue (value, true, 0.0);
}

// Passes the news on asynchronously to whoever listens to the slot.
void PluginEffect::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&)
{
    sendChangeMessage();
}

void PluginEffect::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &liveParam)
    {
        setLive (! juce::exactlyEqual (liveParam.getPlainValue(), 0.0f));
        return;
    }

    if (source == &enabledParam)
    {
        // A built-in effect's parameters are its own, and so is which of them are active (a filter's Gain, a
        // morph switch): only a hosted plug-in's mirrors follow the power switch.
        const juce::ScopedLock sl (lock);

        if (internalPlugin != nullptr)
            return;

        // Any value other than zero counts as on.
        const bool on = ! juce::exactlyEqual (enabledParam.getNormalisedValue(), 0.0f);

        for (auto* param : params)
            param->setActive (on);

        return;
    }

    const juce::ScopedLock sl (lock);

    if (plugin == nullptr || internalPlugin != nullptr)
        return;

    const auto& pluginParams = plugin->getParameters();
    // A source that is not a MidiParam casts to null, which is not in the list, so the index is -1
    // and the method returns.
    const auto index = params.indexOf (dynamic_cast<MidiParam*> (source));

    if (index < 0 || index >= pluginParams.size())
        return;

    const auto value = params.getUnchecked (index)->getNormalisedValue();

    // A change that came from the plug-in is already equal here and goes no further; only one made
    // on the slot's side is passed on.
    if (! juce::exactlyEqual (pluginParams.getUnchecked (index)->getValue(), value))
    {
        // Noted as sent, so that passChangedValuesToPlugin does not repeat it.
        if (index < numSentValues)
            sentValues[(size_t) index].store (value, std::memory_order_relaxed);

        pluginParams.getUnchecked (index)->setValue (value);
    }
}

} // namespace tarnwick
