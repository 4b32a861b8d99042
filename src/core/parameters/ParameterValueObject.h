#pragma once

#include "core/parameters/Published.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <atomic>

namespace tarnwick
{

/** The value behind one parameter, shared by every parameter linked to it.

    Holds the plain value that DSP reads, the host's normalised value, the modulation offset and one depth per
    modulator, three sets of range settings (unquantised, beat in measures, pitch in semitones) of which one is
    active, and what widgets draw: units, colour, icons, gesture and active state.

    Threads: the audio, message and load threads read and write the values and depths (relaxed atomics; a reader
    may see the previous value for one block). Listeners may be called on any of them. The range settings and
    units are set on the message or load thread and published whole: any thread reads a copy, or pins one
    version with readSettings, and never sees a range half changed. Icons are set by owners on the message or
    load thread.
*/
class ParameterValueObject : public juce::ReferenceCountedObject, private juce::AsyncUpdater
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ParameterValueObject>;

    /** Told when the plain value changes. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void valueObjectChanged (ParameterValueObject& changed) = 0;
        /** A host has set the value through setter, one of the listeners; before, the host value was
            hostValueBefore. */
        virtual void hostValueSet (ParameterValueObject&, const Listener* setter, float hostValueBefore)
        {
            juce::ignoreUnused (setter, hostValueBefore);
        }
    };

    /** The range, units and default of one quantisation mode. */
    struct ModeSettings
    {
        int enabled = 0;
        juce::NormalisableRange<float> fullRange;
        juce::NormalisableRange<float> currentRange;
        int baseKey = 0;
        int scaleMask = 1;
        juce::String units;
        float defaultValue = 0.0f;  // a linear proportion of the full range, unless defaultOnSkew
        bool defaultOnSkew = false; // defaultValue is a proportion of the skewed range, as a host reads it
    };

    /** The settings of the three modes and the units shown, changed and read as one whole. */
    struct Settings
    {
        ModeSettings unquantised, beat, pitch;
        juce::String label;

        const ModeSettings& of (int mode) const noexcept;
        ModeSettings& of (int mode) noexcept;
    };

    /** Pins one published version of the settings for as long as it lives. Keep it on the stack. */
    using SettingsReader = Published<Settings>::Reader;

    /** One recorded automation value, with its time in samples. */
    struct AutomationPoint
    {
        float value = 0.0f;
        double time = 0.0;
    };

    enum Mode
    {
        unquantisedMode = 0,
        beatQuantisedMode = 1,
        pitchQuantisedMode = 2
    };

    /** Values of beatMode. */
    enum BeatMode
    {
        beatOff = 0,
        beatDotted = 2,
        beatStraight = 3,
        beatTriplets = 4,
        beatCommon = 5,
        beatAllInts = 6, // asks for integerValues instead
        beatIntsToo = 9  // likewise
    };

    static constexpr int noScaleMask = 1;
    static constexpr int allSemitonesMask = 4095;
    static constexpr int maxModulators = 1024; // depths beyond this index are ignored

    ParameterValueObject();
    ~ParameterValueObject() override;

    //==============================================================================
    // Ranges and modes: all use the active mode's settings, and give copies, mapping functions and all.
    juce::NormalisableRange<float> getRange() const;
    juce::NormalisableRange<float> getCurrentRange() const;
    SettingsReader readSettings() const { return SettingsReader (settings); }
    /** The active mode's settings within a pinned version. */
    const ModeSettings& activeIn (const Settings& pinned) const noexcept { return pinned.of (activeMode); }
    bool isQuantised() const noexcept { return activeMode != unquantisedMode; }
    int getActiveMode() const noexcept { return activeMode; }
    float getDefaultValue() const noexcept;

    float getPlainValue() const noexcept { return plainValue.load (std::memory_order_relaxed); }
    float getNormalisedValue() const noexcept;
    float getHostValue() const noexcept { return hostValue.load (std::memory_order_relaxed); }
    void setHostValue (float v) noexcept { hostValue.store (v, std::memory_order_relaxed); }
    float getModulationOffset() const noexcept { return modulationOffset.load (std::memory_order_relaxed); }
    void setModulationOffset (float v) noexcept { modulationOffset.store (v, std::memory_order_relaxed); }

    juce::Colour getColour() const noexcept { return colour.withAlpha (1.0f); }
    juce::String getLabel() const { return readSettings()->label; }
    int getBeatMode() const noexcept { return beatMode; }
    int getScaleMask() const noexcept { return scaleMask; }

    ModeSettings getUnquantisedSettings() const { return getSettings (unquantisedMode); }
    ModeSettings getBeatSettings() const { return getSettings (beatQuantisedMode); }
    ModeSettings getPitchSettings() const { return getSettings (pitchQuantisedMode); }
    ModeSettings getSettings (int mode) const { return readSettings()->of (mode); }

    //==============================================================================
    // Modulation depths, one per modulator index. Reading beyond the end gives 0 and never grows the array.
    float getModScalar (int index) const noexcept;
    void setModScalar (int index, float depth);
    int getNumModScalars() const noexcept { return numModScalars.load(); }
    float getModScalarSum() const noexcept;

    //==============================================================================
    void setPlainValue (float value, bool notify);
    void setRange (float min, float max);
    void setCurrentRange (float min, float max);
    void resetCurrentRange();
    void setSkewFactor (double skew);
    /** The active mode's skew, and whether it skews away from the centre both ways. */
    void setSkew (float skew, bool symmetric);
    /** A mode's narrowed range, otherwise as its full range; an empty or reversed one gives the full range. */
    void setModeCurrentRange (int mode, float min, float max);
    /** Whether a mode is offered to the user. */
    void setModeEnabled (int mode, bool enabled);
    void setModeRange (int mode, juce::NormalisableRange<float> range, int baseKey, int mask);
    void setBeatQuantisation (int mode);
    void setPitchQuantisation (int mask);
    void setBaseKey (int key);
    void setUnits (const juce::String& text);
    void setDefaultValue (float value, bool isNormalised);
    /** A default given as a proportion of the skewed full range, as a host reads and resets it. */
    void setSkewedDefault (float proportion);
    /** Whether the default of the active mode was given by setSkewedDefault. */
    bool isDefaultSkewed() const noexcept;
    void setColour (juce::Colour newColour, bool solid);
    void copyModeSettingsFrom (const ParameterValueObject& other);

    /** Icons are copies, so a re-theme never changes a path another thread is reading. The id names the icon
        in the look-and-feel, for widgets that fetch it again after a re-theme; -1 when unknown. */
    void setIconPath (const juce::Path& path, int iconId = -1);
    void setSecondIconPath (const juce::Path& path, int iconId = -1);
    void setIconId (int iconId) noexcept { offIconId = iconId; }
    void setSecondIconId (int iconId) noexcept { onIconId = iconId; }
    int getIconId() const noexcept { return offIconId; }
    int getSecondIconId() const noexcept { return onIconId; }

    /** Moves a value into the active mode's quantisation: beat rounding, or the next allowed pitch class. */
    float quantise (float x) const noexcept;

    /** Beat rounding of v for one beat mode, in measures. */
    static double roundToBeat (double v, int mode) noexcept;

    /** The next allowed pitch of a whole semitone at or above x's semitone, in the octave from baseKey. */
    static float quantiseToScale (float x, int baseKey, int mask) noexcept;

    /** x truncated toward zero, except that a value within 0.001 of a whole number is taken as that number:
        a float round trip through the normalised range must not lose a whole step. */
    static float wholePart (float x) noexcept;

    //==============================================================================
    void recordAutomationPoint (float value, double time);
    juce::Array<AutomationPoint> getAutomationRecord() const;

    //==============================================================================
    void addListener (Listener* listener);
    void removeListener (Listener* listener);
    void notifyListeners (bool synchronous);
    /** Tells every listener that a host has set the value through setter, and counts the write. */
    void notifyHostValueSet (const Listener* setter, float hostValueBefore);
    /** How many times a host has set the value. */
    juce::uint32 getHostWrites() const noexcept { return hostWrites.load(); }

    //==============================================================================
    juce::Path offIconPath, onIconPath;
    juce::FillType offIconFill { juce::Colours::transparentBlack }, offIconStroke { juce::Colours::white };
    juce::FillType onIconFill { juce::Colours::transparentBlack }, onIconStroke { juce::Colours::white };
    juce::Colour colour { juce::Colours::white.withAlpha (0.0f) };

    std::atomic<bool> integerValues { false };
    std::atomic<juce::Colour> modulationColour { juce::Colours::white }; // written by the modulation pass
    std::atomic<bool> modulationHold { false };
    std::atomic<bool> recordAutomation { false };

    juce::Value gestureValue { juce::var (false) };
    juce::Value activeValue { juce::var (true) };
    // What the two values hold, for the audio thread, which may not read a juce::Value; set beside them.
    std::atomic<bool> gestureNow { false }, activeNow { true };

private:
    template <typename Edit>
    void changeSettings (Edit&& edit);
    template <typename Edit>
    void changeActiveSettings (Edit&& edit);
    void clampPlainValueIntoCurrentRange();
    void notifyListenersNow();
    void handleAsyncUpdate() override;

    // Depths live in fixed blocks that are allocated once and freed only with the object, so a reader on
    // another thread never sees storage go away.
    static constexpr int depthBlockSize = 32;
    using DepthBlock = std::array<std::atomic<float>, depthBlockSize>;
    std::array<std::atomic<DepthBlock*>, maxModulators / depthBlockSize> depthBlocks {};
    std::atomic<int> numModScalars { 0 };
    juce::SpinLock depthGrowthLock;

    std::atomic<int> beatMode { beatOff };
    std::atomic<int> scaleMask { noScaleMask };
    int offIconId = -1, onIconId = -1;

    std::atomic<float> hostValue { 0.0f };
    std::atomic<juce::uint32> hostWrites { 0 };
    std::atomic<float> modulationOffset { 0.0f };
    std::atomic<float> plainValue { 0.0f };

    Published<Settings> settings;
    std::atomic<int> activeMode { unquantisedMode };

    PublishedList<Listener*> listeners;

    juce::CriticalSection automationLock;
    juce::Array<AutomationPoint> automationRecord;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ParameterValueObject)
    JUCE_DECLARE_NON_COPYABLE (ParameterValueObject)
};

} // namespace tarnwick
