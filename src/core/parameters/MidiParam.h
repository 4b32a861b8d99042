#pragma once

#include "core/parameters/MidiLearner.h"
#include "core/parameters/ParameterValueObject.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <optional>

namespace tarnwick
{

/** The one parameter class: a host-automatable ranged parameter with MIDI learn, whose value lives in a
    ParameterValueObject that linked parameters share.

    Host values are normalised 0..1; DSP reads the plain value (getPlainValue), which adds the modulation and
    per-note offsets to the host value, maps it through the range, keeps it in the current range and quantises it.

    Threads: the audio thread calls setValue, setModulationOffset, handleMidiValue and the per-note operations;
    widgets call setNormalisedValue and the gestures on the message thread; loadState runs on the load thread.
    Each float is written whole without a lock. What must reach the host from the audio thread is posted to the
    message thread holding a weak reference; change messages from other threads wait, without heap or lock,
    until the message thread sends them. The host is told of values from the message thread; an older value it
    hands back while a newer one is on its way to it is not taken. A value object dropped by relinking is kept
    alive until the audio thread can no longer be reading it.
*/
class MidiParam : public MidiLearner,
                  public juce::RangedAudioParameter,
                  public ParameterValueObject::Listener,
                  public juce::Value::Listener,
                  private juce::Timer
{
public:
    static constexpr int versionHint = 909;

    /** While true, gestures go to the host at once; while false, through the message thread. The top-level
        prepare step clears it for hosts that want gestures on the message thread. */
    static inline std::atomic<bool> directHostGestures { true };

    /** How the processor saves the parameter: 0 in every state, 1 only in the host's state, not in presets. */
    enum SaveMode
    {
        savedEverywhere = 0,
        savedForHostOnly = 1
    };

    /** How MIDI values act: directly, as an on/off toggle per press, or as a gate that follows the press. */
    enum ButtonMode
    {
        directButton = 0,
        toggleButton = 1,
        gateButton = 2
    };

    MidiParam (const juce::String& name, juce::NormalisableRange<float> range);
    MidiParam (const juce::String& name, MidiParam* linkedTo);
    explicit MidiParam (MidiParam* source);
    ~MidiParam() override;

    //==============================================================================
    // The host's view.
    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    juce::String getName (int maximumStringLength) const override;
    juce::String getLabel() const override;
    bool isBoolean() const override;
    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;
    bool isOrientationInverted() const override { return isInverted(); }
    bool isAutomatable() const override { return true; }
    bool isMetaParameter() const override { return isMeta; }
    juce::String getCurrentValueAsText() const override;
    const juce::NormalisableRange<float>& getNormalisableRange() const override;

    void handleMidiValue (float value, double time) override;
    int getMidiValue() override;

    //==============================================================================
    ParameterValueObject* getValueObject() const noexcept { return liveValueObject.load(); }
    float getPlainValue() const noexcept;
    float getNormalisedValue() const noexcept;
    float getModulationOffset() const noexcept;
    float getParamModOffset() const noexcept { return paramModOffset.load (std::memory_order_relaxed); }
    juce::String getUnits() const;
    juce::NormalisableRange<float> getRange() const;
    juce::NormalisableRange<float> getCurrentRange() const;
    bool isQuantised() const;
    bool isModulated() const;
    bool isActive() const;
    bool isGestureInProgress() const;
    bool isParamModActive() const noexcept { return perNoteBase >= 0.0f; }
    float applySkew (float proportion) const;
    /** The normalised value that the parameter's default stands for: where a reset, or a state that lacks
        the parameter, puts it. Not mirrored by inversion. */
    float getDefaultNormalisedValue() const;

    //==============================================================================
    void setNormalisedValue (float value, bool notify, double time);
    void setPlainValue (float plain);
    void setModulationOffset (float offset);
    void setCurrentRange (float min, float max);
    void setRange (float min, float max);
    void setSkewFactor (double skew);
    void setSkewForCentre (float centre);
    void setDefaultValue (float value, bool isNormalised);
    void setBeatQuantisation (int mode);
    void setPitchQuantisation (int mask);
    void setBaseKey (int key);
    void setModeRange (int mode, juce::NormalisableRange<float> range, int baseKey, int mask);
    void setUnits (const juce::String& text);
    void setActive (bool shouldBeActive);
    void setChoices (const juce::StringArray& names, bool shouldBeChoice);
    void setIntegerValues (bool shouldBeWhole);
    void setColour (juce::Colour colour, bool solid = true);
    juce::Colour getColour() const;

    /** Icons by their number in the look-and-feel; widgets fetch the path from the theme. */
    void setIcon (int iconId);
    void setSecondIcon (int iconId);
    void setValueObject (ParameterValueObject* newValueObject);
    void linkTo (MidiParam* source, bool takeName);

    /** Sends the change messages that other threads have left waiting for the message thread, and runs the
        deferred calls they asked for (DeferredCall). The message
        thread does so every few milliseconds; a driver that turns the message loop between audio blocks may
        call it first. Message thread. */
    static void deliverWaitingChanges();

    /** Marks the calling thread as inside an audio callback for as long as it lives, so that change messages
        wait for the message thread even where a host runs audio on that thread. */
    struct AudioCallbackScope
    {
        AudioCallbackScope() noexcept;
        ~AudioCallbackScope();
        JUCE_DECLARE_NON_COPYABLE (AudioCallbackScope)
    };

    //==============================================================================
    void beginGesture();
    void endGesture();
    void notifyHost();

    //==============================================================================
    void saveState (juce::ValueTree parent);
    /** loadHostValue, then loadModulationDepths. */
    void loadState (juce::ValueTree parent);
    /** What the host sees of the saved parameter: its value with the ranges, modes and units it is read
        through. */
    void loadHostValue (juce::ValueTree parent);
    /** The saved parameter's depths for the modulators. */
    void loadModulationDepths (juce::ValueTree parent);
    /** Whether a state holds depths of this parameter that loadModulationDepths takes. */
    bool hasStoredDepths (const juce::ValueTree& parent) const;
    /** The host reads the value as it stands now, as a VST 3 host does the moment a restore returns. */
    void hostReadsValueNow();
    void saveToSettings (juce::ValueTree settingsTree);
    void loadFromSettings (juce::ValueTree settingsTree);

    //==============================================================================
    // Per-note (MPE) modulation, on the audio thread.
    void applyParamMod (float amount);
    void advanceParamMod (int numSamples)
    {
        // Most parameters have no per-note modulation running: they are passed over without a call.
        if (perNoteBase >= 0.0f || perNoteOffset.isSmoothing())
            stepParamMod (numSamples);
    }
    void releaseParamMod (bool rampToZero);
    void clearParamMod();

    //==============================================================================
    bool isMeta = false;
    std::atomic<float> perNoteDepth { 0.5f }; ///< set on the message thread, read by the voices on the audio thread
    juce::StringArray choiceNames;
    bool isChoice = false;
    juce::String textPrefix;
    std::atomic<int> buttonMode { directButton };
    bool offTint = false;                          ///< a parameter button shows itself in a shifted tint while off
    std::atomic<int> saveMode { savedEverywhere }; // read by a host's save on any thread
    /** Saved with the processor's state but not loaded from it: the parameter stands for one of an effect
        slot's, whose own state restores the value once the slot has its effect again. */
    bool restoredBySource = false;

protected:
    float getValueForFineMapping() override { return getValue(); }

private:
    void valueObjectChanged (ParameterValueObject& changed) override;
    void hostValueSet (ParameterValueObject& changed, const ParameterValueObject::Listener* setter,
                       float hostValueBefore) override;
    void valueChanged (juce::Value& value) override;
    void timerCallback() override;

    bool isRegistered() const { return getParameterIndex() != -1; }
    static float settle (float plain, const ParameterValueObject& vo, const ParameterValueObject::ModeSettings& mode);
    /** What DSP hears for a host value: offsets added, mapped, kept in range, quantised. */
    float heardPlainValue (const ParameterValueObject& vo, float hostValue) const;
    /** The value pipeline of setNormalisedValue, without counting as a set of the parameter. */
    void applyNormalisedValue (float value, bool notify, double time);
    float unmodulatedPlainValue() const;
    void keepPlainValue (float unmodulatedPlain);
    void storePerNotePlainValue (float normalised);
    void publishParamModOffset() noexcept
    {
        paramModOffset.store (perNoteOffset.getCurrentValue(), std::memory_order_relaxed);
    }
    void startGesture();
    void finishGesture();
    void attach (ParameterValueObject* vo);
    void detach();
    void loadRanges (const juce::ValueTree& child);
    void loadDepths (const juce::ValueTree& child);

    /** A change message: sent at once on the message thread, left waiting from any other thread. */
    void announceChange();
    /** True on the message thread outside an audio callback: juce::Values may be written there. */
    static bool mayWriteValues();
    /** Gives the value object's gesture and active values, and a colour set on another thread, what the
        parameter holds now. Message thread. */
    void syncSharedValues();
    /** Leaves the change message, and the host's notification when one waits, for the message thread. */
    void leaveWaiting();
    /** Sends the host the value, when a notification waits. Message thread. */
    void tellHostIfWaiting();
    static void startDeliveringWaitingChanges();
    void takeOutOfWaitingChanges();

    ParameterValueObject::Ptr valueObject;
    std::atomic<ParameterValueObject*> liveValueObject { nullptr };
    juce::Value gestureValue, activeValue; // refer to the value object's

    void stepParamMod (int numSamples);

    float perNoteBase = -1.0f;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> perNoteOffset; // the audio thread's
    std::atomic<float> paramModOffset { 0.0f };                                  // its value, for any thread
    bool perNoteReleasing = false;

    std::atomic<int> lastSetTime { -1 }; // millisecond counter at the last setNormalisedValue, not modulation
    std::atomic<float> lastRequestedValue { -1.0f };
    std::atomic<bool> hostNotificationPending { false };
    std::atomic<float> valueHostHeard { -1.0f };  // the value the host last set or was told; none at first
    std::atomic<float> valueToldHost { -1.0f };   // the value the host was last told; none at first
    std::atomic<bool> changeNotYetTold { false }; // the value moved after that, and the host is yet to hear it
    // What the host's editor side still holds of a value that a host write to another parameter moved: the
    // value before that write. None once the host has been told.
    std::atomic<float> valueBeforeSharedWrite { -1.0f };
    bool hostGestureOpen = false; // message thread: a gesture begun through the message thread awaits its end

    // A colour set off the message thread, for the message thread to put in place.
    std::atomic<juce::uint32> waitingColour { 0 };
    std::atomic<bool> colourWaiting { false }, waitingColourSolid { true };

    // A lock-free stack of parameters whose change message waits for the message thread.
    std::atomic<bool> changeWaiting { false };
    MidiParam* nextWaiting = nullptr;
    static inline std::atomic<MidiParam*> waitingHead { nullptr };

    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiParam)
    JUCE_DECLARE_NON_COPYABLE (MidiParam)
};

} // namespace tarnwick
