/*
 * Checks that the filter's editor follows the processor without altering it. The processor holds
 * shape and order, and the editor derives its knobs, layout and vertical graph axis from the
 * shape. Updates arrive as change messages, which the tests either deliver by a direct callback or
 * let through by running the message loop.
 */
#include "ui/effects/AutoFilterUI.h"

#include "effects/filters/AutoFilterProcessor.h"
#include "ui/style/WidgetRig.h"
#include "ui/style/WidgetTestRig.h"

#include "support/SharedRate.h"

#include <gtest/gtest.h>

using namespace tarnwick;

TEST (AutoFilterUI, OpeningAndClosingKeepsAShapeAndOrderThatTheSelectorsDoNotList)
{
    AutoFilterProcessor filter;
    filter.setFilterType (8);
    filter.setOrder (3);
    const auto before = filter.createStateTree (false).createXml()->toString();

    {
        std::unique_ptr<juce::Component> editor (filter.createUI());
        ASSERT_NE (dynamic_cast<AutoFilterUI*> (editor.get()), nullptr);
        // A whole second with the editor open gives timers and pending messages the chance to
        // write a selector's value back to the filter.
        tarnwick::testing::runMessageLoop (1000);
    }

    tarnwick::testing::runMessageLoop();
    EXPECT_EQ (filter.getFilterType(), 8);
    EXPECT_EQ (filter.getOrder(), 3);
    EXPECT_EQ (filter.createStateTree (false).createXml()->toString(), before);
}

TEST (AutoFilterUI, AShapeWithGainShowsTheGainKnobAndDragsGainUpAndDown)
{
    AutoFilterProcessor filter;
    filter.setFilterType (7); // a peak from the start: the axis is chosen at construction
    AutoFilterUI editor (&filter);
    EXPECT_EQ (editor.getName(), "filter control");
    EXPECT_EQ (editor.graph->yParam.get(), &filter.gainDb);

    // With the gain knob visible the row below the graph is split in three, otherwise in two.
    const int third = editor.graph->getWidth() / 3;
    EXPECT_TRUE (editor.sliders[4]->isVisible());
    EXPECT_EQ (editor.sliders[3]->getBounds(), juce::Rectangle<int> (third, 189, third, 17));
    EXPECT_EQ (editor.sliders[1]->getBounds(), juce::Rectangle<int> (525, 4, 20, 181));
    EXPECT_EQ (editor.modEditor->getY(), 189 + 17 + 4);

    // Back to a low-pass: halves, no gain knob, and the vertical axis is the resonance again.
    filter.setFilterType (1);
    // Calling the callback directly replaces the change message, so the layout is up to date at
    // once.
    editor.changeListenerCallback (nullptr);
    EXPECT_FALSE (editor.sliders[4]->isVisible());
    EXPECT_EQ (editor.sliders[3]->getWidth(), editor.graph->getWidth() / 2);
    EXPECT_EQ (editor.graph->yParam.get(), &filter.res);

    filter.setFilterType (5);
    editor.changeListenerCallback (nullptr);
    test::Press press (*editor.graph, { 10.0f, 10.0f });
    press.dragTo ({ 10.0f, (float) editor.graph->getHeight() * 0.25f });
    press.release();
    // The top of the graph is 1 and the bottom 0, so a quarter of the way down gives 1 - 0.25 =
    // 0.75.
    EXPECT_NEAR (filter.gainDb.getValue(), 0.75f, 1.0e-3f);
}

TEST (AutoFilterUI, ASmallEditorShowsOnlyTheGraph)
{
    AutoFilterProcessor filter;
    AutoFilterUI editor (&filter);
    editor.setSize (549, 420);
    EXPECT_EQ (editor.graph->getBounds(), editor.getLocalBounds());
    // The last child is drawn in front, so the graph covers its siblings.
    EXPECT_EQ (editor.getIndexOfChildComponent (editor.graph.get()), editor.getNumChildComponents() - 1);
}

TEST (AutoFilterUI, ChoosingAShapeFromTheGraphsSelectorShowsItWithoutAudioRunning)
{
    SharedRate rate (48000.0);
    AutoFilterProcessor filter;
    filter.setFilterType (1);
    AutoFilterUI editor (&filter);
    tarnwick::testing::runMessageLoop (100);
    ASSERT_FALSE (editor.sliders[4]->isVisible());

    // The user picks the peak from the type menu; no block is played.
    auto& selector = editor.graph->typeSelector;
    const int peak = selector.itemIds.indexOf (7);
    ASSERT_GE (peak, 0);
    // The list index counts from zero but choose counts from one, hence the added 1.
    selector.choose (peak + 1);
    tarnwick::testing::runMessageLoop (100);

    EXPECT_EQ (filter.getFilterType(), 7);
    EXPECT_TRUE (editor.sliders[4]->isVisible());
    EXPECT_EQ (editor.sliders[3]->getWidth(), editor.graph->getWidth() / 3);
    EXPECT_EQ (editor.graph->yParam.get(), &filter.gainDb);
}
