/*
 * Checks the link between the compressor's editor and its processor in both directions: a control
 * must write the processor, and a change made on the processor must show in the controls once its
 * change message is sent. Clicks go through a helper that runs the message loop, because a
 * triggered click arrives later as a message. Mode, routing and detector controls belong to the
 * response or input view, so a test opens that view before using them. Saved state trees show what
 * a gesture has changed.
 */
#include "effects/filters/CompressorProcessor.h"
#include "support/StateDifference.h"
#include "ui/effects/CompressorUI.h"
#include "ui/style/WidgetRig.h"
#include "ui/style/WidgetTestRig.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace
{

void click (juce::Button& button)
{
    // triggerClick only posts a message, so the button's handler has not run when it returns.
    // Without the loop on the next line, checks would see the old state.
    button.triggerClick();
    tarnwick::testing::runMessageLoop (30);
}

// Reads the mode from the saved state, so the tests check what would be stored. A missing property
// gives -1, which equals none of the expected modes.
int savedMode (CompressorProcessor& compressor)
{
    juce::ValueTree state ("state");
    compressor.saveCustomState (state);
    return (int) state.getProperty ("compressorMode", -1);
}

using Mode = CompressorUI::Mode;

} // namespace

TEST (CompressorEditor, TheModeButtonsPickEachHalfOfTheModeAndShowTheMode)
{
    CompressorProcessor compressor;
    CompressorUI editor (&compressor);
    click (editor.getResponseButton());
    ASSERT_TRUE (editor.getModeButton (Mode::expand).isVisible());

    // The mode holds two independent choices: up adds 1 and expand adds 2. Starting from 0, the
    // clicks give 2, 3, 1 and 0, each changing one choice and keeping the other. The expected
    // values therefore depend on this order.
    for (auto [button, mode] :
         { std::pair { Mode::expand, 2 }, { Mode::up, 3 }, { Mode::compress, 1 }, { Mode::down, 0 } })
    {
        click (editor.getModeButton (button));
        EXPECT_EQ (savedMode (compressor), mode);
        EXPECT_EQ (editor.getModeButton (Mode::compress).getToggleState(), mode == 0 || mode == 1) << mode;
        EXPECT_EQ (editor.getModeButton (Mode::up).getToggleState(), mode == 1 || mode == 3) << mode;
    }

    // The lit states follow the mode, whatever set it.
    compressor.setCompressorMode (3);
    // The synchronous message calls the listeners before it returns, so the buttons can be checked
    // without running the message loop.
    compressor.sendSynchronousChangeMessage();
    EXPECT_TRUE (editor.getModeButton (Mode::expand).getToggleState());
    EXPECT_TRUE (editor.getModeButton (Mode::up).getToggleState());
    EXPECT_FALSE (editor.getModeButton (Mode::down).getToggleState());
}

TEST (CompressorEditor, TheViewButtonsExcludeEachOtherAndTheSmallSizeShowsOnlyTheGraphs)
{
    CompressorProcessor compressor;
    CompressorUI editor (&compressor);
    ASSERT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 715, 520));
    EXPECT_FALSE (editor.getCurveGraph().isVisible());

    click (editor.getResponseButton());
    EXPECT_TRUE (editor.getCurveGraph().isVisible());
    click (editor.getInputButton());
    EXPECT_FALSE (editor.getResponseButton().getToggleState());
    EXPECT_FALSE (editor.getCurveGraph().isVisible());
    EXPECT_TRUE (editor.getTriggerBox().isVisible());
    // Clicking the lit button again closes its view, which leaves neither view open and gives the
    // history graph the full height of 520.
    click (editor.getInputButton());
    EXPECT_FALSE (editor.getTriggerBox().isVisible());
    EXPECT_EQ (editor.getHistoryGraph().getBounds(), juce::Rectangle<int> (59, 0, 595, 520));

    editor.setSize (600, 400);
    // The graph starts 17 pixels left of the editor and is 617 wide, so its right edge still meets
    // the editor's at 600.
    EXPECT_EQ (editor.getHistoryGraph().getBounds(), juce::Rectangle<int> (-17, 0, 617, 400));
    // In the small layout the curve graph starts at the history graph's 0 dB line and fills the
    // rest of the height. It is visible here although the response button is off.
    const int top = (int) editor.getHistoryGraph().levelToY (0.0f);
    EXPECT_EQ (editor.getCurveGraph().getBounds(), juce::Rectangle<int> (0, top, 600, 400 - top));
    EXPECT_TRUE (editor.getCurveGraph().isVisible());
}

TEST (CompressorEditor, RoutingButtonsSayWhatTheyDoAndALitOneClickedAgainLeavesItsSignalAlone)
{
    CompressorProcessor compressor;
    compressor.useMidSideMode = true;
    CompressorUI editor (&compressor);
    click (editor.getInputButton());
    ASSERT_TRUE (editor.getRoutingButton (0, 1).isVisible());

    struct Case
    {
        int row, column;
        const char* tooltip;
        // A reference to the processor's own value, so one loop body covers both the Mid and the
        // Side signal.
        std::atomic<int>& key;
    };

    for (const auto& c : { Case { 0, 0, "Use Mid to compress Mid", compressor.midCompBy },
                           Case { 0, 1, "Use Side to compress Mid", compressor.midCompBy },
                           Case { 1, 0, "Use Mid to compress Side", compressor.sideCompBy },
                           Case { 1, 1, "Use Side to compress Side", compressor.sideCompBy } })
    {
        auto& button = editor.getRoutingButton (c.row, c.column);
        EXPECT_EQ (button.getTooltip(), c.tooltip);
        // The key is 0 for Mid, 1 for Side and 2 for neither. Starting at 2 leaves both buttons of
        // the row unlit, so the first click has something to change: for row 0, column 1 the key
        // goes 2, 1, then back to 2.
        c.key = 2;
        compressor.sendSynchronousChangeMessage();
        ASSERT_FALSE (button.getToggleState());

        click (button);
        EXPECT_EQ (c.key.load(), c.column) << c.tooltip;
        EXPECT_TRUE (button.getToggleState());

        click (button);
        EXPECT_EQ (c.key.load(), 2) << c.tooltip;
        EXPECT_FALSE (editor.getRoutingButton (c.row, 0).getToggleState());
        EXPECT_FALSE (editor.getRoutingButton (c.row, 1).getToggleState());
    }
}

TEST (CompressorEditor, TriggerAndAuditionShowTheProcessorAfterALoadWithoutWritingIt)
{
    CompressorProcessor compressor;
    CompressorUI editor (&compressor);
    click (editor.getInputButton());
    EXPECT_EQ (editor.getTriggerBox().getSelectedItemIndex(), 0);
    EXPECT_FALSE (editor.getAuditionButton().getToggleState());

    compressor.sidechain.setValueNotifyingHost (1.0f);
    compressor.audition = true;
    compressor.sendSynchronousChangeMessage();
    tarnwick::testing::runMessageLoop (30);
    EXPECT_EQ (editor.getTriggerBox().getSelectedItemIndex(), 1);
    EXPECT_TRUE (editor.getAuditionButton().getToggleState());
    // Showing the loaded value in the box must not send it back as an edit, so the parameter has
    // to be unchanged after the refresh.
    EXPECT_FLOAT_EQ (compressor.sidechain.getValue(), 1.0f);

    click (editor.getAuditionButton());
    EXPECT_FALSE (compressor.audition.load());
    // The synchronous notification runs the box's handler before returning, so the parameter can
    // be read at once.
    editor.getTriggerBox().setSelectedItemIndex (0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (compressor.sidechain.getValue(), 0.0f);
}

TEST (CompressorEditor, AutomaticReleaseAndMakeupDisableTheirControls)
{
    CompressorProcessor compressor;
    CompressorUI editor (&compressor);
    compressor.autoRelease.setValueNotifyingHost (1.0f);
    compressor.autoMakeup.setValueNotifyingHost (1.0f);
    compressor.sendSynchronousChangeMessage();

    bool releaseDisabled = false;

    // The release knob is found among the children by the address of its parameter. If none
    // matches, the flag stays false and the test fails rather than passing unnoticed.
    for (auto* child : editor.getChildren())
        if (auto* knob = dynamic_cast<BM_Slider*> (child);
            knob != nullptr && knob->getParameter() == &compressor.release)
            releaseDisabled = ! knob->isEnabled();

    EXPECT_TRUE (releaseDisabled);
    EXPECT_FALSE (editor.getOutputMeter().getFader()->isEnabled());
}

TEST (CompressorEditor, TheDetectorStripEditsOnlyTheBandPickedInItsGraph)
{
    CompressorProcessor compressor;
    CompressorUI editor (&compressor);
    click (editor.getInputButton());
    ASSERT_TRUE (editor.getDetectorEQGraph().isVisible());
    ASSERT_TRUE (editor.getBandControls().isVisible());

    editor.getDetectorEQGraph().selectBand (2); // the third band, "Freq 3"
    tarnwick::testing::runMessageLoop (50);
    // Taken after the band is selected and the messages have run, so the selection itself cannot
    // count as a difference.
    juce::ValueTree before ("state");
    compressor.saveCustomState (before);

    auto& knob = editor.getBandControls().freqSlider;
    // Band numbers count from zero, so 2 is the third band. The drag proves nothing unless the
    // knob is already bound to that band.
    ASSERT_EQ (knob.getParameter(), &compressor.detectorEQ.frequencyParameter (2));
    const auto centre = knob.getLocalBounds().getCentre().toFloat();
    test::Press turn (knob, centre);
    turn.dragTo (centre.translated (0.0f, -30.0f));
    turn.release();
    tarnwick::testing::runMessageLoop (50);

    juce::ValueTree after ("state");
    compressor.saveCustomState (after);
    const auto freq3 = compressor.detectorEQ.frequencyParameter (2).getIdentifier();
    EXPECT_NE (before.getChildWithName (freq3)["value"], after.getChildWithName (freq3)["value"]);

    // Puts the old frequency back into the second snapshot. If the trees are then equal, that
    // frequency was the only thing the drag changed.
    after.getChildWithName (freq3).copyPropertiesFrom (before.getChildWithName (freq3), nullptr);
    EXPECT_EQ (differenceBetween (before, after), juce::String());
}
