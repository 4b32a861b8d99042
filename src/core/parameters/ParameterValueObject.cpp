#include "core/parameters/ParameterValueObject.h"

#include <cmath>

namespace tarnwick
{

namespace
{
constexpr float zeroSnap = 1.0e-8f;     // plain values this close to 0 are stored as 0
constexpr double beatFloor = 1.0 / 256; // shorter beats than this count as none

juce::NormalisableRange<float> rangeOf (float start, float end)
{
    return { start, end };
}

// The range settings' numbers, read and written whole by any thread.
template <typename T>
T loadSetting (const T& field) noexcept
{
    return std::atomic_ref<T> (const_cast<T&> (field)).load (std::memory_order_relaxed);
}

template <typename T>
void storeSetting (T& field, T value) noexcept
{
    std::atomic_ref<T> (field).store (value, std::memory_order_relaxed);
}

juce::NormalisableRange<float> loadRange (const juce::NormalisableRange<float>& range) noexcept
{
    juce::NormalisableRange<float> copy;
    copy.start = loadSetting (range.start);
    copy.end = loadSetting (range.end);
    copy.interval = loadSetting (range.interval);
    copy.skew = loadSetting (range.skew);
    copy.symmetricSkew = loadSetting (range.symmetricSkew);
    return copy;
}

/** Ranges made from start, end, interval and skew only: a range with conversion functions of its own is
    not taken, as those could not be changed while another thread reads them. */
void storeRange (juce::NormalisableRange<float>& range, const juce::NormalisableRange<float>& value) noexcept
{
    storeSetting (range.start, value.start);
    storeSetting (range.end, value.end);
    storeSetting (range.interval, value.interval);
    storeSetting (range.skew, value.skew);
    storeSetting (range.symmetricSkew, value.symmetricSkew);
}
} // namespace

//==============================================================================
template <typename Edit>
void ParameterValueObject::changeRanges (Edit&& edit)
{
    const juce::ScopedLock sl (rangeWriteLock);
    rangeVersion.fetch_add (1, std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_release);
    edit();
    rangeVersion.fetch_add (1, std::memory_order_release);
}

template <typename Read>
auto ParameterValueObject::readRanges (Read&& read) const
{
    // A change takes well under a microsecond, so a reader rarely reads twice; only should a writer stall
    // mid-change for about a millisecond does the audio thread go on with what it read.
    for (int attempt = 0;; ++attempt)
    {
        const auto before = rangeVersion.load (std::memory_order_acquire);
        auto result = read();
        std::atomic_thread_fence (std::memory_order_acquire);

        if (((before & 1) == 0 && rangeVersion.load (std::memory_order_relaxed) == before) || attempt == (1 << 20))
            return result;
    }
}

ParameterValueObject::ParameterValueObject()
{
    unquantisedSettings.fullRange = rangeOf (0.0f, 1.0f);
    unquantisedSettings.currentRange = unquantisedSettings.fullRange;

    pitchSettings.fullRange = rangeOf (-24.0f, 24.0f);
    pitchSettings.currentRange = pitchSettings.fullRange;
    pitchSettings.units = "semis";

    beatSettings.fullRange = rangeOf (1.0f / 64.0f, 4.0f); // 1/64 to 4 measures
    beatSettings.currentRange = beatSettings.fullRange;
    beatSettings.units = "meas";

    automationRecord.ensureStorageAllocated (10);
}

ParameterValueObject::~ParameterValueObject()
{
    cancelPendingUpdate();
    masterReference.clear();

    for (auto& block : depthBlocks)
        delete block.load();
}

//==============================================================================
ParameterValueObject::ModeSettings& ParameterValueObject::settingsOf (int mode) noexcept
{
    switch (mode)
    {
        case beatQuantisedMode: return beatSettings;
        case pitchQuantisedMode: return pitchSettings;
        default: return unquantisedSettings;
    }
}

const ParameterValueObject::ModeSettings& ParameterValueObject::settingsOf (int mode) const noexcept
{
    return const_cast<ParameterValueObject&> (*this).settingsOf (mode);
}

juce::NormalisableRange<float> ParameterValueObject::getRange() const noexcept
{
    return readRanges ([this]
                       { return loadRange (settingsOf (activeMode.load (std::memory_order_relaxed)).fullRange); });
}

juce::NormalisableRange<float> ParameterValueObject::getCurrentRange() const noexcept
{
    return readRanges ([this]
                       { return loadRange (settingsOf (activeMode.load (std::memory_order_relaxed)).currentRange); });
}

ParameterValueObject::ModeSettings ParameterValueObject::getSettings (int mode) const
{
    const auto& settings = settingsOf (mode);
    auto copy = readRanges (
        [&settings]
        {
            ModeSettings numbers;
            numbers.enabled = loadSetting (settings.enabled);
            numbers.fullRange = loadRange (settings.fullRange);
            numbers.currentRange = loadRange (settings.currentRange);
            numbers.baseKey = loadSetting (settings.baseKey);
            numbers.scaleMask = loadSetting (settings.scaleMask);
            numbers.defaultValue = loadSetting (settings.defaultValue);
            return numbers;
        });

    copy.units = settings.units;
    return copy;
}

float ParameterValueObject::getDefaultValue() const noexcept
{
    if (beatMode.load() != beatOff)
        return loadSetting (beatSettings.defaultValue);

    return loadSetting (scaleMask.load() == noScaleMask ? unquantisedSettings.defaultValue
                                                        : pitchSettings.defaultValue);
}

float ParameterValueObject::getNormalisedValue() const noexcept
{
    const auto range = getCurrentRange();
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

            for (auto& d : *block)
                d.store (0.0f, std::memory_order_relaxed);

            slot.store (block);
        }

        (*slot.load())[(size_t) (index % depthBlockSize)].store (depth, std::memory_order_relaxed);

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
    if (juce::exactlyEqual (value, getPlainValue()))
        return;

    plainValue.store (std::abs (value) <= zeroSnap ? 0.0f : value, std::memory_order_relaxed);

    if (notify)
        notifyListeners (true);
}

void ParameterValueObject::setRange (float min, float max)
{
    changeRanges (
        [&]
        {
            auto& settings = settingsOf (activeMode.load());
            storeSetting (settings.fullRange.start, min);
            storeSetting (settings.fullRange.end, max);
            storeSetting (settings.currentRange.start, min);
            storeSetting (settings.currentRange.end, max);
        });
}

void ParameterValueObject::setCurrentRange (float min, float max)
{
    changeRanges (
        [&]
        {
            auto& settings = settingsOf (activeMode.load());
            storeSetting (settings.currentRange.start, min);
            storeSetting (settings.currentRange.end, max);
        });
}

void ParameterValueObject::setModeCurrentRange (int mode, float min, float max)
{
    changeRanges (
        [&]
        {
            auto& settings = settingsOf (mode);
            auto current = settings.fullRange;
            current.start = min;
            current.end = max;
            storeRange (settings.currentRange, current.start < current.end ? current : settings.fullRange);
        });
}

void ParameterValueObject::resetCurrentRange()
{
    changeRanges (
        [&]
        {
            auto& settings = settingsOf (activeMode.load());
            storeRange (settings.currentRange, settings.fullRange);
        });
}

void ParameterValueObject::setSkewFactor (double skew)
{
    changeRanges ([&] { storeSetting (settingsOf (activeMode.load()).fullRange.skew, (float) skew); });
}

void ParameterValueObject::setSkew (float skew, bool symmetric)
{
    changeRanges (
        [&]
        {
            auto& range = settingsOf (activeMode.load()).fullRange;
            storeSetting (range.symmetricSkew, symmetric);
            storeSetting (range.skew, skew);
        });
}

void ParameterValueObject::setModeEnabled (int mode, bool enabled)
{
    changeRanges ([&] { storeSetting (settingsOf (mode).enabled, enabled ? 1 : 0); });
}

void ParameterValueObject::setModeRange (int mode, juce::NormalisableRange<float> range, int baseKey, int mask)
{
    if (mode != pitchQuantisedMode && mode != beatQuantisedMode && mode != unquantisedMode)
        return;

    auto& settings = settingsOf (mode);

    if (mode == pitchQuantisedMode && settings.units != "semis")
        settings.units = "semis";
    else if (mode == beatQuantisedMode && settings.units != "meas")
        settings.units = "meas";

    changeRanges (
        [&]
        {
            storeRange (settings.fullRange, range);
            storeRange (settings.currentRange, range);

            if (mode == unquantisedMode)
                return;

            storeSetting (settings.enabled, 1);

            if (mode == pitchQuantisedMode)
            {
                storeSetting (settings.baseKey, baseKey);
                storeSetting (settings.scaleMask, mask);
            }
        });
}

void ParameterValueObject::setBeatQuantisation (int mode)
{
    if (mode == beatAllInts || mode == beatIntsToo)
    {
        integerValues = true;
        return;
    }

    beatMode = mode;

    if (mode != beatOff)
    {
        activeMode = beatQuantisedMode;
        changeRanges ([this] { storeSetting (beatSettings.enabled, 1); });
        scaleMask = noScaleMask;

        if (beatSettings.units != "meas")
            beatSettings.units = "meas";

        label = "meas";
    }
    else
    {
        activeMode = unquantisedMode;
        label = unquantisedSettings.units;
    }

    clampPlainValueIntoCurrentRange();
}

void ParameterValueObject::setPitchQuantisation (int mask)
{
    scaleMask = mask;

    if (mask == noScaleMask)
    {
        activeMode = unquantisedMode;
        label = unquantisedSettings.units;
    }
    else
    {
        changeRanges (
            [this]
            {
                storeSetting (pitchSettings.enabled, 1);
                storeSetting (pitchSettings.currentRange.start, pitchSettings.fullRange.start);
                storeSetting (pitchSettings.currentRange.end, pitchSettings.fullRange.end);
            });
        activeMode = pitchQuantisedMode;

        if (pitchSettings.units != "semis")
            pitchSettings.units = "semis";

        label = "semis";
        beatMode = beatOff;
    }

    clampPlainValueIntoCurrentRange();
}

void ParameterValueObject::clampPlainValueIntoCurrentRange()
{
    const auto range = getCurrentRange();
    const auto value = getPlainValue();
    const auto clamped = value < range.start ? range.start : juce::jmin (value, juce::jmax (range.start, range.end));

    if (! juce::exactlyEqual (clamped, value))
        setPlainValue (clamped, true);
}

void ParameterValueObject::setBaseKey (int key)
{
    changeRanges ([&] { storeSetting (pitchSettings.baseKey, key); });
}

void ParameterValueObject::setUnits (const juce::String& text)
{
    if (text != label)
    {
        label = text;
        unquantisedSettings.units = text;
    }
}

void ParameterValueObject::setDefaultValue (float value, bool isNormalised)
{
    if (! isNormalised)
    {
        const auto range = getRange();
        value = (value - range.start) / (range.end - range.start);
    }

    auto& settings = beatMode.load() != beatOff        ? beatSettings
                     : scaleMask.load() == noScaleMask ? unquantisedSettings
                                                       : pitchSettings;
    changeRanges ([&] { storeSetting (settings.defaultValue, value); });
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
    for (int mode : { unquantisedMode, beatQuantisedMode, pitchQuantisedMode })
    {
        const auto from = other.getSettings (mode);
        auto& to = settingsOf (mode);

        if (to.units != from.units)
            to.units = from.units;

        changeRanges (
            [&]
            {
                storeSetting (to.enabled, from.enabled);
                storeRange (to.fullRange, from.fullRange);
                storeRange (to.currentRange, from.currentRange);
                storeSetting (to.baseKey, from.baseKey);
                storeSetting (to.scaleMask, from.scaleMask);
                storeSetting (to.defaultValue, from.defaultValue);
            });
    }
}

//==============================================================================
float ParameterValueObject::wholePart (float x) noexcept
{
    const auto nearest = std::round (x);
    return std::abs (x - nearest) < 0.001f ? nearest : std::trunc (x);
}

double ParameterValueObject::roundToBeat (double v, int mode) noexcept
{
    const auto a = std::abs (v);
    double r = 0.0;

    if (a >= beatFloor)
        r = std::exp2 (std::round (std::log2 (a))); // std::round takes halves away from zero

    double result = r;

    switch (mode)
    {
        case beatDotted:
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
    if (mask == noScaleMask || mask <= 0)
        return x;

    // The octave is found by remainder rather than by stepping, so no stored key can make this slow.
    const auto n = (double) wholePart (x);
    const auto d = (int) (std::fmod (std::fmod (n - baseKey, 12.0) + 12.0, 12.0));

    int e = -1;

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

    return quantiseToScale (x, loadSetting (pitchSettings.baseKey), scaleMask.load (std::memory_order_relaxed));
}

//==============================================================================
void ParameterValueObject::recordAutomationPoint (float value, double time)
{
    const juce::ScopedLock sl (automationLock);

    for (const auto& point : automationRecord)
        if (juce::exactlyEqual (point.time, time))
            return;

    automationRecord.add ({ value, time });
    std::sort (automationRecord.begin(), automationRecord.end(),
               [] (const AutomationPoint& a, const AutomationPoint& b) { return a.time < b.time; });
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
    if (synchronous)
        notifyListenersNow();
    else
        triggerAsyncUpdate();
}

void ParameterValueObject::notifyListenersNow()
{
    const PublishedList<Listener*>::Reader calledOut (listeners);

    for (auto it = calledOut->rbegin(); it != calledOut->rend(); ++it)
    {
        // A listener removed by an earlier call in this loop is skipped.
        const PublishedList<Listener*>::Reader present (listeners);

        if (std::find (present->begin(), present->end(), *it) != present->end())
            (*it)->valueObjectChanged (*this);
    }
}

void ParameterValueObject::handleAsyncUpdate()
{
    notifyListenersNow();
}

} // namespace tarnwick
