/*
 * Common base of the built-in processors: it sets up the shared parameters, registers them with
 * the plug-in framework and ties the processor to its worker threads, effects host and web client.
 * Most events arrive in changeListenerCallback, which hands state loads and preset saves to the
 * load/save thread and service replies to their handler. Gestures take another path, through
 * applyGesture, to automation recording and the live gate. A subclass fills its parameter list
 * before registerParameters, which also starts the settings load of a top-level processor, and
 * calls stopWorkers first in its destructor.
 */
#include "core/processor/InternalPlugin.h"

#include "core/hosting/EffectsHost.h"
#include "core/presets/PresetFiles.h"
#include "core/processor/InternalPluginWorkers.h"
#include "core/service/API_Adaptor.h"
#include "core/shared/MySharedData.h"
#include "core/shared/Theme.h"
#include "core/shared/UserData.h"

namespace tarnwick
{

namespace
{
/** Set by the first registration in the process that got as far as asking for the account's details. */
std::atomic<bool> userInfoRequested { false };

constexpr int numberOfTopLevelSlots = 4;
constexpr int numberOfNamedSlots = 4;
constexpr int maximumParameterNameLength = 10;
} // namespace

InternalPlugin::InternalPlugin (const BusesProperties& buses)
    : juce::AudioPluginInstance (buses),
      recordLength ("none", { 0.0f, 1.0f }),
      recordSync ("none", { 0.0f, 1.0f }),
      enabledParam ("intPlugEnabled", { 0.0f, 1.0f }),
      gainParam ("Gain", { 0.0f, 1.0f }),
      mixParam ("Mix", { 0.0f, 1.0f }),
      liveParam ("live", { 0.0f, 1.0f }),
      modsLock (modulators.getLock()),
      webClient (std::make_unique<API_Adaptor>()),
      sharedData (getSharedData())
{
    MySharedData::ensureStyleSheet();
    inputNode.setName ("Plugin");
    outputNode.setName ("Plugin");

    configureBaseParameters();

    loadSave = std::make_unique<PlugLoadSave> (*this);
    presetSearcher = std::make_unique<PresetSearcher> (*this);

    webClient->addChangeListener (this);
    stateChanged.addChangeListener (this);
    savePresetRequested.addChangeListener (this);

    {
        // The lock is held across both calls, so no thread that takes it sees the new modulator
        // before matchModStates has run.
        const juce::ScopedLock sl (modsLock);
        modulators.add (new AutoMod());
        matchModStates();
    }

    webClient->setUserData (sharedData->getUserData());
    // Comes after the workers, listeners and first modulator exist, since the shared data holds a
    // pointer to this processor from here on.
    sharedData->addPluginInstance (this);

    // Made now, on the thread that makes the processor: weak references taken later on other threads, as a
    // parent's apply takes one, then share it rather than race to make it.
    getWeakReference();
}

void InternalPlugin::configureBaseParameters()
{
    // Gain is set to 1 while its range is still 0..1, so that it keeps that plain value when widened.
    gainParam.setPlainValue (1.0f);
    gainParam.setRange (-20.0f, 20.0f);
    gainParam.setUnits ("dB");

    mixParam.setRange (0.0f, 100.0f);
    mixParam.setUnits ("%");
    mixParam.setDefaultValue (1.0f, true);
    mixParam.setPlainValue (100.0f);

    liveParam.setDisplayName ("Live");
    liveParam.buttonMode = 1;
    liveParam.setIntegerValues (true);
    liveParam.setIcon ((int) theme::liveParamIcon);
    liveParam.setColour (theme::getThemeColour (theme::liveParamColour));
    liveParam.setPlainValue (0.0f);
    liveParam.addChangeListener (this);

    enabledParam.setDisplayName ("Enabled");
    enabledParam.buttonMode = 1;
    enabledParam.setIntegerValues (true);
    enabledParam.saveMode = 1;
    enabledParam.setIcon ((int) theme::enabledParamIcon);
    enabledParam.setSecondIcon ((int) theme::enabledParamIcon);
    enabledParam.setColour (theme::getThemeColour (theme::enabledParamColour));
    enabledParam.setDefaultValue (1.0f, true);
    enabledParam.setPlainValue (1.0f);
    enabledParam.addChangeListener (this);

    // Record lengths of a quarter bar to four bars, with one bar at the middle of the travel. The skew goes
    // with the beat range itself, which is the one the control shows once beat quantisation is on.
    const float oneBarAtCentre = std::log (0.5f) / std::log (0.2f);
    // One bar lies (1 - 0.25) / (4 - 0.25) = 0.2 of the way along the beat range. The skew is
    // about 0.43, and 0.2 raised to it gives 0.5, the middle of the travel.
    recordLength.setModeRange (1, { 0.25f, 4.0f, 0.0f, oneBarAtCentre }, 0, 1);
    recordLength.setUnits ("meas");
    recordLength.setBeatQuantisation (3);
    recordLength.setChoices ({ "1/4", "1/2", "1", "2", "4" }, true);
    recordLength.textPrefix = "1/";
    recordLength.setPlainValue (1.0f);
    recordLength.addChangeListener (this);

    recordSync.setIntegerValues (true);
    recordSync.setIcon ((int) theme::recordSyncParamIcon);
    recordSync.setColour (theme::getThemeColour (theme::recordSyncParamColour));
    recordSync.setPlainValue (0.0f);
    recordSync.addChangeListener (this);
}

InternalPlugin::~InternalPlugin()
{
    // Panels that opened after the workers stopped.
    if (juce::MessageManager::existsAndIsCurrentThread())
        deleteSettingsWindowsOf (*this);

    // Leaves the shared list before anything is taken down.
    sharedData->removePluginInstance (this);
    closeModulationMixersFor (*this);

    if (topLevel)
        closeAllPluginWindows();

    // Does the stopping for a subclass that has not done so; after an earlier call it only closes
    // panels.
    stopWorkers();

    if (effectsHost != nullptr)
        effectsHost->removeChangeListener (this);

    // Turns weak references held elsewhere to null while the members still exist, so that a later
    // look finds nothing instead of a half-destroyed processor.
    masterReference.clear();
    liveParam.removeChangeListener (this);
    enabledParam.removeChangeListener (this);
    webClient->stopThread (10000);

    // Saved after the load/save worker has been stopped, so that a load does not change the
    // settings while they are written.
    if (topLevel)
        saveSettings();

    clearParams();
}

void InternalPlugin::stopWorkers()
{
    // Every subclass stops its workers first when it goes, and a slot before it unloads its effect: the panels
    // that work on the processor go then, while all of it is still there for them to let go of.
    if (juce::MessageManager::existsAndIsCurrentThread())
        deleteSettingsWindowsOf (*this);

    // The flag is tested after the panels are closed, so a repeated call still removes panels
    // opened since the first one.
    if (workersStopped)
        return;

    workersStopped = true;
    defaultPresetCheck.cancel();
    modulatorsChangedLater.cancel();
    presetSearcher->stopThread (3000);

    // Stopped before the load/save thread, because its jobs load presets through that thread and
    // could otherwise start it again. The pointer stays null until the scanner is first used.
    if (contentRescanner != nullptr)
        contentRescanner->stopJob();

    loadSave->stopThread (3000);

    // The nested processors are members of the subclasses, which go next.
    const juce::ScopedLock sl (nestedAppliesLock);
    nestedApplies.clear();
}

void InternalPlugin::setTopLevel (bool shouldBeTopLevel)
{
    topLevel = shouldBeTopLevel;

    // Clearing the flag leaves an effects host that was already made in place.
    if (! topLevel)
        return;

    sharedData->addPluginInstance (this);

    if (effectsHost == nullptr)
    {
        effectsHost = std::make_unique<EffectsHost>();
        effectsHost->setName ("FXHost");
        effectsHost->displayName = "Effects Host";

        // Counts the slots already there, so the host is topped up to four rather than given four
        // more.
        while (effectsHost->getNumSlots() < numberOfTopLevelSlots)
            effectsHost->addSlot();
    }

    // The settings are loaded once the parameter list is complete: see registerParameters.
}

void InternalPlugin::registerParameters()
{
    // Carries on after the parameters of the last call, so a subclass may add more and call again.
    // Starting from 0 would hand the same pointer to a second owner.
    for (int i = registeredParameters; i < getNumParams(); ++i)
    {
        if (auto* param = getParam (i))
        {
            // Ownership passes to the framework's processor base here; the parameter list keeps
            // using the same pointer.
            addHostedParameter (std::unique_ptr<juce::HostedAudioProcessorParameter> (param));
            param->addListener (this);
        }
    }

    registeredParameters = getNumParams();

    if (topLevel)
        startSettingsLoad();

    // exchange reads and sets the flag in one step, so of several processors registering at once
    // only one goes on.
    if (! userInfoRequested.exchange (true))
    {
        const auto email = sharedData->getUserEmail();

        if (email.isNotEmpty() && email != loggedOutEmail)
            refreshUserInfo (false);
    }
}

void InternalPlugin::refreshUserInfo (bool synchronous)
{
    const auto email = sharedData->getUserEmail();

    // A userId shows that the account's details are already there, so no second request is made.
    if (email.isEmpty() || email == loggedOutEmail || sharedData->getUserData().hasProperty ("userId"))
        return;

    if (synchronous)
    {
        // Blocks the calling thread until the reply is in and merges it here. The other branch
        // returns at once, and its reply comes back through changeListenerCallback as a message
        // from webClient.
        auto reply = webClient->getUserInfoByEmail (email, true);

        if (reply.isValid())
            sharedData->mergeUserData (reply);
    }
    else
    {
        webClient->getUserInfoByEmail (email, false);
    }
}

EffectsHost* InternalPlugin::getEffectsHost()
{
    if (effectsHost == nullptr && topLevel)
        effectsHost = std::make_unique<EffectsHost>();

    return effectsHost.get();
}

bool InternalPlugin::addEffectToHost (std::unique_ptr<juce::PluginDescription> description)
{
    if (auto* host = getEffectsHost())
    {
        // The description moves to the host only if there is one; otherwise it is destroyed on
        // return, and false tells the caller that nothing was added.
        host->addEffect (std::move (description));
        return true;
    }

    return false;
}

bool InternalPlugin::isLoading() const
{
    // The same thread also saves presets, so a running thread alone does not mean loading. The
    // mode is read once, so that both comparisons judge the same value.
    const int mode = loadSave->mode.load();
    const bool running =
        loadSave->isThreadRunning() && (mode == PlugLoadSave::loadSettingsMode || mode == PlugLoadSave::applyStateMode);

    return running || (effectsHost != nullptr && effectsHost->isLoading());
}

bool InternalPlugin::isSaving() const
{
    return loadSave->isThreadRunning() && loadSave->mode.load() == PlugLoadSave::saveUserPresetMode;
}

void InternalPlugin::setLiveMode (bool live)
{
    enabledParam.setColour (live ? liveParam.getColour() : theme::getThemeColour (theme::enabledParamColour));
    // When the switch itself caused the call it already has this value; a direct call brings it
    // into line here.
    liveParam.setNormalisedValue (live ? 1.0f : 0.0f, false, 0.0);
    enabledParam.buttonMode = live ? 2 : 1;
    enabledParam.setRange (0.0f, 1.0f);
    enabledParam.setCurrentRange (0.0f, 1.0f);
    enabledParam.setIntegerValues (true);
}

void InternalPlugin::setAutomationRecording (bool on)
{
    automationRecording = on;

    // Switching on needs nothing more: applyGesture reads the flag when the next gesture starts.
    // Switching off lets go of the target of every sequencer that still has one.
    if (on)
        return;

    const juce::ScopedLock sl (modsLock);

    for (auto* modulator : modulators)
        if (modulator->modType == AutoMod::sequencerType && modulator->hasRecordTarget())
            modulator->setRecordTarget (nullptr);
}

juce::Component* InternalPlugin::createSettingsUI()
{
    sharedData->showDebugControl = true;
    return nullptr;
}

// Empty defaults, so a processor that overrides none of these simply does nothing at that point.
void InternalPlugin::onPresetFileReady (juce::String) {}
void InternalPlugin::loadCustomSettings (juce::ValueTree) {}
void InternalPlugin::handleApiResponse (const APIResponse&) {}
void InternalPlugin::handleDownloadResponse (const APIResponse&) {}
void InternalPlugin::loadCustomState (juce::ValueTree) {}
void InternalPlugin::saveCustomState (juce::ValueTree) {}
void InternalPlugin::loadSession (juce::ValueTree) {}
void InternalPlugin::loadCustomHostValues (juce::ValueTree) {}
void InternalPlugin::saveSession (juce::ValueTree) {}

//==================================================================================================

juce::AudioProcessorEditor* InternalPlugin::createEditor()
{
    return createPluginEditor (*this, createUI());
}

Screen* InternalPlugin::showModulationEditor (MidiParam* target, int modulatorIndex)
{
    // indexOf gives -1 for a parameter that is not in the list, and jmax turns that into 0, so a
    // null or unknown target opens the editor on the first parameter.
    const int index = target != nullptr ? juce::jmax (0, getParams().indexOf (target)) : 0;
    return showModulationEditorFor (*this, index, modulatorIndex);
}

void InternalPlugin::setPlayHead (juce::AudioPlayHead* newPlayHead)
{
    // A null play head is ignored and the one set before stays in use.
    if (newPlayHead != nullptr && newPlayHead != getPlayHead())
        juce::AudioPluginInstance::setPlayHead (newPlayHead);
}

bool InternalPlugin::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();

    // Only mono and stereo outputs are accepted.
    if (out.isDisabled() || out.size() > 2)
        return false;

    // An instrument has no input bus at all; a processor with one takes what it gives out.
    return layouts.inputBuses.isEmpty() || layouts.getMainInputChannelSet() == out;
}

const juce::String InternalPlugin::getParameterName (int index)
{
    auto* param = getParam (index);

    if (param == nullptr)
        return {};

    const auto shortName = [] (MidiParam& p)
    { return p.getName (maximumParameterNameLength).substring (0, maximumParameterNameLength); };

    // The list holds the slots' parameters as proxies sharing their values, so a parameter belongs to a slot's
    // plug-in when it shares its value with one of that slot's parameters. It is then named as the plug-in's own.
    if (effectsHost != nullptr && param->getValueObject() != nullptr)
    {
        // Looks through the first four slots and stops at the first parameter that shares the
        // value.
        for (int s = 0; s < numberOfNamedSlots; ++s)
        {
            auto slot = effectsHost->getSlot (s);
            auto* plugin = effectsHost->getPluginInstance (s);
            auto* effect = effectsHost->getEffect (s);

            // A slot without a loaded effect has nothing to compare, so it is passed over.
            if (slot == nullptr || plugin == nullptr || effect == nullptr)
                continue;

            for (int p = 0; p < slot->getNumParams(); ++p)
            {
                auto* own = slot->getParam (p);

                if (own == nullptr || own->getValueObject() != param->getValueObject())
                    continue;

                // The effect's parameter at the same index is preferred, with the slot's own as
                // fallback. The ten-character limit covers only the parameter's name, so the
                // prefix with the plug-in's name makes the result longer.
                auto* named = effect->getParam (p) != nullptr ? effect->getParam (p) : own;
                return "(" + plugin->getName() + ") " + shortName (*named);
            }
        }
    }

    return shortName (*param);
}

const juce::String InternalPlugin::getInputChannelName (int channelIndex) const
{
    return juce::String (channelIndex + 1);
}

const juce::String InternalPlugin::getOutputChannelName (int channelIndex) const
{
    return juce::String (channelIndex + 1);
}

void InternalPlugin::fillInPluginDescription (juce::PluginDescription& description) const
{
    description.name = getName();
    description.descriptiveName = getName();
    // A built-in processor has no file, so its name serves as the identifier and the modification
    // time below stays at zero.
    description.fileOrIdentifier = getName();
    description.pluginFormatName = "custom";
    description.category = "Native";
    description.manufacturerName = "Bellmoor Software";
    description.version = "9.0.9";
    description.uniqueId = typeId;
    description.deprecatedUid = typeId;
    description.lastFileModTime = juce::Time();
    description.numInputChannels = getTotalNumInputChannels();
    description.numOutputChannels = getTotalNumOutputChannels();
    description.isInstrument = getTotalNumInputChannels() == 0 || wrapperType == wrapperType_Standalone;
}

//==================================================================================================

void InternalPlugin::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &stateChanged)
    {
        const auto posted = postedStates.load(); // read first: a state posted after the copy waits its turn
        juce::ValueTree received;
        bool valuesTaken = false;

        {
            // The copy and the flag are taken under one lock, so that they belong to the same
            // received state.
            const juce::ScopedLock sl (stateLock);
            received = state.createCopy();
            valuesTaken = receivedHostValuesTaken;
        }

        startLoadSave (PlugLoadSave::applyStateMode, received, valuesTaken);
        // Records the count read before the copy. If it was 3 and a fourth state arrives
        // meanwhile, 3 is stored and the fourth still shows as not yet started.
        startedStates = posted;
    }
    else if (source == &savePresetRequested)
        startLoadSave (PlugLoadSave::saveUserPresetMode, copyReceivedState());
    else if (source == webClient.get())
        handleApiResponses();
    else if (source == &liveParam)
        setLiveMode (! juce::exactlyEqual (liveParam.getPlainValue(), 0.0f));
    else if (effectsHost != nullptr && source == effectsHost.get())
    {
        if (auto* hostPlayHead = getPlayHead())
            effectsHost->setPlayHead (hostPlayHead);
    }

    // Passed on whatever the source was, so listeners of the processor hear of every change
    // handled here.
    sendChangeMessage();
}

void InternalPlugin::parameterValueChanged (int, float) {}

void InternalPlugin::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    // On the message thread a gesture takes effect at once. From other threads it goes through the
    // fifo, so that the caller neither waits for a lock nor does the work of recording.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        applyGesture (parameterIndex, gestureIsStarting);
        return;
    }

    // A full list drops the gesture rather than wait: a recording then misses that one start.
    if (const auto write = waitingGesturesFifo.write (1); write.blockSize1 > 0)
        waitingGestures[(size_t) write.startIndex1] = parameterIndex * 2 + (gestureIsStarting ? 1 : 0);

    gesturesLater.request();
}

void InternalPlugin::takeWaitingGestures()
{
    // Runs until the fifo is empty, because several gestures may be waiting by the time this is
    // called.
    for (;;)
    {
        const auto read = waitingGesturesFifo.read (1);

        if (read.blockSize1 == 0)
            return;

        // Each entry holds the parameter index doubled, plus 1 for a start. The start of parameter
        // 7 is stored as 15, and 15 / 2 = 7 with remainder 1 brings both parts back; its end is
        // stored as 14.
        const auto entry = waitingGestures[(size_t) read.startIndex1];
        applyGesture (entry / 2, entry % 2 == 1);
    }
}

void InternalPlugin::applyGesture (int parameterIndex, bool gestureIsStarting)
{
    {
        // Held only while the list changes and released before the recording and gate steps below.
        // A repeated start is listed once, so a single end clears it.
        const juce::ScopedLock sl (gestureLock);

        if (gestureIsStarting)
            gestureParams.addIfNotAlreadyThere (parameterIndex);
        else
            gestureParams.removeAllInstancesOf (parameterIndex);
    }

    // Only a start arms the recording; the end of a gesture leaves the sequencer's target set
    // until setAutomationRecording turns recording off.
    if (gestureIsStarting && automationRecording)
        recordGesture (parameterIndex);

    updateLiveGate();
}

void InternalPlugin::recordGesture (int parameterIndex)
{
    auto* param = getParam (parameterIndex);

    // Meta parameters, which may change other parameters, are not recorded.
    if (param == nullptr || param->isMetaParameter())
        return;

    if (auto sequencer = findOrAddModulator (AutoMod::sequencerType, param))
    {
        if (auto* length = sequencer->getLengthParameter())
            length->setPlainValue (recordLength.getPlainValue());

        // The length and sync chosen for recording are copied before the target is set, so the
        // sequencer has both when it receives the parameter.
        sequencer->sync.setPlainValue (recordSync.getPlainValue());
        sequencer->setRecordTarget (param);

        const int index = indexOfModulator (sequencer);

        // Sets this modulator's depth on the parameter to 1, so that what is recorded acts on it.
        // An index below 0 means the modulator is not in the list, and no depth is set.
        if (index >= 0)
            param->getValueObject()->setModScalar (index, 1.0f);
    }
}

void InternalPlugin::updateLiveGate()
{
    // With the live switch off, gestures leave the enabled state alone.
    if (! juce::exactlyEqual (liveParam.getPlainValue(), 1.0f))
        return;

    bool anyGesture = false;
    {
        const juce::ScopedLock sl (gestureLock);
        anyGesture = ! gestureParams.isEmpty();
    }

    // Acts only when the enabled state differs from whether a control is held. With two controls
    // held, releasing one leaves the list filled and nothing changes; releasing the second
    // switches the processor off.
    if (! juce::exactlyEqual (enabledParam.getPlainValue(), 0.0f) != anyGesture)
    {
        // The change is bracketed as a gesture of its own, which is how a host expects automation
        // of a parameter to be marked.
        enabledParam.beginGesture();
        enabledParam.setNormalisedValue (anyGesture ? 1.0f : 0.0f, true, 0.0);
        enabledParam.endGesture();
    }
}

} // namespace tarnwick
