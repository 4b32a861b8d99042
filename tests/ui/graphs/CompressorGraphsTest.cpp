/*
 * Tests the compressor's history graph and its curve graph against a bare CompressorProcessor.
 * Levels are pushed into the processor's queues by hand, and a snapshot paints the graph, which is
 * what takes them out again. Whether the history advances depends on the transport in the shared
 * data, so SharedTransport sets that for the length of a scope. The mouse tests press, drag and
 * release, then read back the separator or the parameters.
 */
#include "core/shared/MySharedData.h"
#include "effects/filters/CompressorProcessor.h"
#include "support/TransportPlayHead.h"
#include "ui/graphs/CompHistGraph.h"
#include "ui/graphs/DynamicsCurveGraph.h"
#include "ui/style/WidgetRig.h"
#include "ui/style/WidgetTestRig.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace
{

/** Sets the shared transport playing or stopped, and lets it run again when it goes. */
struct SharedTransport
{
    explicit SharedTransport (bool playing)
    {
        // The play head dies with this body, so syncToHost() has to take what it needs during the
        // call.
        TransportPlayHead head;
        head.setPlaying (playing);
        shared->sharedPlayHead.syncToHost (&head);
    }

    // Leaves the transport playing whatever it was before; the earlier state is not remembered.
    // Tests that run later in the same process thus do not inherit a stopped transport.
    ~SharedTransport()
    {
        TransportPlayHead head;
        head.setPlaying (true);
        shared->sharedPlayHead.syncToHost (&head);
    }

    // Initialised before the constructor's body runs, although declared last, and released only
    // after the destructor's body, so both bodies can use it.
    std::shared_ptr<MySharedData> shared = getSharedData();
};

// One point is one sample in each of three queues, which keeps them equally long. All values are
// in decibels.
void pushHistory (CompressorProcessor& compressor, int points, float inputDb, float outputDb, float gainDb)
{
    for (int i = 0; i < points; ++i)
    {
        compressor.getQueue (CompressorProcessor::inputLevelQueue).pushSample (inputDb);
        compressor.getQueue (CompressorProcessor::outputLevelQueue).pushSample (outputDb);
        compressor.getQueue (CompressorProcessor::gainQueue).pushSample (gainDb);
    }
}

} // namespace

TEST (CompressorGraphs, TheReductionScaleFollowsTheThresholdAndLevelsMapBothWays)
{
    CompressorProcessor compressor;
    CompHistGraph graph (&compressor);
    graph.setSize (400, 300);
    const float band = 300.0f * graph.getSeparator();

    // Full scale is 1.5 times the threshold, never under 3 dB.
    for (auto [thresholdDb, fullScaleDb] : { std::pair { 0.0f, -3.0f }, { -60.0f, -90.0f }, { -12.0f, -18.0f } })
    {
        // For -12 dB the full scale is 1.5 x -12 = -18 dB. For 0 dB the product is 0, so the 3 dB
        // minimum applies.
        compressor.threshold.setPlainValue (thresholdDb);
        EXPECT_NEAR (graph.gainReductionToY (0.0f), 4.0f, 1.0e-4f) << thresholdDb;
        // The scale runs from 4 pixels below the top, at no reduction, to 16 pixels above the
        // band's lower edge. Four times as much reduction, -72 dB at a threshold of -12, stops at
        // the same line.
        EXPECT_NEAR (graph.gainReductionToY (fullScaleDb), band - 16.0f, 1.0e-3f) << thresholdDb;
        EXPECT_NEAR (graph.gainReductionToY (fullScaleDb * 4.0f), band - 16.0f, 1.0e-3f) << thresholdDb;
    }

    // yToLevel() takes whole pixels, so rounding loses up to half a pixel each way; the 0.6 dB
    // tolerance absorbs that.
    for (float dB : { 0.0f, -3.0f, -20.0f, -59.0f })
        EXPECT_NEAR (graph.yToLevel ((int) std::round (graph.levelToY (dB))), dB, 0.6f) << dB;

    EXPECT_FLOAT_EQ (graph.levelToY (12.0f), graph.levelToY (0.0f)); // loud levels stay at the top
}

TEST (CompressorGraphs, TheHistoryStandsStillWhileTheTransportIsStopped)
{
    CompressorProcessor compressor;
    CompHistGraph graph (&compressor);
    graph.setSize (200, 150);
    auto& input = compressor.getQueue (CompressorProcessor::inputLevelQueue);

    {
        // Lives only to the end of this block, where its destructor sets the transport playing
        // again.
        SharedTransport stopped { false };
        tarnwick::testing::snapshot (graph); // the first paint only draws the whole empty image
        pushHistory (compressor, 20, -12.0f, -15.0f, -3.0f);
        tarnwick::testing::snapshot (graph);
        // While stopped, a paint leaves the queue alone: all 20 points still wait and nothing is
        // written.
        EXPECT_EQ (input.getNumReady(), 20);
        EXPECT_EQ (graph.getWritePosition(), 0);
    }

    // The points queued during the stop are not lost. The first paint with the transport running
    // takes all 20 and moves the write position from 0 to 20.
    SharedTransport playing { true };
    tarnwick::testing::snapshot (graph);
    EXPECT_EQ (input.getNumReady(), 0);
    EXPECT_EQ (graph.getWritePosition(), 20);

    // A narrower graph starts its rings afresh, so no index lies beyond them.
    graph.setSize (45, 150);
    // The rings hold one entry per pixel of width. The position returns from 20 to 0, and the 10
    // points pushed next bring it to 10.
    EXPECT_EQ (graph.getCapacity(), 45);
    EXPECT_EQ (graph.getWritePosition(), 0);
    pushHistory (compressor, 10, -12.0f, -15.0f, -3.0f);
    tarnwick::testing::snapshot (graph);
    EXPECT_EQ (graph.getWritePosition(), 10);
}

TEST (CompressorGraphs, TheSeparatorMovesOnlyFromItsGripWithInfoOnAndStaysWithinItsRange)
{
    CompressorProcessor compressor;
    CompHistGraph graph (&compressor);
    graph.setSize (400, 300);
    graph.getInfoButton().setToggleState (true, juce::dontSendNotification);
    // The starting height, kept because the two drags that must fail aim back at it.
    const float gripY = 300.0f * graph.getSeparator();

    // The separator is the pointer's share of the height, limited to 0.1 to 0.7: 10 / 300 = 0.03
    // becomes 0.1, 290 / 300 = 0.97 becomes 0.7, and 150 / 300 = 0.5 passes unchanged.
    for (auto [toY, expected] : { std::pair { 10.0f, 0.1f }, { 290.0f, 0.7f }, { 150.0f, 0.5f } })
    {
        // Read again on each pass because the grip moves along: after the first drag it lies at
        // 0.1 x 300 = 30.
        const float from = 300.0f * graph.getSeparator();
        test::Press press (graph, { 10.0f, from });
        press.dragTo ({ 10.0f, toY });
        press.release();
        EXPECT_FLOAT_EQ (graph.getSeparator(), expected) << toY;
    }

    graph.getInfoButton().setToggleState (false, juce::dontSendNotification);
    // The loop left the separator at 150, so this press hits the grip's place exactly and only the
    // switched-off info can stop it.
    test::Press hidden (graph, { 10.0f, 150.0f });
    hidden.dragTo ({ 10.0f, gripY });
    hidden.release();
    EXPECT_FLOAT_EQ (graph.getSeparator(), 0.5f);

    graph.getInfoButton().setToggleState (true, juce::dontSendNotification);
    // Right height and info on, but x = 40 instead of 10 lies beside the grip.
    test::Press farRight (graph, { 40.0f, 150.0f });
    farRight.dragTo ({ 40.0f, gripY });
    farRight.release();
    EXPECT_FLOAT_EQ (graph.getSeparator(), 0.5f);
}

TEST (CompressorGraphs, ThePressSetsTheThresholdByThePowerLawAndTheDragLinearly)
{
    CompressorProcessor compressor;
    DynamicsCurveGraph graph (&compressor);
    graph.setSize (200, 200);

    test::Press press (graph, { 150.0f, 100.0f });
    // The vertical position sets the threshold: half the height gives 0.5^1.5 = 0.354, times -60
    // is -21.2 dB.
    EXPECT_NEAR (compressor.threshold.getPlainValue(), -60.0f * std::pow (0.5f, 1.5f), 0.1f); // about -21 dB
    // The horizontal position sets the ratio: 150 / 200 = 0.75.
    EXPECT_NEAR (compressor.ratio.getNormalisedValue(), 0.75f, 1.0e-4f);
    // The gesture stays open from press to release, so a host can record the whole drag as one
    // change.
    EXPECT_TRUE (compressor.threshold.isGestureInProgress());

    // Now the threshold is linear, 1 - 50 / 200 = 0.75. The pointer is beyond the right edge, and
    // 250 / 200 = 1.25 is limited to 1.
    press.dragTo ({ 250.0f, 50.0f });
    EXPECT_NEAR (compressor.threshold.getNormalisedValue(), 0.75f, 1.0e-4f);
    EXPECT_FLOAT_EQ (compressor.ratio.getNormalisedValue(), 1.0f);
    press.release();
    EXPECT_FALSE (compressor.threshold.isGestureInProgress());
    EXPECT_FALSE (compressor.ratio.isGestureInProgress());
}

TEST (CompressorGraphs, TheCurveFollowsTheCompressorAndItsDotsDrainTheQueues)
{
    CompressorProcessor compressor;
    compressor.threshold.setPlainValue (-30.0f);
    compressor.ratio.setNormalisedValue (1.0f, false, 0.0);
    DynamicsCurveGraph graph (&compressor);
    graph.setSize (300, 300);

    for (int i = 0; i < 50; ++i)
    {
        compressor.getQueue (CompressorProcessor::curveInputQueue).pushSample (0.5f);
        compressor.getQueue (CompressorProcessor::curveOutputQueue).pushSample (0.03f);
    }

    tarnwick::testing::snapshot (graph);
    EXPECT_EQ (compressor.getQueue (CompressorProcessor::curveInputQueue).getNumReady(), 0);
    EXPECT_EQ (compressor.getQueue (CompressorProcessor::curveOutputQueue).getNumReady(), 0);

    // Below the threshold the curve is the unity diagonal; above it, a limiter's curve stays flat at it.
    const auto& curve = graph.getCurvePath();
    // Finds the first path element at exactly this x, so callers must pass whole pixel columns. If
    // there is none, -1 lies above the graph and fails the comparisons below.
    const auto pointAt = [&curve] (float x)
    {
        for (juce::Path::Iterator it (curve); it.next();)
            if (juce::approximatelyEqual (it.x1, x))
                return it.y1;
        return -1.0f;
    };

    // Inverts the axis's power law: (50 / 60)^(1 / 1.5) = 0.886, so x = 300 x 0.114 = 34.3. In
    // column 34 the diagonal has y = 300 - 34 = 266.
    const float quietX = 300.0f * (1.0f - std::pow (50.0f / 60.0f, 1.0f / 1.5f)); // -50 dB in
    EXPECT_NEAR (pointAt (std::floor (quietX)), 300.0f - std::floor (quietX), 2.0f);
    // The last column is the loudest input; with the ratio at its maximum the output there still
    // sits at the threshold.
    EXPECT_NEAR (pointAt (299.0f), graph.dbToPosition (-30.0f), 3.0f);
}
