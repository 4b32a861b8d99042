/*
 * Shapes an attack, decay, sustain and release envelope, either as a gain for played notes or as a
 * modulation signal started by an input level. Both ways copy a ModState into a Run, step it
 * through finishStage and curveValue, and store it back. Notes use the current state: noteOn and
 * noteOff set the stage, then advance or applyToBuffer moves it on block by block. process() uses
 * the state it is given and makes that one current when the trigger starts it. Stage lengths are
 * kept in ms and refreshed on parameter changes and at each note block.
 */
#include "core/modulation/ADSRMod.h"

#include "core/modulation/ModulatorSupport.h"
#include "core/shared/MySharedData.h"
#include "dsp/StoredValue.h"

#include <cmath>

namespace tarnwick
{

namespace
{
const juce::Identifier triggerLevelKey ("triggerLevel");

// The lower limit also keeps the division by the stage length in curveValue away from zero.
constexpr float shortestStageMs = 0.1f, longestStageMs = 10000.0f;
constexpr float silenceDb = -100.0f;
constexpr int matchingSteps = 100; // the curve is searched in hundredths of its stage

float dbToGain (float dB)
{
    // At -100 dB and below the gain is exactly 0 instead of a tiny remainder; -6 dB gives about
    // 0.5.
    return dB <= silenceDb ? 0.0f : std::pow (10.0f, dB / 20.0f);
}

/** The gain of an envelope value, mapped through the "Sustain" range in dB. */
float gainFor (const juce::NormalisableRange<float>& range, float value)
{
    return dbToGain (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, value)));
}

float rmsOf (const juce::AudioBuffer<float>& buffer, int channel)
{
    // A channel the buffer lacks counts as silent, so callers may ask for channel 1 of a mono
    // buffer.
    return channel < buffer.getNumChannels() ? buffer.getRMSLevel (channel, 0, buffer.getNumSamples()) : 0.0f;
}
} // namespace

// The length of a number of measures in ms. A tempo or beat count of 0 is replaced by 120 and 4,
// which also avoids a division by zero. One measure of 4 beats at 120 bpm lasts 1 * 4 * 60000 /
// 120 = 2000 ms.
double measuresToMs (double measures, double bpm, double beatsPerBar)
{
    if (juce::exactlyEqual (bpm, 0.0))
        bpm = 120.0;

    if (juce::exactlyEqual (beatsPerBar, 0.0))
        beatsPerBar = 4.0;

    return measures * beatsPerBar * 60.0 * 1000.0 / bpm;
}

//==============================================================================
ADSRMod::Run::Run (const ModState& state)
    : stage (state.stage),
      elapsedMs (state.elapsed),
      gate (state.gate),
      value (state.value),
      releaseStart (state.releaseStart)
{}

// Writes back the same five values the constructor took. A value added to one side has to be added
// to the other, or it is lost between blocks.
void ADSRMod::Run::storeInto (ModState& state) const
{
    state.stage = stage;
    state.elapsed = elapsedMs;
    state.gate = gate;
    state.value = value;
    state.releaseStart = releaseStart;
}

//==============================================================================
ADSRMod::ADSRMod()
{
    modType = envelopeType;

    ParameterSetup (attack).displayName ("A").units ("ms").defaultNormalised (0.05f).startNormalised (0.3f);
    ParameterSetup (decay).displayName ("D").units ("ms").defaultNormalised (0.1f).startNormalised (0.3f);
    ParameterSetup (sustain).displayName ("S").units ("dB").skewForCentre (-6.0f).defaultNormalised (0.66f).startPlain (
        -12.0f);
    ParameterSetup (release).displayName ("R").units ("ms").defaultNormalised (0.3f).startPlain (500.0f);
    ParameterSetup (attackSlope).displayName ("slope").units ("%").defaultNormalised (0.3f).startNormalised (0.5f);
    ParameterSetup (decaySlope).displayName ("slope").units ("%").defaultNormalised (0.7f).startNormalised (0.5f);
    ParameterSetup (releaseSlope).displayName ("slope").units ("%").defaultNormalised (0.7f).startNormalised (0.5f);

    // Comes after the set-up above, because it reads the unit of the sustain as well as the plain
    // values.
    updateStageLengths();
    setCurrentState (new ModState());
    listenToParameters (*this, { &attack, &decay, &sustain, &release, &attackSlope, &decaySlope, &releaseSlope });
}

ADSRMod::~ADSRMod()
{
    // Turns weak references to this object null before its members are destroyed.
    masterReference.clear();
}

//==============================================================================
float ADSRMod::stageLengthMs (const MidiParam& param) const
{
    double length = param.getPlainValue();

    if (countsInMeasures (param))
    {
        const auto& transport = sharedData->sharedPlayHead;
        length = measuresToMs (length, transport.getBpm(), transport.getTimeSigNumerator());
    }

    // Applies to both units: 8 measures of 4 beats at 120 bpm come to 16000 ms and are held at
    // 10000.
    return juce::jlimit (shortestStageMs, longestStageMs, (float) length);
}

float ADSRMod::sustainLevelFromParameter() const
{
    const float value = sustain.getPlainValue();
    // The same level can be stored in two units: 50 % gives 0.5, and -6 dB gives about 0.5.
    // Anything above full level is held at 1.
    const float level = sustainInPercent.load() ? value / 100.0f : dbToGain (value);
    return juce::jlimit (0.0f, 1.0f, level);
}

void ADSRMod::updateStageLengths()
{
    // The unit is compared as text here and kept as a flag, so updateTimes, which runs for every
    // note block, needs no string comparison.
    sustainInPercent = sustain.getUnits() == "%";
    updateTimes();
}

// Uses the unit flag as updateStageLengths last left it; a change of unit has to go through that
// method.
void ADSRMod::updateTimes()
{
    attackMs = stageLengthMs (attack);
    decayMs = stageLengthMs (decay);
    releaseMs = stageLengthMs (release);
    sustainLevel = sustainLevelFromParameter();
}

void ADSRMod::setSampleRate (int rate)
{
    // A rate of 0 or less is ignored and the earlier one stays in use.
    if (rate <= 0)
        return;

    sampleRate = (float) rate;
    updateStageLengths();
}

void ADSRMod::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (! (sampleRate > 0.0f))
        return;

    if (source == &attack)
        attackMs = stageLengthMs (attack);
    else if (source == &decay)
        decayMs = stageLengthMs (decay);
    else if (source == &release)
        releaseMs = stageLengthMs (release);
    else if (source == &sustain)
        updateStageLengths();

    sendChangeMessage();
}

//==============================================================================
float ADSRMod::stageLength (int stage) const
{
    switch (stage)
    {
        case attackStage: return attackMs;
        case decayStage: return decayMs;
        case releaseStage: return releaseMs;
        // Idle and sustain have no length; 1 keeps the division in curveValue valid.
        default: return 1.0f;
    }
}

// The envelope value at the run's elapsed time, from 0 to 1. Decay falls from 1 to the sustain
// level: with a level of 0.2 and a curve value of 0.5 it gives 0.5 * 0.8 + 0.2 = 0.6. Release
// scales the same falling shape by the value it began at, so it starts without a jump from
// whatever stage came before.
float ADSRMod::curveValue (const Run& run) const
{
    const float t = juce::jlimit (0.0f, 1.0f, run.elapsedMs / stageLength (run.stage));
    const float level = sustainLevel;

    switch (run.stage)
    {
        case attackStage: return bezierCurve (t, 1.0f - attackSlope.getNormalisedValue());
        case decayStage: return (1.0f - bezierCurve (t, decaySlope.getNormalisedValue())) * (1.0f - level) + level;
        case sustainStage: return level;
        case releaseStage: return (1.0f - bezierCurve (t, releaseSlope.getNormalisedValue())) * run.releaseStart;
        default: return 0.0f;
    }
}

// The reverse of curveValue: the time within the stage at which the curve reaches the run's value.
// It tries the curve at 101 points and takes the first one past the value. If the curve were a
// straight line, a value of 0.5 in an attack of 200 ms would be passed at t = 0.51, giving 102 ms.
// The stage, and for a release also releaseStart, must be set before the call.
float ADSRMod::matchingTimeMs (const Run& run) const
{
    if (run.stage == attackStage)
    {
        if (run.value <= 0.0f)
            return 0.0f;

        const float k = 1.0f - attackSlope.getNormalisedValue();

        for (int i = 0; i <= matchingSteps; ++i)
            if (const float t = (float) i / matchingSteps; bezierCurve (t, k) > run.value)
                return t * attackMs;

        // No point lies above the value, as at full level: the attack counts as complete and the
        // next step moves on to the following stage.
        return attackMs;
    }

    if (run.stage == releaseStage)
    {
        // Nothing is left to fade, so the release counts as already over.
        if (run.value <= 0.0f)
            return releaseMs;

        const float k = releaseSlope.getNormalisedValue();

        for (int i = 0; i <= matchingSteps; ++i)
            if (const float t = (float) i / matchingSteps; run.value > (1.0f - bezierCurve (t, k)) * run.releaseStart)
                return t * releaseMs;

        return releaseMs;
    }

    return 0.0f;
}

// Moves the run on by at most one stage and tells whether it did. The time beyond the end is
// carried over: 10.5 ms into an attack of 10 ms becomes 0.5 ms of the next stage, so the timing
// does not depend on the block size. The end of a release closes the gate.
bool ADSRMod::finishStage (Run& run) const
{
    if (run.stage == attackStage && run.elapsedMs >= attackMs)
    {
        run.elapsedMs -= attackMs;
        run.stage = decayEnabled ? decayStage : sustainStage;
        return true;
    }

    if (run.stage == decayStage && run.elapsedMs >= decayMs)
    {
        run.elapsedMs -= decayMs;
        run.stage = sustainStage;
        return true;
    }

    if (run.stage == releaseStage && run.elapsedMs >= releaseMs)
    {
        run.stage = idle;
        run.value = 0.0f;
        run.gate = false;
        run.elapsedMs = 0.0f;
        return true;
    }

    return false;
}

void ADSRMod::stepBy (Run& run, int numSamples, float rate) const
{
    if (run.stage == idle)
        return;

    run.elapsedMs += (float) numSamples * 1000.0f / rate;

    // One block can pass several stages. With an attack of 5 ms and a decay of 3 ms, a step of 10
    // ms leaves 5 ms after the attack and then 2 ms in the sustain. The loop ends because each
    // change leads to a later stage, and sustain and idle have no end of their own.
    while (finishStage (run))
    {}

    run.value = curveValue (run);
}

// Begins from zero, unlike noteOn, which can carry on from the present level.
void ADSRMod::start (Run& run)
{
    run.stage = attackStage;
    run.gate = true;
    run.value = 0.0f;
    run.elapsedMs = 0.0f;
}

void ADSRMod::startRelease (Run& run)
{
    run.releaseStart = run.value;
    run.stage = releaseStage;
    run.elapsedMs = 0.0f;
}

float ADSRMod::rateForNotes() const
{
    // Notes may be played before setSampleRate has been called; 44100 stands in until then.
    return sampleRate > 0.0f ? sampleRate.load() : 44100.0f;
}

//==============================================================================
void ADSRMod::noteOn (bool resetLevel)
{
    auto* state = getCurrentStateUnlocked();
    Run run (*state);
    run.stage = attackStage;
    run.gate = true;

    // Without a reset the old value is kept, and matchingTimeMs turns it into the place in the
    // attack where the new note joins.
    if (resetLevel)
        run.value = 0.0f;

    run.elapsedMs = matchingTimeMs (run); // a retrigger carries on from the level it has reached
    run.storeInto (*state);
}

void ADSRMod::noteOff (bool allowTailOff)
{
    auto* state = getCurrentStateUnlocked();
    Run run (*state);

    if (allowTailOff)
    {
        // Has to be set before matchingTimeMs is called, which scales the release curve by it; a
        // value left from an earlier note would give a wrong time.
        run.releaseStart = run.value;
        run.stage = releaseStage;
        run.elapsedMs = matchingTimeMs (run);
    }
    else
    {
        // Without a tail the envelope ends at once, and the closed gate makes isActive() false
        // straight away. With a tail the gate stays open until finishStage reaches the end of the
        // release.
        run.value = 0.0f;
        run.stage = idle;
        run.elapsedMs = 0.0f;
        run.gate = false;
    }

    run.storeInto (*state);
}

bool ADSRMod::isActive() const
{
    auto* state = getCurrentStateUnlocked();
    // The gate and not the stage decides, so a note still fading out counts as active.
    return state != nullptr && state->gate;
}

void ADSRMod::reset()
{
    if (auto* state = getCurrentStateUnlocked())
    {
        // releaseStart can stay as it is, because every way into the release sets it anew.
        state->stage = idle;
        state->gate = false;
        state->value = 0.0f;
        state->elapsed = 0.0f;
    }

    sendChangeMessage();
}

float ADSRMod::advance (int numSamples)
{
    // The stage lengths follow their parameters here, block by block, as applyToBuffer's do.
    updateTimes();

    auto* state = getCurrentStateUnlocked();
    Run run (*state);

    if (run.stage == idle)
        return 0.0f;

    // Steps the whole block at once, so the result is the value at the block's end, from 0 to 1
    // and without the dB mapping of applyToBuffer.
    stepBy (run, numSamples, rateForNotes());
    run.storeInto (*state);
    return run.value;
}

void ADSRMod::applyToBuffer (juce::AudioBuffer<float>& buffer)
{
    // Switched off, it leaves the audio as it is and does not move the envelope on.
    if (! applyEnabled)
        return;

    updateTimes();

    auto* state = getCurrentStateUnlocked();
    Run run (*state);

    // An idle envelope at 0 silences the buffer outright, whatever gain the sustain range gives
    // for 0.
    if (run.stage == idle && juce::exactlyEqual (run.value, 0.0f))
    {
        buffer.clear();
        outputLevel = 0.0f;
        return;
    }

    const float rate = rateForNotes();
    const auto& gainRange = sustain.getRange();
    // At most two channels are shaped; further ones pass unchanged.
    const int numChannels = juce::jmin (2, buffer.getNumChannels());
    float* channels[2] {};

    for (int c = 0; c < numChannels; ++c)
        channels[c] = buffer.getWritePointer (c);

    // The gain is converted again only when the envelope moves, so a held sustain costs no conversions.
    float convertedValue = run.value, gain = gainFor (gainRange, run.value);
    const int n = buffer.getNumSamples();

    for (int i = 0; i < n; ++i)
    {
        if (run.stage == sustainStage)
        {
            // The sustain holds its level until the note ends: the rest of the block takes one gain. The
            // time still counts on, sample by sample as the curve would count it.
            const float level = sustainLevel;

            // Added one by one, since a single float multiplication could round differently from
            // the sample steps.
            for (int j = i; j < n; ++j)
                run.elapsedMs += 1000.0f / rate;

            run.value = level;

            if (! juce::exactlyEqual (run.value, convertedValue))
                gain = gainFor (gainRange, run.value);

            for (int c = 0; c < numChannels; ++c)
                juce::FloatVectorOperations::multiply (channels[c] + i, gain, n - i);

            break;
        }

        // The envelope moves before its gain is applied, so the first sample already has the value
        // one step on.
        stepBy (run, 1, rate);

        if (! juce::exactlyEqual (run.value, convertedValue))
        {
            convertedValue = run.value;
            gain = gainFor (gainRange, run.value);
        }

        for (int c = 0; c < numChannels; ++c)
            channels[c][i] *= gain;
    }

    run.storeInto (*state);
    // Measured after the gain has been applied, as the mean of two channels; in a mono buffer the
    // missing one counts as 0.
    outputLevel = 0.5f * (rmsOf (buffer, 0) + rmsOf (buffer, 1));
}

//==============================================================================
void ADSRMod::process (const ModState::Ptr& state)
{
    beginBlock (state);

    // The shared rate is the one the modulation pass runs at, oversampled in the synth.
    const float rate =
        sharedData->deviceSetup.sampleRate > 0.0 ? (float) sharedData->deviceSetup.sampleRate : rateForNotes();
    const float level = state->inputLevel, trigger = triggerLevel;
    Run run (*state);
    bool started = false;

    // A closed gate opens only above the trigger. While it is open, a level below the trigger
    // starts the release and a level above it during the release starts a new attack. A level
    // equal to the trigger changes nothing, so a running stage goes on.
    if (! run.gate)
    {
        if (level > trigger)
        {
            start (run);
            started = true;
        }
    }
    else if (run.stage != releaseStage)
    {
        if (level < trigger)
            startRelease (run);
    }
    else if (level > trigger)
    {
        start (run);
        started = true;
    }
    else if (level < trigger)
    {
        startRelease (run); // under a low input the release keeps starting again from where it is
    }

    if (started)
        setCurrentState (state);

    if (! run.gate)
    {
        run.storeInto (*state);
        return;
    }

    lastInputLevel = level;

    const float stepMs = 1000.0f / rate;
    const int numSamples = state->numSamples;
    // The loop runs for the whole block to keep the time right, but writes only as far as each
    // destination has room.
    const int numStored = juce::jmin (numSamples, state->values.size());
    const int numInBlock = juce::jmin (numSamples, (int) state->block.size());
    float* values = state->values.getRawDataPointer();

    for (int i = 0; i < numSamples; ++i)
    {
        run.elapsedMs += stepMs;
        // One call per sample is enough at usual rates: at 44100 Hz a step is about 0.023 ms,
        // while the shortest stage lasts 0.1 ms.
        finishStage (run);

        // When the release ends within the block, finishStage has set the value to 0, and the
        // remaining samples are written as 0.
        if (run.gate)
            run.value = curveValue (run);

        if (i < numStored)
            values[i] = run.value;

        if (i < numInBlock)
            state->block[(size_t) i] = run.value;
    }

    run.storeInto (*state);

    // Several states may pass through here, but only the current one feeds the history, with one
    // value per block.
    if (getCurrentStateUnlocked() == state.get())
        history.pushSample (run.value);
}

//==============================================================================
void ADSRMod::saveState (juce::ValueTree tree)
{
    saveParameters (tree,
                    { &attack, &decay, &sustain, &release, &attackSlope, &decaySlope, &releaseSlope, &range, &sync });
    tree.setProperty (triggerLevelKey, (double) triggerLevel.load(), nullptr);
}

void ADSRMod::loadState (juce::ValueTree tree)
{
    loadParameters (tree,
                    { &attack, &decay, &sustain, &release, &attackSlope, &decaySlope, &releaseSlope, &range, &sync });
    // A tree without the property leaves the trigger level as it was.
    triggerLevel = readNumber (tree, triggerLevelKey, triggerLevel.load());
    // Loading may have changed the sustain's unit, so the flag is refreshed together with the
    // lengths.
    updateStageLengths();
}

} // namespace tarnwick
