#include "ui/graphs/Goniometer.h"

#include "GraphFixtures.h"
#include "core/shared/MySharedData.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace
{
/** A scope of 400 x 400 over two queues that the test fills as the audio thread would. */
struct ScopeRig
{
    ScopeRig() { scope.setSize (400, 400); }

    /** One cycle of a full-scale sine per `count` samples in each channel that is switched on. */
    void queueSine (int count, bool left, bool right)
    {
        for (int i = 0; i < count; ++i)
        {
            const float v = std::sin (juce::MathConstants<float>::twoPi * (float) i / (float) count);
            leftQueue->pushSample (left ? v : 0.0f);
            rightQueue->pushSample (right ? v : 0.0f);
        }
    }

    int visibleInRow (int y, int fromX, int toX) const
    {
        return tarnwick::testing::visiblePixels (scope.getTraceImage(), { fromX, y, toX - fromX, 1 });
    }

    LockFreeQueue::Ptr leftQueue { new LockFreeQueue() }, rightQueue { new LockFreeQueue() };
    Goniometer scope { leftQueue, rightQueue };
};
} // namespace

TEST (Goniometer, FewerThanTwentySamplesDrawAndConsumeNothing)
{
    ScopeRig rig;
    rig.queueSine (19, true, true);
    rig.scope.renderGraph();

    EXPECT_EQ (rig.leftQueue->getNumReady(), 19);
    EXPECT_EQ (rig.rightQueue->getNumReady(), 19);
    EXPECT_EQ (tarnwick::testing::visiblePixels (rig.scope.getTraceImage(), { 0, 0, 400, 400 }), 0);
}

TEST (Goniometer, LeftAloneDrawsAHorizontalTraceAndRightAloneAVerticalOne)
{
    {
        ScopeRig rig;
        rig.queueSine (200, true, false);
        rig.scope.renderGraph();

        EXPECT_EQ (rig.leftQueue->getNumReady(), 0);
        EXPECT_EQ (rig.rightQueue->getNumReady(), 0);

        // The trace runs through the centre a quarter of the width to each side, and nowhere else.
        int rowsLit = 0;

        for (int y = 197; y <= 203; ++y)
            rowsLit += rig.visibleInRow (y, 108, 292) > 150 ? 1 : 0;

        EXPECT_GE (rowsLit, 1);
        EXPECT_EQ (rig.visibleInRow (200, 0, 90), 0);
        EXPECT_EQ (rig.visibleInRow (200, 310, 400), 0);
        EXPECT_EQ (rig.visibleInRow (150, 0, 400), 0);
    }
    {
        ScopeRig rig;
        rig.queueSine (200, false, true);
        rig.scope.renderGraph();
        const auto& image = rig.scope.getTraceImage();
        EXPECT_GT (tarnwick::testing::visiblePixels (image, { 197, 108, 7, 184 }), 150);
        EXPECT_EQ (tarnwick::testing::visiblePixels (image, { 0, 0, 150, 400 }), 0);
    }
}

TEST (Goniometer, WandersOnlyOnTheFirstBeatOfABar)
{
    auto shared = getSharedData();
    shared->sharedPlayHead.advance (24000, 48000.0f); // one quarter on at 120 bpm: the second beat

    ScopeRig rig;
    rig.queueSine (200, true, true);
    rig.scope.renderGraph();
    EXPECT_FLOAT_EQ (rig.scope.getZoom(), 1.05f);
    EXPECT_FLOAT_EQ (rig.scope.getRotation(), 0.0f);
    EXPECT_FLOAT_EQ (rig.scope.getDecay(), 0.75f);

    shared->sharedPlayHead.advance (72000, 48000.0f); // the next bar's first beat
    ASSERT_EQ (shared->sharedPlayHead.getBeatInBar(), 1);
    rig.queueSine (200, true, true);
    rig.scope.renderGraph();
    EXPECT_LE (std::abs (rig.scope.getRotation()), 0.01f);
    EXPECT_NEAR (rig.scope.getZoom(), 1.05f, 0.01f);
    EXPECT_NEAR (rig.scope.getDecay(), 0.75f, 0.05f);
}

TEST (Goniometer, KeepsItsPictureWhenMadeSmallerThanAHundredPixels)
{
    ScopeRig rig;
    rig.scope.setSize (80, 80);
    EXPECT_EQ (rig.scope.getTraceImage().getWidth(), 400);

    rig.scope.setSize (120, 100);
    EXPECT_EQ (rig.scope.getTraceImage().getWidth(), 120);
}

TEST (Goniometer, ATraceThatKeepsComingLeavesMostOfThePictureClearAndFadesOnceItStops)
{
    // A wide stereo picture, an ellipse, frame after frame as a playing effect feeds it for ten seconds. The
    // picture may zoom and turn as it wanders, but what it shows of the past fades within a few frames.
    ScopeRig rig;
    const auto queueEllipse = [&rig]
    {
        for (int i = 0; i < 800; ++i)
        {
            const auto phase = juce::MathConstants<float>::twoPi * (float) i / 200.0f;
            rig.leftQueue->pushSample (0.8f * std::sin (phase));
            rig.rightQueue->pushSample (0.8f * std::cos (phase));
        }
    };

    const auto litShare = [&rig] (float alphaFloor)
    {
        const auto& image = rig.scope.getTraceImage();
        int lit = 0, all = 0;

        for (int y = 0; y < image.getHeight(); y += 2)
            for (int x = 0; x < image.getWidth(); x += 2, ++all)
                lit += image.getPixelAt (x, y).getFloatAlpha() > alphaFloor ? 1 : 0;

        return (float) lit / (float) all;
    };

    for (int frame = 0; frame < 600; ++frame)
    {
        queueEllipse();
        rig.scope.renderGraph();
    }

    EXPECT_LT (litShare (0.1f), 0.2f) << "the trail has filled the picture";
    const auto ringAlpha = [&rig] { return rig.scope.getTraceImage().getPixelAt (200 + 80, 200).getFloatAlpha(); };
    EXPECT_GT (ringAlpha(), 0.2f);

    // Silence draws only the centre: what the ellipse left fades away.
    for (int frame = 0; frame < 30; ++frame)
    {
        for (int i = 0; i < 100; ++i)
        {
            rig.leftQueue->pushSample (0.0f);
            rig.rightQueue->pushSample (0.0f);
        }

        rig.scope.renderGraph();
    }

    EXPECT_LT (ringAlpha(), 0.02f);
    EXPECT_LT (litShare (0.02f), 0.01f);
}
