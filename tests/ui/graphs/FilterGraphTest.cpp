/*
 * Checks the traffic both ways between FilterGraph and AutoFilterProcessor: the selectors and the
 * curve follow the filter, and choices and drags reach it. Merely showing a filter must not change
 * it, even if the selectors cannot express its settings. Some updates arrive asynchronously, so
 * several tests run the message loop between a change and its check.
 */
#include "ui/graphs/FilterGraph.h"

#include "effects/filters/AutoFilterProcessor.h"
#include "ui/style/StyleSheet.h"
#include "ui/style/WidgetRig.h"
#include "ui/style/WidgetTestRig.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace
{
// Needs a renderGraph() call first, as it uses the transform of the last drawing. Negating the
// gain puts louder values higher, since pixel y grows downwards; x = 0 is the curve's left end.
juce::Point<float> pixelOf (const FilterGraph& graph, float gainDb)
{
    float x = 0.0f, y = -gainDb; // the response path holds minus the gain
    graph.getLastTransform().transformPoint (x, y);
    return { x, y };
}

void shapeFilter (AutoFilterProcessor& filter, int type, int order)
{
    filter.setFilterType (type);
    filter.setOrder (order);
}
} // namespace

TEST (FilterGraph, ShowsTheFilterShapeAndSlopeWithoutEverWritingThem)
{
    struct Case
    {
        // Types count from 1 and selector positions from 0, so type 2 shows at position 1.
        // Position -1 and id 0 mean that nothing is selected.
        int type, order, shownPosition, shownOrderId;
    };

    // Type 8 and order 3 are not in the selectors: they show nothing and must survive.
    for (const auto& c : { Case { 2, 4, 1, 4 }, Case { 8, 3, -1, 0 }, Case { 7, 1, 6, 1 } })
    {
        AutoFilterProcessor filter;
        shapeFilter (filter, c.type, c.order);

        {
            // The graph lives in its own block, so the final checks also cover anything it does to
            // the filter while being destroyed.
            FilterGraph graph (&filter);
            graph.setSize (400, 200);
            EXPECT_EQ (graph.typeSelector.selectedIndex, c.shownPosition) << c.type;
            EXPECT_EQ (graph.orderBox.getSelectedId(), c.shownOrderId) << c.order;

            filter.sendChangeMessage();
            // sendChangeMessage() only posts, so the loop has to run for the graph to hear it. A
            // selector that wrote its empty choice back would do so here.
            tarnwick::testing::runMessageLoop (1000);
            graph.refreshFromProcessor();
        }

        tarnwick::testing::runMessageLoop (50);
        EXPECT_EQ (filter.getFilterType(), c.type);
        EXPECT_EQ (filter.getOrder(), c.order);
    }
}

TEST (FilterGraph, AUsersChoiceOfShapeOrSlopeReachesTheFilter)
{
    AutoFilterProcessor filter;
    FilterGraph graph (&filter);

    // choose() takes the type, counted from 1, whereas selectedIndex counts from 0: 3 becomes 2.
    graph.typeSelector.choose (3); // the third icon: band-pass
    EXPECT_EQ (filter.getFilterType(), 3);
    EXPECT_EQ (graph.typeSelector.selectedIndex, 2);

    // The synchronous notification runs the callback before returning, so the order can be checked
    // at once.
    graph.orderBox.setSelectedId (4, juce::sendNotificationSync); // "48"
    EXPECT_EQ (filter.getOrder(), 4);
}

TEST (FilterGraph, FitsTheCurveBetweenSixDecibelsEitherSideAndTwentyFourBelow)
{
    AutoFilterProcessor filter;
    FilterGraph graph (&filter);
    // With a margin of 4 on each side this leaves 400 x 200 for the curve. Over 12 dB that is 16.7
    // pixels per dB, which puts +6 at 4, 0 at 104 and -6 at 204.
    graph.setSize (408, 208);

    // A peak of 0 dB is flat: the view spans +6 .. -6 dB and the baseline sits in the middle.
    filter.setFilterType (7);
    filter.gainDb.setPlainValue (0.0f);
    // Marks the stored response as outdated, so that the next drawing asks for a new one.
    filter.band.responseDirty = true;
    graph.renderGraph();
    EXPECT_NEAR (pixelOf (graph, 0.0f).y, 104.0f, 0.5f);
    EXPECT_NEAR (pixelOf (graph, 6.0f).y, 4.0f, 0.5f);
    EXPECT_NEAR (pixelOf (graph, -6.0f).y, 204.0f, 0.5f);
    EXPECT_NEAR (pixelOf (graph, 0.0f).x, 4.0f, 0.5f);

    // A low cutoff falls far below -24 dB, which stays the bottom edge; the top follows the resonant peak.
    filter.setFilterType (1);
    filter.freq.setPlainValue (200.0f);
    // Full resonance makes the peak exceed +6 dB, without which the top edge would not move.
    filter.res.setPlainValue (filter.res.getRange().end);
    filter.band.responseDirty = true;
    graph.renderGraph();
    tarnwick::testing::runMessageLoop(); // the filter hands over its new curve asynchronously
    graph.renderGraph();
    EXPECT_NEAR (pixelOf (graph, -24.0f).y, 204.0f, 0.5f);
    // +6 dB now lies more than a pixel below the top edge, so the scale reaches higher than that.
    EXPECT_GT (pixelOf (graph, 6.0f).y, 4.0f + 1.0f) << "the peak rises above +6 dB and takes the top";
}

TEST (FilterGraph, ASwitchedOffFilterFreezesTheSpectrumButStillDrags)
{
    AutoFilterProcessor filter;
    FilterGraph graph (&filter);
    test::OnScreen screen (graph, { 0, 0, 400, 200 });

    filter.enabledParam.setPlainValue (0.0f);
    graph.refreshFromProcessor();
    EXPECT_FALSE (graph.spectrumView.isEnabled());

    // The pixel in the middle stands for the whole picture: it must show the bare background.
    const auto picture = tarnwick::testing::snapshot (graph);
    const auto background = graph.findColour (StyleSheet::graphBackgroundColourId);
    EXPECT_EQ (picture.getPixelAt (200, 100), background) << "no curve is drawn";

    // Across sets the frequency, 300 / 400 = 0.75, and up sets the resonance, 1 - 50 / 200 = 0.75,
    // both as normalised values.
    test::Press press (graph, { 300.0f, 50.0f });
    press.release();
    EXPECT_NEAR (filter.freq.getValue(), 0.75f, 1.0e-3f);
    EXPECT_NEAR (filter.res.getValue(), 0.75f, 1.0e-3f);

    filter.enabledParam.setPlainValue (1.0f);
    graph.refreshFromProcessor();
    EXPECT_TRUE (graph.spectrumView.isEnabled());
}

TEST (FilterGraph, ANewFilterChangesTheSelectorsWhileDraggingKeepsTheFirstFiltersParameters)
{
    AutoFilterProcessor first, second;
    // Differs from a fresh filter in type and order, so the selectors have to change visibly when
    // it is shown.
    shapeFilter (second, 5, 2);
    FilterGraph graph (&first);
    graph.setSize (400, 200);

    graph.setProcessor (&first);
    EXPECT_EQ (graph.typeSelector.selectedIndex, 0);

    graph.setProcessor (&second);
    EXPECT_EQ (graph.typeSelector.selectedIndex, 4);
    EXPECT_EQ (graph.orderBox.getSelectedId(), 2);

    const float before = second.freq.getValue();
    // 100 / 400 = 0.25 must arrive at the first filter, although the selectors already show the
    // second: the dragged parameters are those given at construction.
    test::Press press (graph, { 100.0f, 100.0f });
    press.release();
    EXPECT_NEAR (first.freq.getValue(), 0.25f, 1.0e-3f);
    EXPECT_FLOAT_EQ (second.freq.getValue(), before);
}

TEST (FilterGraph, SelectorsFadeInOnEnteringAndOutOnLeaving)
{
    AutoFilterProcessor filter;
    FilterGraph graph (&filter);
    graph.setSize (400, 200);
    EXPECT_FALSE (graph.typeSelector.isVisible());
    EXPECT_FALSE (graph.orderBox.isVisible());

    graph.mouseEnter (tarnwick::testing::mouseAt (graph, { 10.0f, 10.0f }));
    // Checked without running the message loop, so visibility has to switch at once, however long
    // the fade lasts.
    EXPECT_TRUE (graph.typeSelector.isVisible());
    EXPECT_TRUE (graph.orderBox.isVisible());

    // The position lies outside the graph. JUCE also reports an exit when the pointer moves onto a
    // child component, so the coordinates mark this one as really leaving.
    graph.mouseExit (tarnwick::testing::mouseAt (graph, { -10.0f, -10.0f }));
    EXPECT_FALSE (graph.typeSelector.isVisible());
    EXPECT_FALSE (graph.orderBox.isVisible());
}
