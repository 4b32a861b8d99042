#include "core/parameters/MidiParam.h"

#include "core/parameters/DeferredCall.h"

#include "dsp/StoredValue.h"

#include "core/shared/MySharedData.h"

#include <cmath>
#include <mutex>

namespace tarnwick
{

namespace
{
constexpr int gestureEndPollMs = 10;   // how often a gesture ended through the message thread is checked
constexpr int gestureEndQuietMs = 100; // the host hears the end once the value has rested this long
constexpr float perNoteDeadZone = 1.0e-4f;
constexpr double perNoteRampSeconds = 0.05;
constexpr int minStoredDepths = 8;
constexpr juce::uint32 retiredValueObjectGraceMs = 2000; // far longer than any audio block

namespace key
{
const juce::Identifier units ("units"), beatMode ("QIndex"), scaleMask ("pitch_QIndex"), value ("value"),
    automator ("Automator"), depths ("mod_scalars"), inverted ("inverted");

struct RangeKeys
{
    juce::Identifier min, max;
};

// Unquantised, beat, pitch: the order in which ranges are saved.
const RangeKeys rangeKeys[] = { { "UnQ_Prop_CurrentRange_min", "UnQ_Prop_CurrentRange_max" },
                                { "Beat_Prop_CurrentRange_min", "Beat_Prop_CurrentRange_max" },
                                { "Pitch_Prop_CurrentRange_min", "Pitch_Prop_CurrentRange_max" } };
const int rangeModes[] = { ParameterValueObject::unquantisedMode, ParameterValueObject::beatQuantisedMode,
                           ParameterValueObject::pitchQuantisedMode };
} // namespace key

double perNoteSampleRate()
{
    const auto rate = getSharedData()->deviceSetup.sampleRate.load();
    return rate > 0.0 ? rate : 44100.0;
}

/** Value objects that a parameter let go of while the audio thread may still be reading them. Each is kept
    for a grace time and released later, on whichever non-audio thread relinks next. */
class RetiredValueObjects
{
public:
    static RetiredValueObjects& get()
    {
        static RetiredValueObjects instance;
        return instance;
    }

    void retire (ParameterValueObject::Ptr valueObject)
    {
        juce::ReferenceCountedArray<ParameterValueObject> expired;

        {
            const juce::ScopedLock sl (lock);
            const auto now = juce::Time::getMillisecondCounter();
            entries.push_back ({ std::move (valueObject), now });
            takeExpired (now, expired);
        }
        // expired releases its objects here, outside the lock
    }

    void releaseAll()
    {
        std::vector<Entry> all;

        {
            const juce::ScopedLock sl (lock);
            all.swap (entries);
        }
    }

    static inline std::atomic<int> liveParameters { 0 };

private:
    struct Entry
    {
        ParameterValueObject::Ptr valueObject;
        juce::uint32 retiredAt;
    };

    void takeExpired (juce::uint32 now, juce::ReferenceCountedArray<ParameterValueObject>& expired)
    {
        const auto isExpired = [now] (const Entry& e) { return now - e.retiredAt >= retiredValueObjectGraceMs; };

        for (auto& e : entries)
            if (isExpired (e))
                expired.add (e.valueObject);

        entries.erase (std::remove_if (entries.begin(), entries.end(), isExpired), entries.end());
    }

    juce::CriticalSection lock;
    std::vector<Entry> entries;
};

/** Drops magnitudes below the resolution of numbers near 0.1, so float residues never reach the host. */
float dropResidue (float normalised)
{
    const float shifted = normalised + 0.1f;
    return shifted - 0.1f;
}

bool isExactly (const juce::NormalisableRange<float>& range, float start, float end)
{
    return juce::exactlyEqual (range.start, start) && juce::exactlyEqual (range.end, end);
}

// The host's conversions, through a range that the caller holds.
float fromNormalised (const juce::NormalisableRange<float>& range, float normalised)
{
    return range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised)));
}

float toNormalised (const juce::NormalisableRange<float>& range, float plain)
{
    return range.convertTo0to1 (range.snapToLegalValue (plain));
}

constexpr int waitingChangesIntervalMs = 10;
thread_local int audioCallbackDepth = 0;
// Whether the thread has run an audio callback. A VST 3 host hands parameter values over on its audio thread
// just before each callback, outside it, where no message may be posted either.
thread_local bool runsAudioCallbacks = false;

/** Whether a message posted now could take the heap or a lock on an audio thread. */
bool mustNotPost()
{
    return audioCallbackDepth > 0 || (runsAudioCallbacks && ! juce::MessageManager::existsAndIsCurrentThread());
}

/** Held while the message thread delivers waiting change messages and while a parameter is destroyed, so
    that no parameter goes while its message is being sent. */
std::mutex& waitingChangesLock()
{
    static std::mutex lock;
    return lock;
}

/** Delivers the change messages that other threads left waiting, every few milliseconds, for as long as the
    message thread runs. JUCE deletes it when it shuts down. */
class WaitingChangesTimer final : private juce::Timer, public juce::DeletedAtShutdown
{
public:
    WaitingChangesTimer() { startTimer (waitingChangesIntervalMs); }
    ~WaitingChangesTimer() override
    {
        stopTimer();
        clearSingletonInstance();
    }

    JUCE_DECLARE_SINGLETON_INLINE (WaitingChangesTimer, true)

private:
    void timerCallback() override { MidiParam::deliverWaitingChanges(); }
};
} // namespace

//==============================================================================
MidiParam::MidiParam (const juce::String& paramName, juce::NormalisableRange<float> range)
    : juce::RangedAudioParameter (juce::ParameterID { paramName, versionHint }, paramName)
{
    ++RetiredValueObjects::liveParameters;
    const juce::WeakReference<MidiParam> prepared (this); // made here, so the audio thread never makes it
    startDeliveringWaitingChanges();

    setIdentifier (paramName);

    ParameterValueObject::Ptr own (new ParameterValueObject());
    own->setModeRange (ParameterValueObject::unquantisedMode, range, 0, ParameterValueObject::noScaleMask);
    attach (own.get());
}

MidiParam::MidiParam (const juce::String& paramName, MidiParam* linkedTo)
    : juce::RangedAudioParameter (juce::ParameterID { paramName, versionHint }, paramName)
{
    ++RetiredValueObjects::liveParameters;
    const juce::WeakReference<MidiParam> prepared (this);
    startDeliveringWaitingChanges();

    if (paramName.isNotEmpty())
        setIdentifier (paramName);
    else if (linkedTo != nullptr && linkedTo->getIdentifier().toString().isNotEmpty())
        setIdentifier (linkedTo->getIdentifier().toString());
    else
        setIdentifier ("invalid");

    if (linkedTo != nullptr && linkedTo->getValueObject() != nullptr)
    {
        textPrefix = linkedTo->textPrefix;
        saveMode = linkedTo->saveMode.load();
        setDisplayName (linkedTo->getName (0));
        attach (linkedTo->getValueObject());
    }
    else
    {
        attach (new ParameterValueObject());
    }

    announceChange();
}

MidiParam::MidiParam (MidiParam* source)
    : MidiParam (source != nullptr && source->getIdentifier().toString().isNotEmpty()
                     ? source->getIdentifier().toString()
                     : juce::String ("invalid"),
                 source)
{}

MidiParam::~MidiParam()
{
    // Detached first: a parameter linked to the same value may be changed on another thread, and its call-out
    // would put this one back among the waiting changes after it had been taken out. Once detached, no
    // call-out reaches it.
    detach();
    takeOutOfWaitingChanges();
    masterReference.clear();
    stopTimer();
    liveValueObject = nullptr;
    valueObject = nullptr;

    if (--RetiredValueObjects::liveParameters == 0)
        RetiredValueObjects::get().releaseAll();
}

//==============================================================================
void MidiParam::attach (ParameterValueObject* vo)
{
    valueObject = vo;
    liveValueObject = vo;

    if (vo != nullptr)
    {
        vo->addListener (this);
        vo->gestureValue.addListener (this);
        vo->activeValue.addListener (this);
    }
}

void MidiParam::detach()
{
    if (auto* vo = valueObject.get())
    {
        vo->removeListener (this);
        vo->gestureValue.removeListener (this);
        vo->activeValue.removeListener (this);
    }
}

void MidiParam::setValueObject (ParameterValueObject* newValueObject)
{
    if (newValueObject != valueObject.get())
    {
        ParameterValueObject::Ptr old (valueObject);
        detach();

        // The audio thread switches from the old object to the new one without seeing a null in between, and
        // the old one outlives any block that may still be reading it.
        attach (newValueObject);

        if (old != nullptr)
            RetiredValueObjects::get().retire (std::move (old));
    }

    announceChange();
}

void MidiParam::linkTo (MidiParam* source, bool takeName)
{
    if (source != nullptr)
    {
        textPrefix = source->textPrefix;
        saveMode = source->saveMode.load();

        if (takeName)
            setDisplayName (source->getName (0));

        setValueObject (source->getValueObject());
    }
    else
    {
        setValueObject (new ParameterValueObject());
        setDisplayName ({});
    }

    announceChange();
}

//==============================================================================
float MidiParam::getValue() const
{
    if (auto* vo = getValueObject())
        return isInverted() ? 1.0f - vo->getHostValue() : vo->getHostValue();

    return 0.0f;
}

void MidiParam::setValue (float newValue)
{
    if (juce::exactlyEqual (newValue, getValue()))
        return;

    // A VST 3 host hands what the editor side told it back to the processor in its next block. When the value
    // has moved on since (a state applied on the load thread, or a host write to a parameter that shares the
    // value) and the new value is still on its way to the host, that is no change of the host's: taking it
    // would undo ours.
    if (isRegistered() && changeNotYetTold
        && (juce::exactlyEqual (newValue, valueToldHost.load())
            || juce::exactlyEqual (newValue, valueBeforeSharedWrite.load())))
        return;

    auto* vo = getValueObject();
    const auto hostValueBefore = vo != nullptr ? vo->getHostValue() : 0.0f;

    setNormalisedValue (newValue, false, 0.0);

    // The host knows what it set. The host parameters that share the value hear of it from the message thread,
    // each with the value it has when the message goes: a value read here could reach the host after a newer
    // one that it sets through the other, and undo it.
    valueHostHeard = getValue();
    valueBeforeSharedWrite = -1.0f;

    if (vo != nullptr)
        vo->notifyHostValueSet (this, hostValueBefore);
}

void MidiParam::hostValueSet (ParameterValueObject& changed, const ParameterValueObject::Listener* setter,
                              float hostValueBefore)
{
    if (setter == this || &changed != getValueObject() || juce::exactlyEqual (getValue(), valueHostHeard.load()))
        return;

    // Marked as a change not yet told, so that until the host has heard the new value it sends back what it held
    // before as an echo, which is not taken: the value it was told last, or the one it read before this write
    // (a host refreshes its view of every parameter after a save, and sends that view back with the next block).
    valueBeforeSharedWrite = isInverted() ? 1.0f - hostValueBefore : hostValueBefore;
    notifyHost();
}

float MidiParam::getDefaultValue() const
{
    if (auto* vo = getValueObject())
        return isInverted() ? 1.0f - vo->getDefaultValue() : vo->getDefaultValue();

    return 0.0f;
}

juce::String MidiParam::getName (int) const
{
    return getDisplayName();
}

juce::String MidiParam::getLabel() const
{
    if (auto* vo = getValueObject())
        return vo->getLabel();

    return {};
}

bool MidiParam::isBoolean() const
{
    auto* vo = getValueObject();
    return vo != nullptr && isExactly (vo->getRange(), 0.0f, 1.0f) && vo->integerValues;
}

juce::String MidiParam::getText (float normalisedValue, int) const
{
    return juce::String (convertFrom0to1 (normalisedValue));
}

float MidiParam::getValueForText (const juce::String& text) const
{
    return convertTo0to1 (text.getFloatValue());
}

juce::String MidiParam::getCurrentValueAsText() const
{
    return juce::String (getPlainValue(), 2);
}

const juce::NormalisableRange<float>& MidiParam::getNormalisableRange() const
{
    // The host's callers use the reference at once: each thread gets a whole copy of the range as it stands,
    // which a change on another thread cannot touch. Our own code asks getRange for a copy of its own.
    thread_local juce::NormalisableRange<float> range;
    range = getRange();
    return range;
}

int MidiParam::getMidiValue()
{
    return (int) (getValue() * 127.0f);
}

//==============================================================================
float MidiParam::getPlainValue() const noexcept
{
    auto* vo = getValueObject();
    return vo != nullptr ? vo->getPlainValue() : 0.0f;
}

float MidiParam::getNormalisedValue() const noexcept
{
    auto* vo = getValueObject();

    if (vo == nullptr)
        return 0.0f;

    // Read through the pinned range rather than a copy of it: strips ask for their pan every block.
    const auto pinned = vo->readSettings();
    return toNormalised (vo->activeIn (*pinned).fullRange, vo->getPlainValue());
}

float MidiParam::getModulationOffset() const noexcept
{
    auto* vo = getValueObject();
    return vo != nullptr ? vo->getModulationOffset() : 0.0f;
}

juce::String MidiParam::getUnits() const
{
    return getLabel();
}

juce::NormalisableRange<float> MidiParam::getRange() const
{
    auto* vo = getValueObject();
    return vo != nullptr ? vo->getRange() : juce::NormalisableRange<float>();
}

juce::NormalisableRange<float> MidiParam::getCurrentRange() const
{
    auto* vo = getValueObject();
    return vo != nullptr ? vo->getCurrentRange() : juce::NormalisableRange<float>();
}

bool MidiParam::isQuantised() const
{
    auto* vo = getValueObject();
    return vo != nullptr && vo->isQuantised();
}

bool MidiParam::isModulated() const
{
    auto* vo = getValueObject();
    return vo != nullptr && ! juce::exactlyEqual (vo->getModScalarSum(), 0.0f);
}

bool MidiParam::isActive() const
{
    auto* vo = getValueObject();
    return vo != nullptr && (vo->activeNow || vo->gestureNow);
}

bool MidiParam::isGestureInProgress() const
{
    auto* vo = getValueObject();
    return vo != nullptr && vo->gestureNow;
}

float MidiParam::applySkew (float proportion) const
{
    proportion = juce::jlimit (0.0f, 1.0f, proportion);
    const auto skew = getRange().skew;

    if (! juce::exactlyEqual (skew, 1.0f) && ! juce::exactlyEqual (proportion, 0.0f))
        proportion = std::pow (proportion, skew);

    return std::isnan (proportion) ? 0.0f : proportion;
}

//==============================================================================
float MidiParam::getDefaultNormalisedValue() const
{
    auto* vo = getValueObject();

    if (vo == nullptr)
        return 0.0f;

    const float proportion = juce::jlimit (0.0f, 1.0f, vo->getDefaultValue());
    return vo->isDefaultSkewed() ? proportion : applySkew (proportion);
}

float MidiParam::settle (float plain, const ParameterValueObject& vo, const ParameterValueObject::ModeSettings& mode)
{
    plain = mode.currentRange.snapToLegalValue (plain);
    plain = vo.quantise (plain);
    return mode.fullRange.snapToLegalValue (plain);
}

float MidiParam::heardPlainValue (const ParameterValueObject& vo, float hostValue) const
{
    // One version of the ranges for the whole pipeline, however a load changes them meanwhile.
    const auto pinned = vo.readSettings();
    const auto& mode = vo.activeIn (*pinned);
    const auto offsets = vo.getModulationOffset() + getParamModOffset();
    auto y = settle (fromNormalised (mode.fullRange, hostValue + offsets), vo, mode);

    if (vo.integerValues)
        y = ParameterValueObject::wholePart (y);

    return y;
}

void MidiParam::setNormalisedValue (float value, bool notify, double time)
{
    if (getValueObject() == nullptr)
        return;

    lastSetTime = (int) juce::Time::getMillisecondCounter();
    lastRequestedValue = value;
    applyNormalisedValue (value, notify, time);
}

void MidiParam::applyNormalisedValue (float value, bool notify, double time)
{
    auto* vo = getValueObject();

    if (vo == nullptr)
        return;

    if (isInverted())
        value = 1.0f - value;

    auto h = 0.0f;

    {
        const auto pinned = vo->readSettings();
        const auto& mode = vo->activeIn (*pinned);
        h = toNormalised (mode.fullRange, settle (fromNormalised (mode.fullRange, value), *vo, mode));
    }

    const bool changed = ! juce::exactlyEqual (h, vo->getHostValue());

    // Marked before the write, so that the host's echo of an older value, arriving meanwhile, is known as one.
    if (notify && changed)
        changeNotYetTold = true;

    h = dropResidue (h);
    vo->setHostValue (h);
    const auto y = heardPlainValue (*vo, h);
    vo->setPlainValue (y, notify);

    if (vo->recordAutomation)
        vo->recordAutomationPoint (y, time);

    if (notify)
    {
        if (changed)
            notifyHost();

        announceChange();
    }
}

MidiParam::AudioCallbackScope::AudioCallbackScope() noexcept
{
    ++audioCallbackDepth;
    runsAudioCallbacks = true;
}

MidiParam::AudioCallbackScope::~AudioCallbackScope()
{
    --audioCallbackDepth;
}

void MidiParam::announceChange()
{
    if (audioCallbackDepth == 0 && juce::MessageManager::existsAndIsCurrentThread())
    {
        sendChangeMessage();
        return;
    }

    leaveWaiting();
}

void MidiParam::leaveWaiting()
{
    // Posting a message can take the heap, so audio and other threads push the parameter on the waiting
    // stack instead, once until the message thread has sent it.
    if (changeWaiting.exchange (true))
        return;

    auto* head = waitingHead.load();

    do
        nextWaiting = head;
    while (! waitingHead.compare_exchange_weak (head, this));
}

void MidiParam::deliverWaitingChanges()
{
    DeferredCall::deliverRequested();
    const std::scoped_lock lock (waitingChangesLock());

    for (auto* param = waitingHead.exchange (nullptr); param != nullptr;)
    {
        // The link is read before the flag falls: from then on another thread may push the parameter again.
        auto* next = param->nextWaiting;
        param->changeWaiting = false;
        param->syncSharedValues();
        param->sendChangeMessage();
        param->tellHostIfWaiting();
        param = next;
    }
}

void MidiParam::startDeliveringWaitingChanges()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        WaitingChangesTimer::getInstance();
}

void MidiParam::takeOutOfWaitingChanges()
{
    const std::scoped_lock lock (waitingChangesLock());

    if (! changeWaiting)
        return;

    // Take the whole stack, leave this parameter out and put the others back in front of whatever has been
    // pushed meanwhile; parameters in the stack keep their links until the message thread takes them.
    MidiParam *kept = nullptr, *keptTail = nullptr;

    for (auto* param = waitingHead.exchange (nullptr); param != nullptr;)
    {
        auto* next = param->nextWaiting;

        if (param != this)
        {
            param->nextWaiting = nullptr;
            (keptTail != nullptr ? keptTail->nextWaiting : kept) = param;
            keptTail = param;
        }

        param = next;
    }

    if (kept == nullptr)
        return;

    auto* head = waitingHead.load();

    do
        keptTail->nextWaiting = head;
    while (! waitingHead.compare_exchange_weak (head, kept));
}

void MidiParam::setPlainValue (float plain)
{
    setNormalisedValue (toNormalised (getRange(), plain), true, 0.0);
}

void MidiParam::setModulationOffset (float offset)
{
    // A modulator whose output is not a number leaves the value where its other sources put it.
    if (! std::isfinite (offset))
        offset = 0.0f;

    auto* vo = getValueObject();

    if (vo == nullptr || juce::exactlyEqual (offset, vo->getModulationOffset()))
        return;

    // A modulator moving the value every block is nobody's touch: the end of a gesture still follows 100 ms
    // after the last real change.
    vo->setModulationOffset (offset);
    applyNormalisedValue (getValue(), false, 0.0);
    announceChange();
}

void MidiParam::setCurrentRange (float min, float max)
{
    auto* vo = getValueObject();

    if (vo == nullptr || isExactly (vo->getCurrentRange(), min, max))
        return;

    const auto full = vo->getRange();

    if (isExactly (full, 0.0f, 1.0f) || min < full.start || max > full.end)
        vo->setRange (min, max);

    vo->setCurrentRange (min, max);

    const auto clamped = juce::jlimit (juce::jmin (min, max), juce::jmax (min, max), getPlainValue());
    setNormalisedValue (toNormalised (getRange(), clamped), true, 0.0);
    announceChange();
}

float MidiParam::unmodulatedPlainValue() const
{
    auto* vo = getValueObject();
    const auto pinned = vo->readSettings();
    const auto& mode = vo->activeIn (*pinned);
    return settle (fromNormalised (mode.fullRange, vo->getHostValue()), *vo, mode);
}

void MidiParam::keepPlainValue (float unmodulatedPlain)
{
    // A change of range or skew moves the host value so that the sound stays where it was: otherwise the host
    // value, and so the saved value, would point at another plain value than the one heard.
    auto* vo = getValueObject();
    const float h = dropResidue (toNormalised (vo->getRange(), unmodulatedPlain));
    vo->setHostValue (h);
    vo->setPlainValue (heardPlainValue (*vo, h), false);
}

void MidiParam::setRange (float min, float max)
{
    if (auto* vo = getValueObject())
    {
        const auto plain = unmodulatedPlainValue();
        vo->setRange (min, max);
        keepPlainValue (plain);
    }
}

void MidiParam::setSkewFactor (double skew)
{
    if (auto* vo = getValueObject())
    {
        const auto plain = unmodulatedPlainValue();
        vo->setSkewFactor (skew);
        keepPlainValue (plain);
    }
}

void MidiParam::setSkewForCentre (float centre)
{
    if (auto* vo = getValueObject())
    {
        const auto plain = unmodulatedPlainValue();
        const auto range = vo->getRange();
        vo->setSkew (std::log (0.5f) / std::log ((centre - range.start) / (range.end - range.start)), false);
        keepPlainValue (plain);
    }
}

void MidiParam::setDefaultValue (float value, bool isNormalised)
{
    if (auto* vo = getValueObject())
        vo->setDefaultValue (value, isNormalised);
}

void MidiParam::setBeatQuantisation (int mode)
{
    if (auto* vo = getValueObject())
        vo->setBeatQuantisation (mode);
}

void MidiParam::setPitchQuantisation (int mask)
{
    if (auto* vo = getValueObject())
        vo->setPitchQuantisation (mask);
}

void MidiParam::setBaseKey (int key)
{
    if (auto* vo = getValueObject())
        vo->setBaseKey (key);
}

void MidiParam::setModeRange (int mode, juce::NormalisableRange<float> range, int baseKey, int mask)
{
    if (auto* vo = getValueObject())
        vo->setModeRange (mode, range, baseKey, mask);
}

void MidiParam::setUnits (const juce::String& text)
{
    auto* vo = getValueObject();

    if (vo != nullptr && text != vo->getLabel() && (text != "meas" || vo->getBeatSettings().enabled != 0))
        vo->setUnits (text);
}

void MidiParam::setActive (bool shouldBeActive)
{
    auto* vo = getValueObject();

    if (vo != nullptr && vo->activeNow != shouldBeActive)
    {
        vo->activeNow = shouldBeActive;

        // A juce::Value tells its listeners through a message: only the message thread writes it.
        if (mayWriteValues())
            vo->activeValue = shouldBeActive;

        announceChange();
    }
}

void MidiParam::setChoices (const juce::StringArray& names, bool shouldBeChoice)
{
    choiceNames = names;
    isChoice = shouldBeChoice;
}

void MidiParam::setIntegerValues (bool shouldBeWhole)
{
    if (auto* vo = getValueObject())
        vo->integerValues = shouldBeWhole;
}

void MidiParam::setColour (juce::Colour colour, bool solid)
{
    // Widgets paint with the colour on the message thread: a load thread's colour waits for it.
    if (! mayWriteValues())
    {
        waitingColour = colour.getARGB();
        waitingColourSolid = solid;
        colourWaiting = true;
        announceChange();
        return;
    }

    colourWaiting = false;

    if (auto* vo = getValueObject())
        vo->setColour (colour, solid);
}

bool MidiParam::mayWriteValues()
{
    return audioCallbackDepth == 0 && juce::MessageManager::existsAndIsCurrentThread();
}

void MidiParam::syncSharedValues()
{
    auto* vo = getValueObject();

    if (vo == nullptr)
        return;

    if ((bool) vo->gestureValue.getValue() != vo->gestureNow.load())
        vo->gestureValue = vo->gestureNow.load();

    if ((bool) vo->activeValue.getValue() != vo->activeNow.load())
        vo->activeValue = vo->activeNow.load();

    if (colourWaiting.exchange (false))
        vo->setColour (juce::Colour (waitingColour.load()), waitingColourSolid);
}

juce::Colour MidiParam::getColour() const
{
    auto* vo = getValueObject();
    return vo != nullptr ? vo->getColour() : juce::Colours::white;
}

void MidiParam::setIcon (int iconId)
{
    if (auto* vo = getValueObject())
        vo->setIconId (iconId);
}

void MidiParam::setSecondIcon (int iconId)
{
    if (auto* vo = getValueObject())
        vo->setSecondIconId (iconId);
}

//==============================================================================
void MidiParam::notifyHost()
{
    // A parameter that no processor has registered yet has no host to tell. Its processor may be still under
    // construction while a plug-in's own message thread runs, and the message would reach it half made.
    if (! isRegistered())
        return;

    // One message at a time: the host reads the value when the message arrives, so later changes ride along.
    changeNotYetTold = true;

    if (hostNotificationPending.exchange (true))
        return;

    // On an audio thread the parameter waits with its change message: posting could take the heap.
    if (mustNotPost())
    {
        leaveWaiting();
        return;
    }

    const bool posted = juce::MessageManager::callAsync (
        [weak = juce::WeakReference<MidiParam> (this)]
        {
            if (auto* param = weak.get())
                param->tellHostIfWaiting();
        });

    if (! posted)
    {
        hostNotificationPending = false;
        changeNotYetTold = false;
    }
}

void MidiParam::tellHostIfWaiting()
{
    if (! hostNotificationPending.exchange (false))
        return;

    // Cleared before the value is read: a change after this read notifies again.
    changeNotYetTold = false;
    hostReadsValueNow();
    sendValueChangedMessageToListeners (valueToldHost.load());
}

void MidiParam::valueObjectChanged (ParameterValueObject& changed)
{
    if (&changed != getValueObject())
        return;

    if (juce::exactlyEqual (changed.getNormalisedValue(), lastRequestedValue.load()))
        return;

    // Modulators move only the plain value, so comparing host values keeps them from the host, while a change of
    // the shared value reaches it even when the value is modulated: a proxy of a modulated parameter moves
    // with it in the host too.
    if (! juce::exactlyEqual (getValue(), valueHostHeard.load()))
        notifyHost();

    announceChange();
}

void MidiParam::startGesture()
{
    auto* vo = getValueObject();

    if (vo != nullptr && ! vo->gestureNow)
    {
        if (directHostGestures && isRegistered())
            beginChangeGesture();

        vo->gestureNow = true;

        if (mayWriteValues())
            vo->gestureValue = true;
        else
            announceChange(); // the message thread writes the value
    }
}

void MidiParam::finishGesture()
{
    auto* vo = getValueObject();

    if (vo != nullptr && vo->gestureNow)
    {
        if (directHostGestures && isRegistered())
            endChangeGesture();

        vo->gestureNow = false;

        if (mayWriteValues())
            vo->gestureValue = false;
        else
            announceChange();
    }
}

void MidiParam::beginGesture()
{
    startGesture();
}

void MidiParam::endGesture()
{
    finishGesture();
}

void MidiParam::valueChanged (juce::Value& value)
{
    auto* vo = getValueObject();

    if (vo == nullptr)
        return;

    if (value.refersToSameSourceAs (vo->gestureValue))
    {
        if (directHostGestures || ! isRegistered())
            return;

        // Value changes already arrive on the message thread, so the host hears the gesture from here.
        if ((bool) vo->gestureValue.getValue())
        {
            stopTimer();

            if (! hostGestureOpen)
            {
                beginChangeGesture();
                hostGestureOpen = true;
            }
        }
        else
        {
            if (! hostGestureOpen) // begin and end both came before this call: the host still hears a pair
            {
                beginChangeGesture();
                hostGestureOpen = true;
            }

            startTimer (gestureEndPollMs);
        }
    }
    else if (value.refersToSameSourceAs (vo->activeValue))
    {
        announceChange();
    }
}

void MidiParam::timerCallback()
{
    const auto sinceLastSet = (juce::uint32) juce::Time::getMillisecondCounter() - (juce::uint32) lastSetTime.load();

    if (sinceLastSet >= (juce::uint32) gestureEndQuietMs)
    {
        stopTimer();

        if (hostGestureOpen)
        {
            endChangeGesture();
            hostGestureOpen = false;
        }
    }
}

void MidiParam::handleMidiValue (float value, double time)
{
    const auto mode = buttonMode.load();

    if (mode == gateButton && juce::exactlyEqual (value, 0.0f) && anyMappingLastReceivedFull())
        return;

    if (mode == toggleButton)
    {
        if (juce::exactlyEqual (value, 0.0f))
            return;

        value = getPlainValue() < 0.5f ? 1.0f : 0.0f;
    }

    startGesture();
    setNormalisedValue (value, true, time);
    finishGesture();
}

//==============================================================================
void MidiParam::saveState (juce::ValueTree parent)
{
    auto* vo = getValueObject();

    if (vo == nullptr)
        return;

    if (getIdentifier().toString().isEmpty())
        setDisplayName ("noname");

    auto child = parent.getOrCreateChildWithName (getIdentifier(), nullptr);

    for (int i = 0; i < 3; ++i)
    {
        const auto mode = vo->getSettings (key::rangeModes[i]);
        const auto& keys = key::rangeKeys[i];

        // A reused child may still hold a bound from an earlier save; a bound back at the full range goes.
        if (! juce::exactlyEqual (mode.currentRange.start, mode.fullRange.start))
            child.setProperty (keys.min, mode.currentRange.start, nullptr);
        else
            child.removeProperty (keys.min, nullptr);

        if (! juce::exactlyEqual (mode.currentRange.end, mode.fullRange.end))
            child.setProperty (keys.max, mode.currentRange.end, nullptr);
        else
            child.removeProperty (keys.max, nullptr);
    }

    child.setProperty (key::units, vo->getLabel(), nullptr);
    child.setProperty (key::beatMode, vo->getBeatMode(), nullptr);
    child.setProperty (key::scaleMask, vo->getScaleMask(), nullptr);
    child.setProperty (key::value, (double) convertFrom0to1 (getValue()), nullptr);
    child.getOrCreateChildWithName (key::automator, nullptr);

    // At least eight depths, as older versions read; more when a later modulator drives the parameter.
    int numDepths = minStoredDepths;

    for (int i = vo->getNumModScalars(); --i >= minStoredDepths;)
    {
        if (! juce::exactlyEqual (vo->getModScalar (i), 0.0f))
        {
            numDepths = i + 1;
            break;
        }
    }

    juce::Array<juce::var> depths;

    for (int i = 0; i < numDepths; ++i)
        depths.add (vo->getModScalar (i));

    child.setProperty (key::depths, depths, nullptr);
}

void MidiParam::loadRanges (const juce::ValueTree& child)
{
    auto* vo = getValueObject();

    for (int i = 0; i < 3; ++i)
    {
        // An empty or reversed range cannot hold a value: it gives the full range.
        const auto full = vo->getSettings (key::rangeModes[i]).fullRange;
        const auto& keys = key::rangeKeys[i];
        vo->setModeCurrentRange (key::rangeModes[i], readNumber<float> (child, keys.min, full.start),
                                 readNumber<float> (child, keys.max, full.end));
    }
}

void MidiParam::loadDepths (const juce::ValueTree& child)
{
    auto* vo = getValueObject();
    const auto* stored = child[key::depths].getArray();

    if (stored == nullptr)
        return;

    const auto numStored = juce::jmin (stored->size(), ParameterValueObject::maxModulators);

    for (int i = 0; i < numStored; ++i)
        vo->setModScalar (i, readNumber<float> (stored->getReference (i), 0.0f));

    for (int i = numStored; i < vo->getNumModScalars(); ++i)
        vo->setModScalar (i, 0.0f);
}

void MidiParam::loadState (juce::ValueTree parent)
{
    loadHostValue (parent);
    loadModulationDepths (parent);
}

void MidiParam::loadModulationDepths (juce::ValueTree parent)
{
    if (getValueObject() == nullptr || ! parent.isValid() || isMeta || juce::Thread::currentThreadShouldExit())
        return;

    // A parameter saved without a value has no depths either: they stay as they are.
    if (const auto child = parent.getChildWithName (getIdentifier()); child.hasProperty (key::value))
        loadDepths (child);
}

bool MidiParam::hasStoredDepths (const juce::ValueTree& parent) const
{
    const auto child = parent.getChildWithName (getIdentifier());
    return ! isMeta && child.hasProperty (key::value) && child[key::depths].isArray();
}

void MidiParam::hostReadsValueNow()
{
    const auto value = getValue();
    valueHostHeard = value;
    valueToldHost = value;
    valueBeforeSharedWrite = -1.0f;
}

void MidiParam::loadHostValue (juce::ValueTree parent)
{
    auto* vo = getValueObject();

    if (vo == nullptr || ! parent.isValid() || isMeta || juce::Thread::currentThreadShouldExit())
        return;

    auto child = parent.getOrCreateChildWithName (getIdentifier(), nullptr);

    if (! child.hasProperty (key::value))
    {
        setNormalisedValue (getDefaultNormalisedValue(), true, 0.0);
        return;
    }

    setActive (true);

    if (juce::Thread::currentThreadShouldExit())
        return;

    auto beatMode = readNumber<int> (child, key::beatMode, ParameterValueObject::beatOff);
    const auto scaleMask = readNumber<int> (child, key::scaleMask, ParameterValueObject::noScaleMask);

    // Mix and Pan parameters have had other ranges in older versions; theirs are fixed whatever was stored.
    std::optional<juce::Range<float>> fixedRange;

    if (vo->getLabel() == "%" && getDisplayName().contains ("Mix"))
        fixedRange = juce::Range<float> (0.0f, 100.0f);
    else if (getDisplayName().equalsIgnoreCase ("Pan"))
        fixedRange = juce::Range<float> (-100.0f, 100.0f);

    if (fixedRange)
        beatMode = ParameterValueObject::beatOff;

    if (vo->getBeatSettings().enabled != 0 && beatMode != vo->getBeatMode())
        vo->setBeatQuantisation (beatMode);

    if (vo->getPitchSettings().enabled != 0 && scaleMask != vo->getScaleMask())
        vo->setPitchQuantisation (scaleMask);

    // After the mode switch, which resets the pitch range, so a stored pitch sub-range survives.
    loadRanges (child);

    if (fixedRange)
    {
        vo->setRange (fixedRange->getStart(), fixedRange->getEnd());
        vo->setCurrentRange (fixedRange->getStart(), fixedRange->getEnd());
    }

    const auto units = child.getProperty (key::units, vo->getLabel()).toString();

    if (units != vo->getLabel() && (units != "meas" || vo->getBeatSettings().enabled != 0))
        vo->setUnits (units);

    const auto plain = readNumber<float> (child, key::value, getPlainValue());
    setNormalisedValue (toNormalised (getRange(), plain), true, 0.0);

    notifyHost();
    announceChange();
}

void MidiParam::saveToSettings (juce::ValueTree settingsTree)
{
    auto entry = settingsTree.getOrCreateChildWithName (getIdentifier(), nullptr);
    entry.setProperty (key::inverted, isInverted(), nullptr);
}

void MidiParam::loadFromSettings (juce::ValueTree settingsTree)
{
    const auto entryName = getIdentifier().toString().isNotEmpty() ? getIdentifier() : juce::Identifier ("invalid");
    auto entry = settingsTree.getOrCreateChildWithName (entryName, nullptr);
    loadMidiMap (entry);
    setInverted (readNumber<int> (entry, key::inverted, 0) != 0);
}

//==============================================================================
void MidiParam::storePerNotePlainValue (float normalised)
{
    auto* vo = getValueObject();

    if (vo == nullptr)
        return;

    const auto full = vo->getRange();
    const auto plain = full.snapToLegalValue (full.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised)));
    vo->setPlainValue (plain, true);

    if (vo->recordAutomation)
        vo->recordAutomationPoint (plain, 0.0);
}

void MidiParam::applyParamMod (float amount)
{
    auto* vo = getValueObject();

    if (vo == nullptr)
        return;

    if (std::abs (amount) < perNoteDeadZone)
        amount = 0.0f;

    perNoteReleasing = false;
    const auto target = amount * perNoteDepth;

    if (perNoteBase < 0.0f)
    {
        perNoteBase = vo->getHostValue();
        perNoteOffset.setCurrentAndTargetValue (target);
    }
    else
    {
        perNoteOffset.reset ((int) std::floor (perNoteRampSeconds * perNoteSampleRate()));
        perNoteOffset.setTargetValue (target);
    }

    publishParamModOffset();
    storePerNotePlainValue (perNoteOffset.getCurrentValue() + perNoteBase);
    announceChange();
}

void MidiParam::stepParamMod (int numSamples)
{
    perNoteOffset.skip (numSamples);
    publishParamModOffset();

    const auto base =
        perNoteBase >= 0.0f ? perNoteBase : (getValueObject() != nullptr ? getValueObject()->getHostValue() : 0.0f);
    storePerNotePlainValue (perNoteOffset.getCurrentValue() + base);

    if (perNoteReleasing && ! perNoteOffset.isSmoothing())
        perNoteBase = -1.0f;

    announceChange();
}

void MidiParam::releaseParamMod (bool rampToZero)
{
    if (perNoteBase < 0.0f)
        return;

    storePerNotePlainValue (perNoteBase);
    perNoteReleasing = true;

    if (rampToZero)
    {
        perNoteOffset.setTargetValue (0.0f);
    }
    else
    {
        perNoteBase = -1.0f;
        perNoteOffset.setCurrentAndTargetValue (0.0f);
        publishParamModOffset();
    }

    announceChange();
}

void MidiParam::clearParamMod()
{
    if (perNoteBase >= 0.0f)
    {
        storePerNotePlainValue (perNoteBase);
        perNoteOffset.setCurrentAndTargetValue (0.0f);
        publishParamModOffset();
        perNoteBase = -1.0f;
        announceChange();
    }

    perNoteDepth = 0.0f;
    announceChange();
}

} // namespace tarnwick
