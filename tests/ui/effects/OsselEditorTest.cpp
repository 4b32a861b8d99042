/*
 * Runs the equaliser's editor and its separate parts against a real OsselEQAP and checks the
 * result in layout, saved state and rendered sound. A gesture changes a band through the editor,
 * the message loop delivers what is pending, and a sine through ProcessorRig then shows whether
 * the filter really followed. Each test sets the shared sample rate before it makes the equaliser.
 * Band indices count from zero, while the band selector's menu counts from one.
 */
#include "ui/effects/OsselEditor.h"

#include "effects/filters/OsselEQAP.h"
#include "support/Measures.h"
#include "support/ProcessorRig.h"
#include "support/SharedRate.h"
#include "ui/style/WidgetRig.h"
#include "ui/style/WidgetTestRig.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace
{
constexpr double rate = 48000.0;

/** The level in dB that the equaliser adds to a sine at -30 dBFS, once its glides have settled. */
double gainDbAt (ProcessorRig& rig, double hz)
{
    // The amplitude is about 0.032, so a boost of 12 dB still peaks near -18 dBFS, far from full
    // scale.
    const auto input = Signal::sine (hz, std::pow (10.0, -30.0 / 20.0), 1.0, rate, 2);
    rig.setInput (input);
    const auto output = rig.render (Seconds (1.0)).section (0.6);
    // Input and output are cut by the same section, so both levels cover the same stretch and
    // their difference is the gain.
    return rmsDb (output, 0) - rmsDb (input.section (0.6), 0);
}

// Searches depth first and returns the first tree that has the property, starting with the given
// one, so a test need not know how deep the state nests. Without a match the result is an invalid
// tree, which callers must check.
juce::ValueTree findWithProperty (const juce::ValueTree& tree, const juce::Identifier& key)
{
    if (tree.hasProperty (key))
        return tree;

    for (const auto& child : tree)
        if (auto found = findWithProperty (child, key); found.isValid())
            return found;

    return {};
}
} // namespace

TEST (OsselEditor, ADoubleClickAtMidWidthMakesAnEightHundredHertzBandTwelveDecibelsUp)
{
    SharedRate shared { rate };
    OsselEQAP eq;
    ProcessorRig rig { eq, rate, 512 };
    OsselEditor editor (&eq);
    ASSERT_EQ (editor.graph.getBounds(), juce::Rectangle<int> (0, 0, 772, 372));

    // The point is half of the width of 772 and a third of the way down the height of 372, which
    // the graph's scales turn into 800 Hz and +12 dB.
    test::Press (editor.graph, { 386.0f, 124.0f }).doubleClick();
    tarnwick::testing::runMessageLoop();

    const auto state = eq.createStateTree (false);
    const auto holder = findWithProperty (state, "set4");
    // The band's index is part of the property name, so these keys belong to the same band as
    // frequencyParameter (4).
    ASSERT_TRUE (holder.isValid());
    EXPECT_TRUE ((bool) holder["set4"]);
    EXPECT_TRUE ((bool) holder["enabled4"]);
    EXPECT_NEAR (eq.frequencyParameter (4).getPlainValue(), 800.0f, 8.0f);
    EXPECT_NEAR (eq.gainParameter (4).getPlainValue(), 12.0f, 0.2f);
    EXPECT_EQ (editor.bandSelector.getName(), "Filter Select");

    EXPECT_NEAR (gainDbAt (rig, 800.0), 12.0, 0.3);

    // The drawn total peaks where the click was.
    editor.graph.renderGraph();
    tarnwick::testing::runMessageLoop();
    const auto& total = eq.getTotalResponse();
    int peak = 0;

    // Finds the highest point of the response. The comparison is strict, so the first of several
    // equal points wins.
    for (int k = 1; k < total.size(); ++k)
        if (total[k] > total[peak])
            peak = k;

    // Spreads the points evenly over the graph, with index 0 at the left edge and the last one at
    // x = 772. The response holds linear gains, hence the conversion to decibels for y.
    const float x = (float) peak / (float) (total.size() - 1) * 772.0f;
    const float y = editor.graph.levelToY ((float) juce::Decibels::gainToDecibels (total[peak]));
    EXPECT_NEAR (x, 386.0f, 4.0f);
    EXPECT_NEAR (y, 124.0f, 4.0f);
}

TEST (OsselEditor, ShowingABandOfAnUnlistedShapeLeavesTheSavedStateAsItWas)
{
    SharedRate shared { rate };
    OsselEQAP eq;
    // Set directly on the bands, since the strip offers neither this type nor this order. An
    // editor that replaced them with a choice it does list would change the saved state.
    eq.bands[2].type = 7;
    eq.bands[1].order = 3;
    eq.limiter.setThreshold (-20.0f);
    const auto before = eq.createStateTree (false).createXml()->toString();

    {
        // The inner scope destroys the editor before the states are compared, so a write made
        // while closing is caught too.
        OsselEditor editor (&eq);
        eq.selectBand (2);
        tarnwick::testing::runMessageLoop (500);
        EXPECT_EQ (editor.bandControls.typeSelector.selectedIndex, -1) << "type 7 is not in the strip";
        eq.selectBand (1);
        tarnwick::testing::runMessageLoop (500);
        // A combo box reports id 0 when nothing is selected.
        EXPECT_EQ (editor.bandControls.orderBox.getSelectedId(), 0) << "order 3 is not in the box";
    }

    tarnwick::testing::runMessageLoop();
    // The test made the selection itself, so it is cleared before the comparison, which is about
    // what the editor wrote.
    eq.selectedBand = -1;
    EXPECT_EQ (eq.createStateTree (false).createXml()->toString(), before);
}

TEST (OsselEditor, ABandPutInUseOrSwitchedBackOnIsDesignedEvenWhenNoParameterMoves)
{
    SharedRate shared { rate };
    OsselEQAP eq;
    ProcessorRig rig { eq, rate, 512 };
    // The equaliser has already processed audio before the band is put in use, so the filter must
    // be designed while running, not merely at the start.
    rig.render (Seconds (0.2));

    // Band 8 sits at mid-range already: selecting it moves none of its parameters.
    eq.selectBand (7);
    EXPECT_TRUE (eq.bands[7].set.load());
    EXPECT_NEAR (gainDbAt (rig, 1000.0), 0.0, 0.5) << "a flat peak passes the signal, it does not silence it";

    // A low-pass chosen while band 3 is off applies as soon as it is switched on again.
    OsselEditor::FilterBandControls strip (&eq);
    // The strip works here without the whole editor around it, so the test calls refresh itself
    // after selecting a band.
    strip.setSize (600, 30);
    eq.selectBand (2);
    strip.refresh();
    strip.enableButton.triggerClick();
    tarnwick::testing::runMessageLoop();
    EXPECT_FALSE (eq.bands[2].enabled.load());

    strip.typeSelector.choose (1); // low-pass
    EXPECT_EQ (eq.bands[2].type.load(), 1);
    strip.enableButton.triggerClick();
    tarnwick::testing::runMessageLoop();
    EXPECT_TRUE (eq.bands[2].enabled.load());
    // A drop of more than 20 dB at 12 kHz shows that the shape chosen while the band was off has
    // reached the audio.
    EXPECT_LT (gainDbAt (rig, 12000.0), -20.0);
}

TEST (OsselEditor, TheStripFollowsTheSelectedBandsShape)
{
    SharedRate shared { rate };
    OsselEQAP eq;
    OsselEditor::FilterBandControls strip (&eq);
    strip.setSize (600, 30);

    eq.selectBand (0);
    strip.refresh();
    ASSERT_TRUE (strip.gainSlider.isVisible());
    // Frequency, gain and Q share the row here, so this is the width of one of three.
    const int thirdWidth = strip.freqSlider.getWidth();
    EXPECT_EQ (strip.gainSlider.getParameter(), &eq.gainParameter (0));

    strip.typeSelector.choose (1); // low-pass: no gain
    strip.refresh();
    EXPECT_FALSE (strip.gainSlider.isVisible());
    // Two sliders now share the row, and the gap beside the hidden one is freed as well, so each
    // grows by slightly more than half.
    EXPECT_GT (strip.freqSlider.getWidth(), thirdWidth * 3 / 2);
    EXPECT_EQ (strip.qSlider.getX(), strip.freqSlider.getRight() + 4);

    // "X" takes the band out of use; it stays the equaliser's selected band.
    strip.removeButton.triggerClick();
    tarnwick::testing::runMessageLoop();
    EXPECT_FALSE (eq.bands[0].set.load());
    EXPECT_EQ (eq.selectedBand, 0);
}

TEST (OsselEditor, TheBandSelectorListsEveryBandAndPicksOne)
{
    SharedRate shared { rate };
    OsselEQAP eq;
    eq.bands[5].type = 7;
    OsselEditor::FilterSelectorCombo selector (&eq);
    selector.setSize (40, 40);

    auto menu = selector.makeMenu();
    int items = 0;

    // The running count doubles as the expected text, so the items must read "1", "2" and so on
    // without gaps.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        ++items;
        EXPECT_EQ (it.getItem().text, juce::String (items));

        // The sixth item stands for bands[5], the one given type 7 above.
        if (items == 6)
        {
            EXPECT_NE (it.getItem().image, nullptr) << "type 7 shows the peak icon";
        }
    }

    EXPECT_EQ (items, OsselEQAP::numBands);

    // Item 4 is the band with index 3. A result of 0 is what a popup menu gives when it is
    // dismissed, and it must keep the current band.
    selector.choose (4);
    EXPECT_EQ (eq.selectedBand, 3);
    selector.choose (0);
    EXPECT_EQ (eq.selectedBand, 3);
}

TEST (OsselEditor, LaysOutFullyFromEightHundredByFourHundredAndShowsOnlyTheGraphBelow)
{
    SharedRate shared { rate };
    OsselEQAP eq;
    OsselEditor editor (&eq);
    EXPECT_EQ (editor.getName(), "Para EQ UI");
    EXPECT_TRUE ((bool) editor.getProperties()["miniview"]);
    EXPECT_EQ (editor.bandSelector.getBounds(), juce::Rectangle<int> (0, 376, 20, 20));
    EXPECT_EQ (editor.bandControls.getBounds(), juce::Rectangle<int> (24, 376, 748, 20));
    EXPECT_EQ (editor.mixSlider.getBounds(), juce::Rectangle<int> (776, 0, 24, 74));

    // A click on the panel button widens the side column at once, and a second narrows it again.
    editor.panelButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    // The open side column takes 70 pixels plus a gap of 4, leaving 726. Closed, it takes 24 plus
    // 4, which gives the 772 below.
    EXPECT_EQ (editor.graph.getWidth(), 800 - 70 - 4);
    EXPECT_EQ (editor.panelButton.getButtonText(), ">>");
    editor.panelButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (editor.graph.getWidth(), 772);
    EXPECT_EQ (editor.panelButton.getButtonText(), "<<");
    // Leaves the side column open, so the small layout must hide it as well.
    editor.panelButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    // One pixel less than the full layout needs in width, which is enough to give the graph the
    // whole editor.
    editor.setSize (799, 400);
    EXPECT_EQ (editor.graph.getBounds(), editor.getLocalBounds());
}
