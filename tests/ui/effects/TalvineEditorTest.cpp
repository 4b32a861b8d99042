/*
 * Tests the Talvine editor and its parts: the curve graph with its points and bends, the history
 * graph, the morph switches, the layout and the crossover band. Edits made with the mouse or keys
 * are checked in the processor's banks and in the table that the curve graph writes from them.
 * Points set directly with setPoints reach that table only through rebuildCurve, so the curve
 * tests call it after each change. Button clicks and parameter changes are followed by a run of
 * the message loop before the editor is read.
 */
#include "effects/filters/TalvineAP.h"
#include "ui/effects/CurveGraph.h"
#include "ui/effects/HistoryGraph.h"
#include "ui/effects/TalvineUI.h"
#include "ui/style/WidgetRig.h"
#include "ui/style/WidgetTestRig.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace
{

// One curve point as a test writes it, with levels in dB. The bend is 0.5 unless given.
struct Point
{
    float inDb, outDb, bend = 0.5f;
};

// Replaces the bank's points while holding its lock, so no other holder of the lock sees a
// half-filled list. The table is left as it was.
void setPoints (TalvineAP& talvine, int bank, std::initializer_list<Point> points)
{
    auto& target = talvine.banks[(size_t) bank];
    const juce::ScopedLock sl (target.lock);
    target.points.clear();

    for (const auto& p : points)
    {
        auto* point = target.points.add (new ControlPoint());
        point->in_dB.setPlainValue (p.inDb);
        point->out_dB.setPlainValue (p.outDb);
        point->curve_y = p.bend;
    }
}

int pointCount (TalvineAP& talvine, int bank)
{
    const juce::ScopedLock sl (talvine.banks[(size_t) bank].lock);
    return talvine.banks[(size_t) bank].points.size();
}

// Copies the table one atomic entry at a time, so the copy is consistent only while nothing
// rebuilds the curve.
std::vector<float> tableOf (TalvineAP& talvine, int bank)
{
    std::vector<float> values;

    for (const auto& entry : talvine.curveTable[(size_t) bank])
        values.push_back (entry.load());

    return values;
}

/** The curve graph over a fresh processor, laid out, so that bank A is shown. */
struct CurveRig
{
    CurveRig() { graph.setSize (300, 300); }

    // Declared before the graph, which takes its address, and therefore also destroyed after it.
    TalvineAP talvine;
    CurveGraph graph { &talvine };
};

} // namespace

TEST (TalvineEditor, DoubleClicksAddAndRemovePointsAndDeleteRemovesTheSelectedOne)
{
    CurveRig rig;
    ASSERT_EQ (rig.graph.getBank(), TalvineAP::bankA);
    // Counts are compared with this one, so the test does not rely on how many points a bank
    // starts with.
    const int before = pointCount (rig.talvine, TalvineAP::bankA);
    const juce::Point<float> spot { 150.0f, 200.0f };

    test::Press (rig.graph, spot).doubleClick();
    ASSERT_EQ (pointCount (rig.talvine, TalvineAP::bankA), before + 1);
    auto* added = rig.graph.getSelectedPoint();
    ASSERT_NE (added, nullptr);
    // The new point takes its levels from the spot that was clicked, through the graph's own
    // mapping.
    EXPECT_NEAR (added->in_dB.getPlainValue(), rig.graph.levelForX (spot.x), 0.01f);
    EXPECT_NEAR (added->out_dB.getPlainValue(), rig.graph.levelForY (spot.y), 0.01f);

    rig.graph.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey), &rig.graph);
    EXPECT_EQ (pointCount (rig.talvine, TalvineAP::bankA), before);
    EXPECT_EQ (rig.graph.getSelectedPoint(), nullptr);

    // A double-click on a point removes it; its press selected it first. The selection goes with it, so a
    // later drag or key edits nothing.
    test::Press again (rig.graph, spot);
    again.release();
    // The spot is empty again after the delete key, so this double-click adds a point, and the
    // next one at the same spot finds it and removes it.
    again.doubleClick();
    test::Press onPoint (rig.graph, spot);
    onPoint.release();
    ASSERT_NE (rig.graph.getSelectedPoint(), nullptr);
    onPoint.doubleClick();
    EXPECT_EQ (pointCount (rig.talvine, TalvineAP::bankA), before);
    EXPECT_EQ (rig.graph.getSelectedPoint(), nullptr);
    test::Press drag (rig.graph, { 10.0f, 10.0f });
    // With nothing selected and no point near the corner, neither this drag nor the key after it
    // may change the bank.
    drag.dragTo ({ 20.0f, 20.0f });
    drag.release();
    rig.graph.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey), &rig.graph);
    EXPECT_EQ (pointCount (rig.talvine, TalvineAP::bankA), before);
}

TEST (TalvineEditor, TheTableFollowsTheCurveAndStaysFiniteAtItsEdgeCases)
{
    CurveRig rig;

    // The last point sits exactly on table entry 500 (-30 dB in), whatever the size; from there on the
    // curve holds the last point's level.
    setPoints (rig.talvine, TalvineAP::bankA, { { -60.0f, -60.0f }, { -30.0f, -12.0f } });
    rig.graph.rebuildCurve();
    auto table = tableOf (rig.talvine, TalvineAP::bankA);

    for (size_t i = 0; i < table.size(); ++i)
        ASSERT_TRUE (std::isfinite (table[i])) << i;

    // The table holds output levels with the sign turned: -12 dB is stored as 12, and the first
    // point's -60 dB as 60. Entry 500 of 1000 over the 60 dB range is -60 + 500 * 0.06 = -30 dB
    // in.
    for (size_t i : { 500u, 700u, 999u })
        EXPECT_NEAR (table[i], 12.0f, 0.01f) << i;

    EXPECT_NEAR (table[0], 60.0f, 0.01f);

    // An empty bank, and a graph without a size, leave the table as it stands.
    setPoints (rig.talvine, TalvineAP::bankA, {});
    rig.graph.rebuildCurve();
    EXPECT_EQ (tableOf (rig.talvine, TalvineAP::bankA), table);

    setPoints (rig.talvine, TalvineAP::bankA, { { -50.0f, -50.0f }, { -10.0f, -30.0f } });
    // The points have just been changed, so a rebuild would alter the table. That it stays equal
    // shows that the graph without a size wrote nothing.
    rig.graph.setSize (0, 0);
    rig.graph.rebuildCurve();
    EXPECT_EQ (tableOf (rig.talvine, TalvineAP::bankA), table);
}

TEST (TalvineEditor, BendingAFlatSegmentLeavesItsBendAndBendsOnlyTheSegmentUnderThePress)
{
    CurveRig rig;
    setPoints (rig.talvine, TalvineAP::bankA,
               { { -60.0f, -40.0f, 0.3f }, { -30.0f, -40.0f, 0.3f }, { -10.0f, -5.0f, 0.3f }, { 0.0f, 0.0f, 0.3f } });
    rig.graph.rebuildCurve();

    // The bend stored in point i shapes the segment from point i to point i + 1.
    const auto bendOf = [&rig] (int i)
    {
        const juce::ScopedLock sl (rig.talvine.banks[0].lock);
        return rig.talvine.banks[0].points[i]->curve_y;
    };

    // Halfway along the first segment, whose ends are both at -40 dB. There is no height between
    // them to measure a bend against, so it must keep its 0.3.
    const float flatX = 0.5f * (rig.graph.xForLevel (-60.0f) + rig.graph.xForLevel (-30.0f));
    test::Press flat (rig.graph, { flatX, 250.0f });
    flat.dragTo ({ flatX + 5.0f, 100.0f });
    flat.release();
    EXPECT_FLOAT_EQ (bendOf (0), 0.3f);

    const float slopeX = 0.5f * (rig.graph.xForLevel (-30.0f) + rig.graph.xForLevel (-10.0f));
    const float top = rig.graph.yForLevel (-5.0f), bottom = rig.graph.yForLevel (-40.0f);
    test::Press slope (rig.graph, { slopeX, 0.5f * (top + bottom) });
    // The bend becomes the share of the segment's height at which the drag ends. With the top at
    // 25 and the bottom at 200 the target is 200 - 0.25 * 175 = 156.25, a quarter of the way up.
    slope.dragTo ({ slopeX, bottom - 0.25f * (bottom - top) });
    slope.release();
    EXPECT_NEAR (bendOf (1), 0.25f, 0.01f);
    // The segments on both sides keep their bends.
    EXPECT_FLOAT_EQ (bendOf (0), 0.3f);
    EXPECT_FLOAT_EQ (bendOf (2), 0.3f);

    for (float entry : tableOf (rig.talvine, TalvineAP::bankA))
        ASSERT_TRUE (std::isfinite (entry));
}

TEST (TalvineEditor, ALoadedStateOrAnotherBankClearsTheSelection)
{
    CurveRig rig;
    const float x = rig.graph.xForLevel (-40.0f), y = rig.graph.yForLevel (-20.0f); // a default point
    test::Press (rig.graph, { x, y }).release();
    ASSERT_NE (rig.graph.getSelectedPoint(), nullptr);

    juce::ValueTree state ("state");
    rig.talvine.saveCustomState (state);
    // The values are the ones just saved, but the points are new objects, so a selection kept from
    // before would refer to a point that is gone.
    rig.talvine.loadCustomState (state); // replaces every point
    EXPECT_EQ (rig.graph.getSelectedPoint(), nullptr);

    test::Press drag (rig.graph, { 1.0f, 1.0f });
    drag.dragTo ({ 5.0f, 5.0f }); // no point is near, and the old one is gone
    drag.release();
    // Three is the number of points in the default bank, so the drag has added none.
    EXPECT_EQ (pointCount (rig.talvine, TalvineAP::bankA), 3);

    test::Press (rig.graph, { x, y }).release();
    ASSERT_NE (rig.graph.getSelectedPoint(), nullptr);
    rig.graph.setBank (TalvineAP::bankB);
    EXPECT_EQ (rig.graph.getSelectedPoint(), nullptr);
}

TEST (TalvineEditor, NarrowingTheHistoryStartsItsRingsAfresh)
{
    TalvineAP talvine;
    HistoryGraph graph (&talvine);
    graph.setSize (400, 200);

    for (int i = 0; i < 300; ++i)
        for (auto* queue :
             { talvine.inputHistoryQueue.get(), talvine.outputHistoryQueue.get(), talvine.gainQueue.get() })
            queue->pushSample (-12.0f);

    // Painting takes the waiting samples from the three queues and moves the write index on by
    // their number.
    tarnwick::testing::snapshot (graph);
    ASSERT_EQ (graph.getWriteIndex(), 300);

    graph.setSize (100, 200);
    // The ring now has one entry for each pixel of the new width. The old index of 300 would lie
    // outside it, so writing starts again at 0.
    EXPECT_EQ (graph.getRingLength(), 100);
    EXPECT_EQ (graph.getWriteIndex(), 0);

    for (int i = 0; i < 50; ++i)
        for (auto* queue :
             { talvine.inputHistoryQueue.get(), talvine.outputHistoryQueue.get(), talvine.gainQueue.get() })
            queue->pushSample (-6.0f);

    tarnwick::testing::snapshot (graph);
    EXPECT_EQ (graph.getWriteIndex(), 50);
}

TEST (TalvineEditor, SwitchingMorphOffShowsAndPlaysBankA)
{
    TalvineAP talvine;
    TalvineUI editor (&talvine);
    auto& morph = editor.getMorphPanel();

    morph.enabledButton.triggerClick();
    tarnwick::testing::runMessageLoop (50);
    ASSERT_TRUE (talvine.morph.isActive());
    // Bank B can be chosen only while morphing is on, so a disabled button here would make the
    // next click pointless.
    ASSERT_TRUE (morph.bButton.isEnabled());
    morph.bButton.triggerClick();
    tarnwick::testing::runMessageLoop (50);
    EXPECT_EQ (editor.getCurveGraph().getBank(), TalvineAP::bankB);
    EXPECT_TRUE ((bool) talvine.getStateProperty ("bankB", false));

    morph.enabledButton.triggerClick();
    tarnwick::testing::runMessageLoop (50);
    EXPECT_FALSE (talvine.morph.isActive());
    // The fallback is the opposite of the expected value, as it is in the check for bank B above.
    // A property that was not stored therefore fails the test.
    EXPECT_FALSE ((bool) talvine.getStateProperty ("bankB", true));
    EXPECT_FALSE (talvine.isBankB());
    EXPECT_EQ (editor.getCurveGraph().getBank(), TalvineAP::bankA);
    EXPECT_FALSE (morph.aButton.isEnabled());

    // A state that picks bank B without morphing is brought back to the bank the editor shows.
    juce::ValueTree state ("state");
    talvine.saveCustomState (state);
    state.setProperty ("bankB", true, nullptr);
    talvine.loadCustomState (state);
    // Loading alone leaves the processor on bank B; it is the editor's refresh that puts it back
    // on bank A.
    ASSERT_TRUE (talvine.isBankB());
    editor.refreshFromProcessor();
    EXPECT_FALSE (talvine.isBankB());
    EXPECT_TRUE (morph.aButton.getToggleState());
}

TEST (TalvineEditor, LaysOutTheFullAndTheMiniViewAndFollowsTheAutomaticSwitches)
{
    TalvineAP talvine;
    TalvineUI editor (&talvine);
    ASSERT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 700, 450));

    auto& history = editor.getHistoryGraph();
    auto& curve = editor.getCurveGraph();
    EXPECT_EQ (history.getBounds(), juce::Rectangle<int> (0, 38, 636, 416));
    EXPECT_EQ (curve.getX(), 20);
    // The curve graph starts at the history's 0 dB line. The 38 is the history's own offset inside
    // the editor.
    EXPECT_EQ (curve.getY(), 38 + (int) history.yForLevel (0.0f));
    EXPECT_EQ (curve.getWidth(), 424);
    EXPECT_EQ (editor.getLimiterControl().getX(), 640);

    editor.setSize (600, 450);
    // In the small view the history starts 17 px left of the editor and is 617 wide, so its right
    // edge meets the editor's at 600. The curve fills the height from the 0 dB line to the bottom.
    EXPECT_EQ (history.getBounds(), juce::Rectangle<int> (-17, 0, 617, 450));
    EXPECT_EQ (curve.getBounds(),
               juce::Rectangle<int> (0, (int) history.yForLevel (0.0f), 600, 450 - (int) history.yForLevel (0.0f)));

    talvine.autoMakeup.setValueNotifyingHost (1.0f);
    talvine.autoRelease.setValueNotifyingHost (1.0f);
    tarnwick::testing::runMessageLoop (50);
    // The automatic switches take over the makeup gain and the release, so the controls for
    // setting them by hand are disabled.
    EXPECT_FALSE (editor.getOutputMeter().getFader()->isEnabled());
    EXPECT_FALSE (editor.getSlider (TalvineAP::releaseIndex).isEnabled());

    editor.getAuditionButton().triggerClick();
    tarnwick::testing::runMessageLoop (50);
    EXPECT_TRUE (talvine.bandOnly.load());
}

TEST (TalvineEditor, TheCrossoverBandKeepsItsEdgesApartAndWithinTheRange)
{
    TalvineAP talvine;
    TalvineUI::FFTBand band (talvine);
    band.setSize (400 + 5, 30); // no multiple of 6: the band view keeps one value per whole 6 px
    // 405 / 6 is 67.5, and the half band left over is dropped.
    EXPECT_EQ (band.getNumBands(), 67);
    tarnwick::testing::snapshot (band);

    // Edges at 0.4 and 0.6 put a press at 0.5 inside the band and away from both edges, so it
    // moves the band as a whole.
    talvine.loCrossover.setNormalisedValue (0.4f, true, 0.0);
    talvine.hiCrossover.setNormalisedValue (0.6f, true, 0.0);
    const float w = (float) band.getWidth();

    test::Press move (band, { 0.5f * w, 15.0f });
    move.dragTo ({ 0.5f * w + w, 15.0f }); // the whole band, far to the right
    move.release();
    EXPECT_FLOAT_EQ (talvine.hiCrossover.getNormalisedValue(), 1.0f);
    // The upper edge stops at 1, and the lower one must stay at least 0.01 below it. The small
    // extra term allows for float rounding.
    EXPECT_LE (talvine.loCrossover.getNormalisedValue(), 1.0f - 0.01f + 1.0e-5f);

    test::Press lowEdge (band, { talvine.loCrossover.getNormalisedValue() * w, 15.0f });
    // Dragging the lower edge far past the upper one must leave the same gap of 0.01 between them.
    lowEdge.dragTo ({ 2.0f * w, 15.0f });
    lowEdge.release();
    EXPECT_GE (talvine.hiCrossover.getNormalisedValue() - talvine.loCrossover.getNormalisedValue(), 0.01f - 1.0e-5f);
    EXPECT_FALSE (talvine.loCrossover.isGestureInProgress());
}
