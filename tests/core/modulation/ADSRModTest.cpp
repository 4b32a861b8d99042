/*
 * Drives the envelope in two ways: as a modulator whose gate follows the input level of a state,
 * and as a note envelope run by noteOn, noteOff and advance or applyToBuffer. A changed time
 * parameter reaches the stage lengths through a dispatched message or a call of
 * updateStageLengths, so a test that sets times and then runs the envelope does one of these
 * first. Expected values come from straight or bent lines between zero, one and the sustain level.
 */
#include "core/modulation/ADSRMod.h"
#include "ModulatorFixtures.h"
#include "support/ProcessorRig.h"

#include <gtest/gtest.h>

namespace tarnwick
{
using namespace testing;

namespace
{
constexpr double noteRate = 48000.0;

int samplesFor (double ms)
{
    return (int) std::lround (ms * noteRate / 1000.0);
}

/** An envelope for notes at 48 kHz with the given times, its slopes straight. */
struct NoteEnvelope
{
    NoteEnvelope (float attackMs, float decayMs, float releaseMs)
    {
        envelope.setSampleRate ((int) noteRate);
        envelope.attack.setPlainValue (attackMs);
        envelope.decay.setPlainValue (decayMs);
        envelope.release.setPlainValue (releaseMs);
        // This comes last because the stage lengths depend on the rate and the times set above.
        envelope.updateStageLengths();
    }

    ADSRMod envelope;
};
} // namespace

TEST (ADSRMod, TriggeredInAListItCountsAtTheSharedRate)
{
    const SharedRate rate (88200.0);
    ADSRMod envelope;
    envelope.attack.setPlainValue (1000.0f);
    ProcessorRig::dispatchPendingMessages(); // the envelope hears its parameter change
    ASSERT_NEAR (envelope.attackMs, 1000.0f, 0.01f);

    auto state = stateWithLevel (1.0f, 0);
    // Half a second at 88.2 kHz is 44100 samples, half of a 1000 ms attack, hence 0.5. An envelope
    // counting at 48 kHz would already be at about 0.92.
    EXPECT_NEAR (runFor (envelope, state, 0.5, 88200.0), 0.5f, 0.02f);
    EXPECT_EQ (state->stage, ADSRMod::attackStage);
    EXPECT_EQ (envelope.getCurrentState(), state) << "a triggered state is the one shown";
    EXPECT_NEAR (state->values[100], state->block[100], 1.0e-6f);
}

TEST (ADSRMod, FollowsTheInputAcrossTheTriggerLevel)
{
    const SharedRate rate (48000.0);
    ADSRMod envelope;
    auto state = stateWithLevel (0.2f, 0);

    EXPECT_EQ (runFor (envelope, state, 0.1, 48000.0), 0.0f) << "below the trigger nothing starts";
    EXPECT_FALSE (state->gate);

    state->inputLevel = 0.8f;
    runFor (envelope, state, 2.0, 48000.0);
    EXPECT_EQ (state->stage, ADSRMod::sustainStage) << "a steady input above the trigger holds the sustain";
    // The held value is the sustain level and not the input's 0.8: the input opens the gate but
    // does not scale the output.
    EXPECT_NEAR (state->value, envelope.sustainLevel, 1.0e-6f);
    EXPECT_NEAR (envelope.lastInputLevel, 0.8f, 1.0e-6f);

    state->inputLevel = 0.1f;
    // Copied now, because the next run overwrites the value in the state.
    const float before = state->value;
    const float after = runFor (envelope, state, 0.3, 48000.0);
    EXPECT_EQ (state->stage, ADSRMod::releaseStage);
    EXPECT_LT (after, before * 0.9f);
}

TEST (ADSRMod, SlopesBendTheAttackAndStraightStagesAreLines)
{
    struct Case
    {
        // A slope of -100 normalises to 0, so k is 1 and the half-way value is 0.25 + 0.5 = 0.75.
        // A slope of 0 gives k = 0.5 and the straight 0.5; a slope of 100 gives k = 0 and 0.25.
        float slopePercent, halfwayValue;
    };

    // B (0.5, k) = 0.25 + 0.5 k, with k = 1 - normalised slope.
    for (const auto& c : { Case { -100.0f, 0.75f }, Case { 0.0f, 0.5f }, Case { 100.0f, 0.25f } })
    {
        NoteEnvelope note (100.0f, 100.0f, 100.0f);
        note.envelope.attackSlope.setPlainValue (c.slopePercent);
        note.envelope.noteOn (true);
        EXPECT_NEAR (note.envelope.advance (samplesFor (50.0)), c.halfwayValue, 1.0e-3f) << c.slopePercent;
    }

    NoteEnvelope note (100.0f, 100.0f, 100.0f);
    EXPECT_NEAR (note.envelope.sustainLevel, 0.251f, 0.001f) << "-12 dB";
    note.envelope.noteOn (true);
    EXPECT_NEAR (note.envelope.advance (samplesFor (100.0)), 1.0f, 1.0e-3f);
    const float s = note.envelope.sustainLevel;
    // With s at about 0.251 this is 0.5 × 0.749 + 0.251, or about 0.626.
    EXPECT_NEAR (note.envelope.advance (samplesFor (50.0)), 0.5f * (1.0f - s) + s, 1.0e-3f) << "half-way down";
    // The first 50 ms finish the decay and the rest is sustain, so the value must sit on the level
    // almost exactly.
    EXPECT_NEAR (note.envelope.advance (samplesFor (100.0)), s, 1.0e-6f);
}

TEST (ADSRMod, RetriggersFromThePresentLevelAndStopsWithoutATail)
{
    NoteEnvelope note (100.0f, 100.0f, 400.0f);
    auto& envelope = note.envelope;
    envelope.noteOn (true);
    envelope.advance (samplesFor (300.0));
    envelope.noteOff (true);
    // The 300 ms before noteOff cover attack, decay and 100 ms of sustain. Half of the 400 ms
    // release then leaves about half of 0.251, roughly 0.126, which lies between the two limits
    // below.
    const float released = envelope.advance (samplesFor (200.0));
    ASSERT_GT (released, 0.05f);
    ASSERT_LT (released, envelope.sustainLevel);

    envelope.noteOn (false);
    // One sample of a 4800-sample attack adds almost nothing, so the value stays near 0.126. A
    // restart from zero would give about 0.0002 and miss the tolerance.
    EXPECT_NEAR (envelope.advance (1), released, 0.02f) << "the attack carries on from where the release was";
    EXPECT_TRUE (envelope.isActive());

    // With false, the note ends at once and the 400 ms release is skipped.
    envelope.noteOff (false);
    EXPECT_FALSE (envelope.isActive());
    EXPECT_EQ (envelope.advance (64), 0.0f);

    juce::AudioBuffer<float> buffer (2, 64);

    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 1.0f, 64);

    envelope.applyToBuffer (buffer);
    // Taking write pointers above reset this flag, so it is set again only if the buffer was truly
    // cleared and not multiplied by zero.
    EXPECT_TRUE (buffer.hasBeenCleared());
    EXPECT_EQ (buffer.getMagnitude (0, 64), 0.0f);
}

TEST (ADSRMod, ScalesABlockByItsCurveMappedThroughTheSustainRangeAtEverySample)
{
    // One envelope scales blocks of ones; a twin steps sample by sample. The block's gains must be the
    // twin's values mapped to dB through the "Sustain" range, through attack, decay, a long sustain, and a
    // release that starts inside a block, until a block starts with the envelope ended.
    NoteEnvelope scaling (5.0f, 10.0f, 30.0f), stepping (5.0f, 10.0f, 30.0f);
    scaling.envelope.noteOn (true);
    stepping.envelope.noteOn (true);

    const auto& range = stepping.envelope.sustain.getRange();
    auto gainOf = [&range] (float value)
    {
        const auto dB = range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, value));
        // At -100 dB or less the gain is exactly zero and not the 0.00001 that the formula would
        // give.
        return dB <= -100.0f ? 0.0f : std::pow (10.0f, dB / 20.0f);
    };

    juce::AudioBuffer<float> buffer (2, 512);
    int mismatches = 0;

    for (int block = 0; block < 40; ++block)
    {
        // Block 30 is cut to 200 samples so that the release starts off the 512 grid. At 48 kHz
        // the release takes 1440 samples: it ends inside block 33, and blocks 34 to 39 start with
        // the envelope ended.
        const int releaseAt = block == 30 ? 200 : -1;
        const int length = releaseAt > 0 ? releaseAt : 512;

        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 1.0f, 512);

        buffer.setSize (2, length, false, false, true);
        scaling.envelope.applyToBuffer (buffer);
        // Asked before stepping, because the envelope can end within a block. The samples after
        // that end still go through gainOf; plain zero is expected only from the next block on.
        const bool ended = ! stepping.envelope.isActive(); // then whole blocks fall silent

        for (int i = 0; i < length; ++i)
        {
            const auto value = stepping.envelope.advance (1);
            const auto expected = ended ? 0.0f : gainOf (value);
            mismatches += juce::exactlyEqual (buffer.getSample (0, i), expected)
                                  && juce::exactlyEqual (buffer.getSample (1, i), expected)
                              ? 0
                              : 1;
        }

        buffer.setSize (2, 512, false, false, true);

        if (releaseAt > 0)
        {
            scaling.envelope.noteOff (true);
            stepping.envelope.noteOff (true);
        }
    }

    EXPECT_EQ (mismatches, 0);
    EXPECT_FALSE (scaling.envelope.isActive()) << "the release has ended";
}

TEST (ADSRMod, BeatModeTimesFollowTheSharedTempo)
{
    ADSRMod envelope;
    envelope.attack.setBeatQuantisation (ParameterValueObject::beatStraight);
    envelope.attack.setPlainValue (1.0f);
    envelope.updateStageLengths();

    EXPECT_EQ (envelope.attack.getUnits(), "meas");
    EXPECT_NEAR (envelope.attackMs, 2000.0f, 0.01f) << "one measure of 4/4 at 120 bpm";
    // Half a measure of four beats at 120 bpm is 2 × 500 ms. The zeros stand for an unknown tempo
    // and metre, which could not be divided by.
    EXPECT_NEAR (measuresToMs (0.5, 0.0, 0.0), 1000.0, 1.0e-9) << "tempo and metre fall back to 120 and 4";
}

TEST (ADSRMod, KeepsItsSettingsAndTriggerLevelInAState)
{
    ADSRMod original;
    original.attack.setPlainValue (250.0f);
    original.sustain.setPlainValue (-6.0f);
    original.releaseSlope.setPlainValue (40.0f);
    original.triggerLevel = 0.2f;

    juce::ValueTree saved ("mod0");
    original.saveState (saved);

    ADSRMod restored;
    restored.loadState (saved);
    EXPECT_NEAR (restored.attack.getPlainValue(), 250.0f, 0.01f);
    EXPECT_NEAR (restored.attackMs, 250.0f, 0.01f) << "stage lengths follow the load";
    EXPECT_NEAR (restored.sustainLevel, decibels (-6.0f), 1.0e-3f);
    EXPECT_NEAR (restored.releaseSlope.getPlainValue(), 40.0f, 1.0e-3f);
    EXPECT_FLOAT_EQ (restored.triggerLevel, 0.2f);

    juce::ValueTree withoutLevel ("mod0");
    restored.loadState (withoutLevel);
    EXPECT_FLOAT_EQ (restored.triggerLevel, 0.2f) << "a state without it keeps the present level";
}

} // namespace tarnwick
