/*
 * Tests a step sequencer that keeps its pattern as a grid of points in -1..1, eight to each of the
 * sixteen default steps. Drawing, filling, loading and recording write the grid; dest and amt
 * shape the points between step starts. process reads the grid at the place given by the shared
 * transport, then writes the position to the state's elapsed and the output to its value. Tests
 * that depend on a position sync the shared play head before they call process.
 */
#include "core/modulation/SeqMod.h"
#include "ModulatorFixtures.h"
#include "support/TransportPlayHead.h"

#include <gtest/gtest.h>

namespace tarnwick
{
using namespace testing;

namespace
{
/** Draws one value at the start of each of the sixteen steps. */
void drawSixteenSteps (SeqMod& sequencer, const std::array<float, 16>& values)
{
    // Positions are fractions of the pattern. Sixteenths are exact in a float, so a step start
    // cannot slip into the step before it: step 5 is exactly 0.3125.
    for (int step = 0; step < 16; ++step)
        sequencer.drawStep ((float) step / 16.0f, values[(size_t) step]);
}

/** The sequencer's position and output with the shared transport at a quarter-note position. */
float positionAt (SeqMod& sequencer, double quarterNotes, int numerator)
{
    const double rate = 48000.0;
    TransportPlayHead transport (120.0, numerator, 4);
    transport.setSampleRate (rate);
    // At 120 bpm a quarter note lasts half a second, so 4.5 quarters become 4.5 x 0.5 x 48000 =
    // 108000 samples.
    transport.setPositionInSamples ((juce::int64) std::llround (quarterNotes * 0.5 * rate));
    getSharedData()->sharedPlayHead.syncToHost (&transport);

    auto state = stateWithLevel (0.0f, 64);
    sequencer.process (state);
    return state->elapsed;
}
} // namespace

TEST (SeqMod, HasSixteenStepsThroughAnyRoundTripOfItsSkewedRange)
{
    SeqMod sequencer;
    EXPECT_EQ (sequencer.getNumSteps(), 16);
    EXPECT_EQ (sequencer.steps.getPlainValue(), 16.0f);

    // Going through 0..1 and back may return a count just below the whole number, such as 22.9999
    // for 23. The count has to be rounded, as cutting off the fraction would lose a step.
    for (int steps : { 4, 7, 16, 23, 64 })
    {
        sequencer.steps.setNormalisedValue (sequencer.steps.convertTo0to1 ((float) steps), true, 0.0);
        EXPECT_EQ (sequencer.getNumSteps(), steps);

        juce::ValueTree saved ("mod0");
        sequencer.saveState (saved);
        SeqMod restored;
        restored.loadState (saved);
        EXPECT_EQ (restored.getNumSteps(), steps);
    }
}

TEST (SeqMod, ShapesThePointsBetweenStepsTowardsTheirDestination)
{
    std::array<float, 16> values {};

    // Repeats -0.5, -0.25, 0, 0.25, so the first step is -0.5, the second -0.25 and the last 0.25.
    for (int i = 0; i < 16; ++i)
        values[(size_t) i] = (float) (i % 4) * 0.25f - 0.5f;

    struct Case
    {
        float dest, amount;
        float midFirst, midLast; // half-way through the first step (index 4) and the last (index 124)
    };

    const float first = values[0], second = values[1], last = values[15];

    // At full amount the middle of a step lies half-way to its destination. Towards the next step
    // the first gives (-0.5 - 0.25) / 2 = -0.375, and the last, which wraps to the first, gives
    // (0.25 - 0.5) / 2 = -0.125. At amount 0 the step stays flat.
    for (const auto& c : { Case { SeqMod::nextStep, 100.0f, 0.5f * (first + second), 0.5f * (last + first) },
                           Case { SeqMod::zero, 100.0f, 0.5f * first, 0.5f * last },
                           Case { SeqMod::maximum, 100.0f, 0.5f * (first + 1.0f), 0.5f * (last + 1.0f) },
                           Case { SeqMod::nextStep, 0.0f, first, last } })
    {
        SeqMod sequencer;
        sequencer.dest.setPlainValue (c.dest);
        sequencer.amt.setPlainValue (c.amount);
        drawSixteenSteps (sequencer, values);
        const auto grid = sequencer.getGrid();

        EXPECT_NEAR (grid[4], c.midFirst, 1.0e-5f) << c.dest << " " << c.amount;
        EXPECT_NEAR (grid[124], c.midLast, 1.0e-5f) << "the last step leads back to the first";
        EXPECT_EQ (grid[8], second) << "step starts keep their values";
    }
}

TEST (SeqMod, PositionRunsThroughThePatternInAnyMetreAndWraps)
{
    struct Case
    {
        double quarterNotes;
        int numerator;
        float lengthMeasures, expected;
    };

    // The expected position is the quarter-note position modulo the pattern's length in quarters,
    // over that length. 14 quarters in a pattern of two 4/4 measures leave 14 mod 8 = 6, and 6 / 8
    // = 0.75. Before the song start the remainder must still be positive: -1 in a pattern of 4 is
    // 3 / 4 = 0.75, where a plain fmod would give -0.25.
    for (const auto& c : { Case { 8.0, 4, 2.0f, 0.0f },   // start of the third bar
                           Case { 14.0, 4, 2.0f, 0.75f }, // middle of the fourth
                           Case { 4.5, 3, 1.0f, 0.5f },   // 3/4: half-way through the second bar
                           Case { 2.9, 3, 1.0f, 0.9667f }, Case { 3.1, 3, 1.0f, 0.0333f },
                           Case { 10.5, 3, 2.0f, 0.75f }, Case { -1.0, 4, 1.0f, 0.75f }, // before the song start
                           Case { -6.0, 4, 2.0f, 0.25f }, Case { 3.0, 4, 0.5f, 0.5f } })
    {
        SeqMod sequencer;
        sequencer.sync.setPlainValue (1.0f);
        sequencer.len.setPlainValue (c.lengthMeasures);
        // Makes sure the parameter took this length exactly, since the expected position is worked
        // out from it.
        ASSERT_EQ (sequencer.len.getPlainValue(), c.lengthMeasures);

        const float position = positionAt (sequencer, c.quarterNotes, c.numerator);
        EXPECT_NEAR (position, c.expected, 1.0e-3f) << c.quarterNotes << " in " << c.numerator << "/4";
        EXPECT_NEAR (sequencer.getPlayPosition(), position, 1.0e-6f);
    }
}

TEST (SeqMod, ReadsAnyPositionInsideThePatternAndMapsItsRange)
{
    SeqMod sequencer;
    sequencer.amt.setPlainValue (0.0f); // flat steps
    std::array<float, 16> values {};
    values[0] = 0.5f;
    values[12] = -1.0f;
    drawSixteenSteps (sequencer, values);

    EXPECT_EQ (sequencer.getValueAt (0.0f), 0.5f);
    EXPECT_EQ (sequencer.getValueAt (1.0f), 0.5f) << "the end of the pattern is its start";
    EXPECT_EQ (sequencer.getValueAt (2.0f), 0.5f);
    // -0.2 wraps to 0.8, and 0.8 x 16 = 12.8 falls in step 12, which holds -1.
    EXPECT_EQ (sequencer.getValueAt (-0.2f), -1.0f);
    EXPECT_EQ (sequencer.getValueAt (0.8f), -1.0f);

    struct Case
    {
        float range, fill, expected;
    };

    // With range at 0 the output is (value + 1) / 2, so -1, 0 and 1 become 0, 0.5 and 1. With
    // range at 1 the value passes unchanged. The pattern is filled evenly, so the transport's
    // position has no effect.
    for (const auto& c : { Case { 1.0f, -1.0f, -1.0f }, Case { 0.0f, -1.0f, 0.0f }, Case { 0.0f, 1.0f, 1.0f },
                           Case { 0.0f, 0.0f, 0.5f } })
    {
        sequencer.range.setPlainValue (c.range);
        sequencer.fillSteps (c.fill);
        auto state = stateWithLevel (0.0f, 64);
        sequencer.process (state);
        EXPECT_EQ (state->value, c.expected) << c.range << " " << c.fill;
        EXPECT_EQ (sequencer.getValue(), c.expected);
    }
}

TEST (SeqMod, DrawingQuicklyFillsTheStepsPassedTheShorterWayRound)
{
    SeqMod sequencer;
    sequencer.amt.setPlainValue (0.0f);
    sequencer.fillSteps (-1.0f);
    // Reads a fresh grid at each call, at the first of the step's eight points.
    const auto stepValue = [&] (int step) { return sequencer.getGrid()[(size_t) step * 8]; };

    sequencer.setDrawing (true);
    // The small offset puts the pen inside the step rather than on its edge: 0.135 x 16 = 2.16,
    // still step 2.
    sequencer.drawStep (2.0f / 16.0f + 0.01f, 0.2f);
    // The pen jumps from step 2 to step 6, so steps 3 to 5 must be filled with values rising from
    // 0.2 to 1.0, and step 7 must stay as it was.
    sequencer.drawStep (6.0f / 16.0f + 0.01f, 1.0f);

    EXPECT_EQ (stepValue (2), 0.2f);
    EXPECT_EQ (stepValue (6), 1.0f);
    EXPECT_GT (stepValue (3), 0.2f);
    EXPECT_GT (stepValue (4), stepValue (3));
    EXPECT_GT (stepValue (5), stepValue (4));
    EXPECT_LT (stepValue (5), 1.0f);
    EXPECT_EQ (stepValue (7), -1.0f);

    // Across the pattern's end, either way round: only the first step lies between.
    for (auto [from, to] : { std::pair { 15, 1 }, { 1, 15 } })
    {
        // Ends the stroke before, so that the first point of the next one is not joined to the
        // last point drawn.
        sequencer.setDrawing (false);
        sequencer.fillSteps (-1.0f);
        sequencer.setDrawing (true);
        sequencer.drawStep ((float) from / 16.0f, 0.0f);
        sequencer.drawStep ((float) to / 16.0f, 0.5f);

        EXPECT_GT (stepValue (0), 0.0f) << from << " to " << to;
        EXPECT_LT (stepValue (0), 0.5f);

        // From 15 to 1 is two steps across the end but fourteen the other way. Had the long way
        // been taken, these steps would have been overwritten.
        for (int step = 2; step < 15; ++step)
            EXPECT_EQ (stepValue (step), -1.0f) << step;
    }

    sequencer.setDrawing (false);
    sequencer.drawStep (8.0f / 16.0f, 0.9f);
    EXPECT_EQ (stepValue (4), -1.0f) << "not drawing: one step only";
}

TEST (SeqMod, KeepsItsPatternInAStateAndTakesNoMoreThanTheGrid)
{
    SeqMod original;
    original.amt.setPlainValue (0.0f);
    original.shape.setPlainValue (SeqMod::bezierShape);
    original.len.setPlainValue (4.0f);
    original.drawStep (0.5f, -0.75f);

    juce::ValueTree saved ("mod0");
    original.saveState (saved);
    ASSERT_EQ (saved["autoData"].getArray()->size(), SeqMod::gridSize);

    SeqMod restored;
    restored.loadState (saved);
    EXPECT_EQ (restored.getGrid(), original.getGrid());
    EXPECT_EQ (restored.shape.getPlainValue(), (float) SeqMod::bezierShape);
    EXPECT_EQ (restored.len.getPlainValue(), 4.0f);

    juce::Array<juce::var> tooMany;

    // More entries than the grid has points, with one value out of range at index 8, the start of
    // the second step.
    for (int i = 0; i < 200; ++i)
        tooMany.add (i == 8 ? juce::var (5.0) : juce::var (0.25));

    saved.setProperty ("autoData", tooMany, nullptr);
    restored.loadState (saved);
    const auto grid = restored.getGrid();
    EXPECT_EQ (grid[0], 0.25f);
    EXPECT_EQ (grid[8], 1.0f) << "stored values are kept within -1..1";
    EXPECT_EQ (grid[127], 0.25f);

    // A shorter pattern takes its own points and leaves those beyond it as they were.
    juce::Array<juce::var> tooFew;

    // Sixteen entries cover points 0 to 15, the first two steps. Point 16 onwards must keep the
    // 0.25 of the load before, which is why the same sequencer is loaded again.
    for (int i = 0; i < 16; ++i)
        tooFew.add (-0.5);

    saved.setProperty ("autoData", tooFew, nullptr);
    restored.loadState (saved);
    EXPECT_EQ (restored.getGrid()[8], -0.5f);
    EXPECT_EQ (restored.getGrid()[16], 0.25f);
    EXPECT_EQ (restored.getGrid()[120], 0.25f);

    // A missing pattern is not treated like a short one: it clears the grid instead of leaving the
    // old points.
    saved.removeProperty ("autoData", nullptr);
    restored.loadState (saved);
    EXPECT_EQ (restored.getGrid()[0], 0.0f) << "no pattern stored: an empty one";
}

TEST (SeqMod, RecordsAGestureAsItsDistanceFromWhereItBegan)
{
    SeqMod sequencer;
    // Starts out unipolar so that the switch to bipolar on arming can be seen. A recorded distance
    // may be negative, which a unipolar range could not play back.
    sequencer.range.setPlainValue (0.0f);
    MidiParam target ("Cutoff", { 0.0f, 1.0f });
    target.setValue (0.5f);

    sequencer.setRecordTarget (&target);
    EXPECT_TRUE (sequencer.hasRecordTarget());
    EXPECT_TRUE (sequencer.recordEnabled);
    EXPECT_EQ (sequencer.range.getPlainValue(), 1.0f) << "recording is bipolar";

    target.beginGesture();
    target.setValue (0.75f);
    auto state = stateWithLevel (0.0f, 64);
    sequencer.process (state);

    // The grid holds the distance from the gesture's start, 0.75 - 0.5 = 0.25, at the point that
    // belongs to the position process has just reported.
    EXPECT_NEAR (sequencer.getGrid()[(size_t) sequencer.stepIndexAt (state->elapsed)], 0.25f, 1.0e-6f);
    EXPECT_TRUE (target.getValueObject()->modulationHold) << "the pass leaves the moving parameter alone";

    target.endGesture();
    // The end of the gesture is followed by another pass before the result is checked; after it
    // the value is restored and the hold is off.
    sequencer.process (state);
    EXPECT_EQ (target.getValue(), 0.5f) << "back where it was, to be moved by what was recorded";
    EXPECT_FALSE (target.getValueObject()->modulationHold);

    target.beginGesture();
    sequencer.process (state);
    ASSERT_TRUE (target.getValueObject()->modulationHold);
    // Disarming has to lift the hold itself, or the parameter would stay out of reach of
    // modulation. It also leaves the sequencer without a target before the target, declared later,
    // is destroyed first.
    sequencer.setRecordTarget (nullptr);
    EXPECT_FALSE (sequencer.hasRecordTarget());
    EXPECT_FALSE (target.getValueObject()->modulationHold) << "disarming mid-gesture frees the parameter";
    target.endGesture();
}

} // namespace tarnwick
