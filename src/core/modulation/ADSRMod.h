#pragma once

#include "core/modulation/AutoMod.h"

#include <atomic>

namespace tarnwick
{

/** A measure length in milliseconds; a tempo of 0 counts as 120 bpm and 0 beats per bar as 4. */
double measuresToMs (double measures, double bpm, double beatsPerBar);

/** The envelope: attack, decay, sustain and release along quadratic curves bent by three slopes.

    One state machine serves three roles. In a processor's modulator list the input level crossing
    `triggerLevel` starts and releases it (`process`); in a voice, notes drive it through `noteOn`, `noteOff`
    and `advance` or `applyToBuffer`, which use the modulator's current state. Times are in ms, or in beat
    mode in measures of the shared tempo. Every change of a parameter is passed on as a change message.

    Threads: `process`, the note operations, `advance` and `applyToBuffer` run on the audio thread; the stage
    lengths and sustain level are recomputed there and on the message thread (atomics). Editors read the
    current state's stage and time, `lastInputLevel` and `outputLevel`, and set `triggerLevel`.
*/
class ADSRMod final : public AutoMod, public juce::ChangeListener, public juce::ChangeBroadcaster
{
public:
    enum Stage : int
    {
        idle = 0,
        attackStage = 1,
        decayStage = 2,
        sustainStage = 3,
        releaseStage = 4
    };

    ADSRMod();
    ~ADSRMod() override;

    void process (const ModState::Ptr& state) override;
    void loadState (juce::ValueTree tree) override;
    void saveState (juce::ValueTree tree) override;
    juce::Component* createUI() override;

    /** Starts the attack, from 0 when resetLevel is set, else from the present level. */
    void noteOn (bool resetLevel);

    /** Starts the release from the present level, or with no tail silences at once. */
    void noteOff (bool allowTailOff);

    bool isActive() const;

    /** Idle and silent, then a change message. */
    void reset();

    /** Steps the envelope by a block and returns its new value; 0 when idle. */
    float advance (int numSamples);

    /** Multiplies both channels by the envelope, mapped to a gain through the "Sustain" range. */
    void applyToBuffer (juce::AudioBuffer<float>& buffer);

    void setSampleRate (int rate);

    /** Recomputes the stage lengths and sustain level, taking the sustain's units (dB or %) afresh. Not for
        the audio thread, which never reads the units text and keeps the lengths up to date by itself. */
    void updateStageLengths();

    /** The running state of one envelope, copied out of a `ModState` for a block and back again. */
    struct Run
    {
        explicit Run (const ModState& state);
        void storeInto (ModState& state) const;

        int stage;
        float elapsedMs;
        bool gate;
        float value, releaseStart;
    };

    /** The envelope's value at a stage and time in it. */
    float curveValue (const Run& run) const;

    std::atomic<float> attackMs { 1000.0f }, decayMs { 1000.0f }, releaseMs { 1000.0f };
    std::atomic<float> lastInputLevel { 0.0f };
    std::atomic<float> triggerLevel { 0.5f };
    std::atomic<bool> applyEnabled { true };
    std::atomic<float> sustainLevel { 0.0f };
    std::atomic<float> sampleRate { 44100.0f };
    std::atomic<bool> decayEnabled { true };
    std::atomic<float> outputLevel { 0.0f };

    MidiParam attack { "Attack", { 0.1f, 6000.0f, 0.0f, 0.3f } };
    MidiParam decay { "Decay", { 0.1f, 5000.0f, 0.0f, 0.3f } };
    MidiParam sustain { "Sustain", { -80.0f, 0.0f } };
    MidiParam release { "Release", { 1.0f, 5000.0f, 0.0f, 0.3f } };
    MidiParam attackSlope { "Attack Slope", { -100.0f, 100.0f } };
    MidiParam decaySlope { "Decay Slope", { -100.0f, 100.0f } };
    MidiParam releaseSlope { "Release Slope", { -100.0f, 100.0f } };

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    float stageLengthMs (const MidiParam& param) const;
    float sustainLevelFromParameter() const;

    /** The stage lengths and sustain level from the parameters' values and modes, which are atomics. */
    void updateTimes();

    std::atomic<bool> sustainInPercent { false }; // the sustain's units, read where a text may be read
    float stageLength (int stage) const;

    /** Moves on to the next stage once the time in this one has run out; true when it did. */
    bool finishStage (Run& run) const;

    void stepBy (Run& run, int numSamples, float rate) const;
    static void start (Run& run);
    static void startRelease (Run& run);

    /** The time into the attack or release at which the curve meets the present value. */
    float matchingTimeMs (const Run& run) const;
    float rateForNotes() const;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ADSRMod)
    JUCE_DECLARE_NON_COPYABLE (ADSRMod)
};

} // namespace tarnwick

template <>
struct juce::ContainerDeletePolicy<tarnwick::ADSRMod> : tarnwick::ModulatorDeletePolicy
{
};
