/*
 * Checks that the knobs and the scope behind them keep their places, even in a low editor.
 */
#include "ui/effects/StereoizerUI.h"

#include "effects/filters/StereoizerProcessor.h"

#include <gtest/gtest.h>

using namespace tarnwick;

TEST (StereoizerUI, LaysARowOfKnobsOverTheScopeThatFillsTheEditor)
{
    StereoizerProcessor stereoizer;
    StereoizerUI editor (&stereoizer);
    ASSERT_EQ (editor.getWidth(), 400);
    ASSERT_EQ (editor.getHeight(), 300);
    ASSERT_EQ (editor.sliders.size(), 4);

    EXPECT_EQ (editor.scope->getBounds(), juce::Rectangle<int> (4, 4, 392, 292));
    EXPECT_EQ (editor.getIndexOfChildComponent (editor.scope.get()), 0) << "the scope lies behind the knobs";

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (editor.sliders[i]->getBounds(), juce::Rectangle<int> (14 + 95 * i, 164, 87, 122)) << i;
        EXPECT_EQ (editor.sliders[i]->getParameter(), stereoizer.getParam (i));
    }

    // The knobs end 14 px above the bottom (300 - 286), so 178 - 14 - 164 leaves them exactly no
    // height, while the scope keeps its 4 px margins: 178 - 8 = 170.
    editor.setSize (400, 178);
    EXPECT_EQ (editor.sliders[0]->getHeight(), 0);
    EXPECT_EQ (editor.scope->getHeight(), 170);
}
