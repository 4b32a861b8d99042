/*
 * Presses and drags inside the graphic equaliser and the multiband compressor's threshold display,
 * then reads the bands' normalised values. In both, one axis picks the band and the other sets the
 * value: x picks and y sets for the equaliser, y picks and x sets for the thresholds. Each editor
 * is owned by the test and declared after its processor, so it is destroyed first.
 */
#include "effects/filters/GraphicEQProcessor.h"
#include "effects/filters/MBandCompressorProcessor.h"
#include "ui/effects/GraphicEQUI.h"
#include "ui/effects/MBandCompressorUI.h"
#include "ui/style/WidgetTestRig.h"

#include <gtest/gtest.h>

using namespace tarnwick;

TEST (EqualiserEditors, APressOrDragOnTheGraphicEQSetsTheBandUnderThePointer)
{
    GraphicEQProcessor eq (10);
    std::unique_ptr<juce::Component> editor (eq.createUI());
    ASSERT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 450, 150));
    editor->setSize (408, 200); // ten bars of 40 px from x 4
    auto& bars = dynamic_cast<GraphicEQUI&> (*editor);

    struct Case
    {
        float x, y;
        int band;
        float value;
    };

    // At x = 124 + 20 = 144 the band is (144 - 4) / 40 = 3.5, rounded down to 3, and y = 50 of 200
    // gives 1 - 0.25 = 0.75. Points outside the editor clamp to the first or last band and to a
    // value of 0 or 1.
    for (const auto& c : { Case { 4.0f + 40.0f * 3 + 20.0f, 50.0f, 3, 0.75f }, // inside band 3
                           Case { 4.0f + 40.0f * 5 - 0.5f, 100.0f, 4, 0.5f },  // just left of band 5's edge
                           Case { 1.0f, -30.0f, 0, 1.0f },                     // left of the first bar, above the top
                           Case { 407.0f, 250.0f, 9, 0.0f } })                 // right of the last, below the bottom
    {
        // No case expects 0.3, so a gesture that leaves the band alone fails.
        eq.bandGain (c.band).setNormalisedValue (0.3f, false, 0.0);
        test::Press press (*editor, { 200.0f, 100.0f });
        press.dragTo ({ c.x, c.y });
        press.release();
        EXPECT_NEAR (eq.bandGain (c.band).getNormalisedValue(), c.value, 1.0e-4f) << c.x << ", " << c.y;
    }

    EXPECT_TRUE (bars.getBar (0).getBounds().isEmpty()); // Mix and Q have no bar of their own
    EXPECT_TRUE (bars.getBar (1).getBounds().isEmpty());
}

TEST (EqualiserEditors, DraggingInAThresholdRowSetsThatBandsThreshold)
{
    MBandCompressorProcessor compressor;
    std::unique_ptr<juce::Component> editor (compressor.createUI());
    ASSERT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 400, 200));
    editor->resized();
    auto& display = dynamic_cast<MBandCompressorUI&> (*editor).getThresholdDisplay();
    ASSERT_EQ (display.getBounds(), juce::Rectangle<int> (50, 20, 260, 120));

    struct Case
    {
        float y;
        CompressorProcessor* band;
    };

    // The display's height of 120 holds three rows of 40 pixels, high band at the top: y = 10, 50
    // and 110 fall in rows 0, 1 and 2.
    for (const auto& c : { Case { 10.0f, &compressor.high }, { 50.0f, &compressor.mid }, { 110.0f, &compressor.low } })
    {
        // Across the width of 260, x = 130 gives 130 / 260 = 0.5. Positions left of 0 or right of
        // 260 clamp to the ends while y stays in the row.
        for (auto [x, expected] : { std::pair { -20.0f, 0.0f }, { 0.0f, 0.0f }, { 130.0f, 0.5f }, { 300.0f, 1.0f } })
        {
            test::Press press (display, { 130.0f, c.y });
            press.dragTo ({ x, c.y });
            press.release();
            EXPECT_FLOAT_EQ (c.band->threshold.getNormalisedValue(), expected) << c.y << " " << x;
        }
    }

    const auto before = compressor.low.threshold.getNormalisedValue();
    test::Press below (display, { 130.0f, 100.0f });
    below.dragTo ({ 260.0f, 125.0f }); // past the third row
    below.release();
    EXPECT_FLOAT_EQ (compressor.low.threshold.getNormalisedValue(), before);
}
