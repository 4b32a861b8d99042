/*
 * Holds one parameter's plain value with what is needed to interpret it: ranges, units and
 * defaults for the unquantised, pitch and beat modes, modulation depths, recorded automation
 * points and the listeners to call on a change. activeMode picks the range in force, while
 * beatMode and scaleMask steer quantise and the choice of default. Settings are edited through
 * changeSettings and read through a pinned reader; the plain value, modes and depths are atomics
 * read without a lock.
 */
#include "core/parameters/ParameterValueObject.h"

#include <cmath>
#include <utility>

namespace tarnwick
{

namespace
{
constexpr float zeroSnap = 1.0e-8f;     // plain values this close to 0 are stored as 0
constexpr double beatFloor = 1.0 / 256; // shorter beats than this count as none

ParameterValueObject::ModeSettings modeOf (float start, float end, const char* units)
{
    ParameterValueObject::ModeSettings mode;
    mode.fullRange = { start, end };
    mode.currentRange = mode.fullRange;
    mode.units = units;
    return mode;
}

ParameterValueObject::Settings startingSettings()
{
    ParameterValueObject::Settings settings;
    settings.unquantised = modeOf (0.0f, 1.0f, "");
    settings.pitch = modeOf (-24.0f, 24.0f, "semis");
    settings.beat = modeOf (1.0f / 64.0f, 4.0f, "meas"); // 1/64 to 4 measures
    return settings;
}
} // namespace

ParameterValueObject::ParameterValueObject() : settings (startingSettings())
{
    automationRecord.ensureStorageAllocated (10);
}

ParameterValueObject::~ParameterValueObject()
{
    // A pending asynchronous update must not reach a half-destroyed object, so it is cancelled
    // first.
    cancelPendingUpdate();
    masterReference.clear();

    for (auto& block : depthBlocks)
        delete block.load();
}

//==============================================================================
const ParameterValueObject::ModeSettings& ParameterValueObject::Settings::of (int mode) const noexcept
{
    switch (mode)
    {
        case beatQuantisedMode: return beat;
        case pitchQuantisedMode: return pitch;
        // An unknown mode number falls back to the unquantised settings, for reading and, through
        // the overload below, for writing too.
        default: return unquantised;
    }
}

ParameterValueObject::ModeSettings& ParameterValueObject::Settings::of (int mode) noexcept
{
    return const_cast<ModeSettings&> (std::as_const (*this).of (mode));
}

template <typename Edit>
void ParameterValueObject::changeSettings (Edit&& edit)
{
    settings.change (std::forward<Edit> (edit));
}

template <typename Edit>
void ParameterValueObject::changeActiveSettings (Edit&& edit)
{
    // The active mode is looked up when the edit runs, so the range and skew setters change
    // whichever mode is in force: choose the mode before setting its range.
    settings.change ([this, &edit] (Settings& s) { edit (s.of (activeMode.load())); });
}

juce::NormalisableRange<float> ParameterValueObject::getRange() const
{
    const auto pinned = readSettings();
    return activeIn (*pinned).fullRange;
}

juce::NormalisableRange<float> ParameterValueObject::getCurrentRange() const
{
    const auto pinned = readSettings();
    return activeIn (*pinned).currentRange;
}

float ParameterValueObject::getDefaultValue() const noexcept
{
    const auto pinned = readSettings();

    if (beatMode.load() != beatOff)
        return pinned->beat.defaultValue;

    return scaleMask.load() == noScaleMask ? pinned->unquantised.defaultValue : pinned->pitch.defaultValue;
}

float ParameterValueObject::getNormalisedValue() const noexcept
{
    const auto pinned = readSettings();
    const auto& range = activeIn (*pinned).currentRange;
    // Linear and unclamped, with the skew left out: 12 in -24..24 gives 36 / 48 = 0.75, and a
    // value outside the current range gives a result outside 0..1.
    return (getPlainValue() - range.start) / (range.end - range.start);
}

//==============================================================================
float ParameterValueObject::getModScalar (int index) const noexcept
{
    if (index < 0 || index >= numModScalars.load())
        return 0.0f;

    const auto* block = depthBlocks[(size_t) (index / depthBlockSize)].load();
    return block == nullptr ? 0.0f : (*block)[(size_t) (index % depthBlockSize)].load (std::memory_order_relaxed);
}

void ParameterValueObject::setModScalar (int index, float depth)
{
    if (index < 0 || index >= maxModulators)
        return;

    auto& slot = depthBlocks[(size_t) (index / depthBlockSize)];

    if (slot.load() == nullptr || index >= numModScalars.load())
    {
        const juce::SpinLock::ScopedLockType sl (depthGrowthLock);

        if (slot.load() == nullptr)
        {
            auto* block = new DepthBlock();

            // The zeros go in before the pointer is published, so a lock-free reader cannot meet
            // an unset depth.
            for (auto& d : *block)
                d.store (0.0f, std::memory_order_relaxed);

            slot.store (block);
        }

        (*slot.load())[(size_t) (index % depthBlockSize)].store (depth, std::memory_order_relaxed);

        // Raised after the depth is stored, so a reader that sees the new count sees the depth
        // too. Indexes that were jumped over read 0.
        if (index >= numModScalars.load())
            numModScalars.store (index + 1);

        return;
    }

    (*slot.load())[(size_t) (index % depthBlockSize)].store (depth, std::memory_order_relaxed);
}

float ParameterValueObject::getModScalarSum() const noexcept
{
    float sum = 0.0f;

    for (int i = 0, n = numModScalars.load(); i < n; ++i)
        sum += getModScalar (i);

    return sum;
}

//==============================================================================
void ParameterValueObject::setPlainValue (float value, bool notify)
{
    // A listener that writes the same value back ends here, which stops call-outs from going round
    // in circles.
    if (juce::exactlyEqual (value, getPlainValue()))
        return;

    plainValue.store (std::abs (value) <= zeroSnap ? 0.0f : value, std::memory_order_relaxed);

    if (notify)
        notifyListeners (true);
}

void ParameterValueObject::setRange (float min, float max)
{
    changeActiveSettings (
        [=] (ModeSettings& mode)
        {
            // Only the ends change, so the skew survives, but a narrower current range is lost.
            // The plain value is not moved into the new range.
            mode.fullRange.start = min;
            mode.fullRange.end = max;
            mode.currentRange.start = min;
            mode.currentRange.end = max;
        });
}

void ParameterValueObject::setCurrentRange (float min, float max)
{
    changeActiveSettings (
        [=] (ModeSettings& mode)
        {
            mode.currentRange.start = min;
            mode.currentRange.end = max;
        });
}

void ParameterValueObject::setModeCurrentRange (int mode, float min, float max)
{
    changeSettings (
        [=] (Settings& s)
        {
            auto& changed = s.of (mode);
            changed.currentRange = changed.fullRange;

            // Empty or reversed limits, such as 0 and 0, leave the full range in force.
            if (min < max)
            {
                changed.currentRange.start = min;
                changed.currentRange.end = max;
            }
        });
}

void ParameterValueObject::resetCurrentRange()
{
    changeActiveSettings ([] (ModeSettings& mode) { mode.currentRange = mode.fullRange; });
}

void ParameterValueObject::setSkewFactor (double skew)
{
    changeActiveSettings ([skew] (ModeSettings& mode) { mode.fullRange.skew = (float) skew; });
}

void ParameterValueObject::setSkew (float skew, bool symmetric)
{
    changeActiveSettings (
        [=] (ModeSettings& mode)
        {
            mode.fullRange.skew = skew;
            mode.fullRange.symmetricSkew = symmetric;
        });
}

void ParameterValueObject::setModeEnabled (int mode, bool enabled)
{
    changeSettings ([=] (Settings& s) { s.of (mode).enabled = enabled ? 1 : 0; });
}

void ParameterValueObject::setModeRange (int mode, juce::NormalisableRange<float> range, int baseKey, int mask)
{
    // Settings::of would send an unknown mode to the unquantised settings, so it is turned away
    // before it can overwrite them.
    if (mode != pitchQuantisedMode && mode != beatQuantisedMode && mode != unquantisedMode)
        return;

    changeSettings (
        [&] (Settings& s)
        {
            auto& changed = s.of (mode);
            changed.fullRange = range;
            changed.currentRange = range;

            if (mode == unquantisedMode)
                return;

            changed.enabled = 1;
            changed.units = mode == pitchQuantisedMode ? "semis" : "meas";

            if (mode == pitchQuantisedMode)
            {
                changed.baseKey = baseKey;
                // Kept with the mode only: quantise reads the separate scaleMask, which
                // setPitchQuantisation sets.
                changed.scaleMask = mask;
            }
        });
}

void ParameterValueObject::setBeatQuantisation (int mode)
{
    // These two ask for whole numbers only and leave beatMode, the active mode and the ranges as
    // they were.
    if (mode == beatAllInts || mode == beatIntsToo)
    {
        integerValues = true;
        return;
    }

    beatMode = mode;

    if (mode != beatOff)
    {
        activeMode = beatQuantisedMode;
        scaleMask = noScaleMask;
        changeSettings (
            [] (Settings& s)
            {
                s.beat.enabled = 1;
                s.beat.units = "meas";
                s.label = "meas";
            });
    }
    else
    {
        activeMode = unquantisedMode;
        changeSettings ([] (Settings& s) { s.label = s.unquantised.units; });
    }

    // The new mode's range may not hold the old value: with the starting ranges, 12 in pitch mode
    // becomes 4 in beat mode.
    clampPlainValueIntoCurrentRange();
}

void ParameterValueObject::setPitchQuantisation (int mask)
{
    scaleMask = mask;

    if (mask == noScaleMask)
    {
        activeMode = unquantisedMode;
        changeSettings ([] (Settings& s) { s.label = s.unquantised.units; });
    }
    else
    {
        changeSettings (
            [] (Settings& s)
            {
                s.pitch.enabled = 1;
                s.pitch.units = "semis";
                s.label = "semis";
                s.pitch.currentRange.start = s.pitch.fullRange.start;
                s.pitch.currentRange.end = s.pitch.fullRange.end;
            });
        activeMode = pitchQuantisedMode;
        beatMode = beatOff;
    }

    clampPlainValueIntoCurrentRange();
}

void ParameterValueObject::clampPlainValueIntoCurrentRange()
{
    const auto range = getCurrentRange();
    const auto value = getPlainValue();
    // jmax covers a reversed range: with start 4 and end 1, the values 2 and 5 both end up at 4,
    // the start.
    const auto clamped = value < range.start ? range.start : juce::jmin (value, juce::jmax (range.start, range.end));

    if (! juce::exactlyEqual (clamped, value))
        setPlainValue (clamped, true);
}

void ParameterValueObject::setBaseKey (int key)
{
    changeSettings ([key] (Settings& s) { s.pitch.baseKey = key; });
}

void ParameterValueObject::setUnits (const juce::String& text)
{
    if (text != getLabel())
    {
        changeSettings (
            [&text] (Settings& s)
            {
                s.label = text;
                // The unquantised units are written as well, because leaving beat or pitch
                // quantisation restores the label from them.
                s.unquantised.units = text;
            });
    }
}

void ParameterValueObject::setDefaultValue (float value, bool isNormalised)
{
    if (! isNormalised)
    {
        // Stored as a proportion of the full range, without skew: 0 in -24..24 becomes 0.5. Set
        // the range first, as a later change of range moves the plain value that the proportion
        // stands for.
        const auto range = getRange();
        value = (value - range.start) / (range.end - range.start);
    }

    const bool beat = beatMode.load() != beatOff;
    const bool unquantised = scaleMask.load() == noScaleMask;

    changeSettings (
        [=] (Settings& s)
        {
            auto& mode = beat ? s.beat : unquantised ? s.unquantised : s.pitch;
            mode.defaultValue = value;
            mode.defaultOnSkew = false;
        });
}

void ParameterValueObject::setSkewedDefault (float proportion)
{
    // setDefaultValue clears the skew flag, so it has to run before the flag is set.
    setDefaultValue (proportion, true);

    const bool beat = beatMode.load() != beatOff;
    const bool unquantised = scaleMask.load() == noScaleMask;
    changeSettings (
        [=] (Settings& s) {
            (beat ? s.beat : unquantised ? s.unquantised : s.pitch).defaultOnSkew = true;
        });
}

bool ParameterValueObject::isDefaultSkewed() const noexcept
{
    const auto pinned = readSettings();

    if (beatMode.load() != beatOff)
        return pinned->beat.defaultOnSkew;

    return scaleMask.load() == noScaleMask ? pinned->unquantised.defaultOnSkew : pinned->pitch.defaultOnSkew;
}

void ParameterValueObject::setColour (juce::Colour newColour, bool solid)
{
    colour = newColour;
    onIconStroke = juce::FillType (newColour);
    offIconStroke = juce::FillType (solid ? newColour : newColour.withMultipliedAlpha (0.33f));
}

void ParameterValueObject::setIconPath (const juce::Path& path, int iconId)
{
    offIconPath = path;
    offIconId = iconId;
}

void ParameterValueObject::setSecondIconPath (const juce::Path& path, int iconId)
{
    onIconPath = path;
    onIconId = iconId;
}

void ParameterValueObject::copyModeSettingsFrom (const ParameterValueObject& other)
{
    // Takes the ranges, units and defaults of the three modes, but not the label, activeMode,
    // beatMode or scaleMask, so this object stays in its own mode.
    const auto source = other.settings.copy();

    changeSettings (
        [&source] (Settings& s)
        {
            s.unquantised = source.unquantised;
            s.pitch = source.pitch;
            s.beat = source.beat;
        });
}

//==============================================================================
float ParameterValueObject::wholePart (float x) noexcept
{
    // Forgives small float errors before cutting off the fraction: 2.9995 gives 3, 2.9 gives 2 and
    // -2.9 gives -2.
    const auto nearest = std::round (x);
    return std::abs (x - nearest) < 0.001f ? nearest : std::trunc (x);
}

double ParameterValueObject::roundToBeat (double v, int mode) noexcept
{
    const auto a = std::abs (v);
    double r = 0.0;

    // r is the nearest power of two on a log scale: 0.3 has the exponent -1.74, rounded to -2, so
    // r is 0.25. Below the floor r stays 0, and the result is 0 in each mode.
    if (a >= beatFloor)
        r = std::exp2 (std::round (std::log2 (a))); // std::round takes halves away from zero

    double result = r;

    switch (mode)
    {
        case beatDotted:
            // A dotted length lies below its power of two, so a value well above r is measured
            // from the next one: 0.3 exceeds 0.275, r becomes 0.5 and the result 0.375. Triplets
            // do the same and give 1/3.
            if (a > 1.1 * r)
                r *= 2.0;
            result = 0.75 * r;
            break;

        case beatTriplets:
            if (a > 1.1 * r)
                r *= 2.0;
            result = 2.0 * r / 3.0;
            break;

        case beatCommon:
            if (a >= 1.1 * r)
                r *= 2.0;

            // The thresholds choose between triplet, dotted and straight: 0.3, with r doubled to
            // 0.5, gives 1/3, while 0.36 gives 0.375 and 0.45 gives 0.5.
            if (a <= 0.52 * r)
                result = a;
            else if (a <= 0.68 * r)
                result = 2.0 * r / 3.0;
            else if (a <= 0.8 * r)
                result = 0.75 * r;
            else
                result = r;
            break;

        default: // straight, and any other stored mode
            break;
    }

    return v < 0.0 ? -result : result;
}

float ParameterValueObject::quantiseToScale (float x, int baseKey, int mask) noexcept
{
    if (mask == noScaleMask || mask <= 0 || ! std::isfinite (x))
        return x;

    // The octave is found by remainder rather than by stepping, so no stored key can make this slow.
    const auto n = (double) wholePart (x);
    // d is the distance in semitones above the base key, 0 to 11. Adding 12 between the two
    // remainders makes it right for notes below the key: -3 with base key 0 gives 9.
    const auto d = (int) (std::fmod (std::fmod (n - baseKey, 12.0) + 12.0, 12.0));

    int e = -1;

    // Looks upwards for the next allowed note, then, in the second loop, in the octave above. With
    // bits 0, 4 and 7 set and base key 0, 5 moves to 7, while 10 finds nothing up to 11, takes e =
    // 12 and becomes 12.
    for (int bit = d; bit < 12 && e < 0; ++bit)
        if ((mask & (1 << bit)) != 0)
            e = bit;

    for (int bit = 0; bit < 12 && e < 0; ++bit)
        if ((mask & (1 << bit)) != 0)
            e = 12 + bit;

    if (e < 0) // no pitch class among the twelve bits
        return x;

    return (float) (n - d + e);
}

float ParameterValueObject::quantise (float x) const noexcept
{
    if (const auto mode = beatMode.load (std::memory_order_relaxed); mode != beatOff)
        return (float) roundToBeat (x, mode);

    const auto pinned = readSettings();
    return quantiseToScale (x, pinned->pitch.baseKey, scaleMask.load (std::memory_order_relaxed));
}

//==============================================================================
void ParameterValueObject::recordAutomationPoint (float value, double time)
{
    const juce::ScopedLock sl (automationLock);

    // The first value recorded for a time stays; a second one for that time changes nothing, not
    // even the plain value.
    for (const auto& point : automationRecord)
        if (juce::exactlyEqual (point.time, time))
            return;

    automationRecord.add ({ value, time });
    std::sort (automationRecord.begin(), automationRecord.end(),
               [] (const AutomationPoint& a, const AutomationPoint& b) { return a.time < b.time; });
    // The latest point in time sets the value, not the latest to arrive: after times 1 and 3, a
    // point for 2 leaves the value of 3 in place. No listener is told.
    plainValue.store (automationRecord.getLast().value, std::memory_order_relaxed);
}

juce::Array<ParameterValueObject::AutomationPoint> ParameterValueObject::getAutomationRecord() const
{
    const juce::ScopedLock sl (automationLock);
    return automationRecord;
}

//==============================================================================
void ParameterValueObject::addListener (Listener* listener)
{
    if (listener == nullptr)
        return;

    listeners.change (
        [listener] (auto& list)
        {
            if (std::find (list.begin(), list.end(), listener) == list.end())
                list.push_back (listener);
        });
}

// Waits for call-outs on other threads, so the caller must not hold a lock that a listener's
// callback needs.
void ParameterValueObject::removeListener (Listener* listener)
{
    listeners.change ([listener] (auto& list)
                      { list.erase (std::remove (list.begin(), list.end(), listener), list.end()); });

    // A call-out on another thread may have picked this listener before the change: once it has finished,
    // the listener is safe to delete.
    listeners.waitForOtherReaders();
}

void ParameterValueObject::notifyListeners (bool synchronous)
{
    // A synchronous call runs the listeners on the calling thread; otherwise several changes made
    // before the message thread handles them arrive as one call.
    if (synchronous)
        notifyListenersNow();
    else
        triggerAsyncUpdate();
}

void ParameterValueObject::notifyListenersNow()
{
    const PublishedList<Listener*>::Reader calledOut (listeners);

    // Newest listener first, over the list as it stood at the start: one added during the loop is
    // not called until the next change.
    for (auto it = calledOut->rbegin(); it != calledOut->rend(); ++it)
    {
        // A listener removed by an earlier call in this loop is skipped.
        const PublishedList<Listener*>::Reader present (listeners);

        if (std::find (present->begin(), present->end(), *it) != present->end())
            (*it)->valueObjectChanged (*this);
    }
}

void ParameterValueObject::notifyHostValueSet (const Listener* setter, float hostValueBefore)
{
    ++hostWrites;
    const PublishedList<Listener*>::Reader calledOut (listeners);

    for (auto* listener : *calledOut)
        listener->hostValueSet (*this, setter, hostValueBefore);
}

void ParameterValueObject::handleAsyncUpdate()
{
    notifyListenersNow();
}

} // namespace tarnwick
