/*
 * Feeds samples through a lock-free queue into an oscilloscope and paints it off screen. It is the
 * paint that empties the queue into the ring and draws the trail image, so a snapshot has to come
 * before the ring or the trail is inspected.
 */
#include "ui/graphs/OscScope.h"

#include "GraphFixtures.h"
#include "ui/style/WidgetRig.h"

#include <gtest/gtest.h>

using namespace tarnwick;

TEST (OscScope, KeepsTheNewestThousandSamplesOfAnyMore)
{
    LockFreeQueue::Ptr queue (new LockFreeQueue());
    queue->setSize (4096);

    for (int i = 0; i < 1500; ++i)
        queue->pushSample ((float) i / 1500.0f);

    OscScope scope (queue);
    scope.setSize (300, 100);
    tarnwick::testing::snapshot (scope);

    // Of 1500 samples the first 500 are dropped, so slot k holds sample 500 + k, and the write
    // position is back at 0 after a full turn.
    EXPECT_EQ (queue->getNumReady(), 0);
    EXPECT_EQ (scope.getWritePosition(), 0);

    for (int k : { 0, 1, 500, 999 })
        EXPECT_FLOAT_EQ (scope.getRing()[k], (float) (500 + k) / 1500.0f) << k;
}

TEST (OscScope, SilenceDrawsAFlatLineThroughTheMiddle)
{
    LockFreeQueue::Ptr queue (new LockFreeQueue());

    for (int i = 0; i < 500; ++i)
        queue->pushSample (0.0f);

    OscScope scope (queue);
    scope.setSize (300, 100);
    tarnwick::testing::snapshot (scope);

    const auto& trail = scope.getTrailImage();
    // The middle band is 220 px wide, so an unbroken line lights more than 200 pixels there.
    EXPECT_GT (tarnwick::testing::visiblePixels (trail, { 40, 40, 220, 20 }), 200);
    EXPECT_EQ (tarnwick::testing::visiblePixels (trail, { 0, 0, 300, 30 }), 0);
    EXPECT_EQ (tarnwick::testing::visiblePixels (trail, { 0, 70, 300, 30 }), 0);
}

TEST (OscScope, APaintBetweenFramesRedrawsTheLastPictureAndTakesNothing)
{
    LockFreeQueue::Ptr queue (new LockFreeQueue());

    for (int i = 0; i < 500; ++i)
        queue->pushSample (0.5f * std::sin ((float) i * 0.1f));

    // At one frame a minute the second paint falls between frames however slowly this machine paints.
    struct SlowScope final : OscScope
    {
        using OscScope::OscScope;
        void slowDown() { maxRepaintRate = 1.0f / 60.0f; }
    } scope (queue);

    scope.slowDown();
    scope.setSize (300, 100);
    const auto first = tarnwick::testing::snapshot (scope);
    // A juce::Image shares its pixels when copied, so without createCopy the comparison below
    // would be of the trail with itself.
    const auto trail = scope.getTrailImage().createCopy();

    // This sample is the probe: it stays in the queue unless the second paint starts a new frame.
    queue->pushSample (0.9f);
    const auto second = tarnwick::testing::snapshot (scope);

    EXPECT_EQ (queue->getNumReady(), 1) << "too soon for a new frame";
    EXPECT_EQ (tarnwick::testing::differingPixels (trail, scope.getTrailImage()), 0);
    EXPECT_EQ (tarnwick::testing::differingPixels (first, second), 0) << "the whole picture, not undefined pixels";
}
