/*
 * Drives the stutter editor by calling its mouse and timer handlers and clicking its switches,
 * then reads the result from the processor's parameters, flags and recording. The measure view is
 * checked by comparing its picture with earlier copies. The last test shows the glitch and stutter
 * editors in windows and paints them on the message thread while RunningAudio plays both
 * processors on its own thread.
 */
#include "ui/effects/StutterUI.h"
#include "ui/effects/GlitchMachineUI.h"

#include "RunningAudio.h"
#include "core/hosting/InternalPluginTypes.h"
#include "effects/time/GlitchProcessor.h"
#include "effects/time/StutterProcessor.h"
#include "ui/style/WidgetRig.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using tarnwick::testing::mouseAt;

namespace
{
std::unique_ptr<StutterProcessor> makeStutter()
{
    return tarnwick::testing::makeEffectOfType<StutterProcessor> (InternalPluginType::stutter);
}

/** Pixels of an image that differ from its top left one. */
int pixelsUnlikeTheCorner (const juce::Image& image)
{
    // The corner stands for the background, so a picture of a single colour counts 0.
    int count = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt (x, y) != image.getPixelAt (0, 0) ? 1 : 0;

    return count;
}
} // namespace

TEST (StutterUI, APressEngagesAndPicksTheGrainAndOnlyLiveModeReleasesIt)
{
    // Each mode gets a processor and an editor of its own, so nothing carries over from the first
    // pass.
    for (float live : { 0.0f, 1.0f })
    {
        auto stutter = makeStutter();
        stutter->liveParam.setPlainValue (live);
        // The starting values differ from those expected after the press, so the press itself must
        // have written them.
        stutter->engage.setPlainValue (0.0f);
        stutter->grainPosition.setNormalisedValue (0.5f, false, 0.0);
        stutter->grainLength.setNormalisedValue (0.2f, false, 0.0);

        StutterUI editor (stutter.get());
        auto& viewer = editor.getViewer();
        ASSERT_EQ (viewer.getBounds(), juce::Rectangle<int> (4, 4, 632, 117));

        // Across the view the press sets the grain's position, from 0 at the left to 1 at the
        // right. Down the view it sets the length, from the longest at the top to the shortest at
        // the bottom.
        viewer.mouseDown (mouseAt (viewer, { 0.0f, 0.0f }));
        EXPECT_EQ (stutter->engage.getPlainValue(), 1.0f) << live;
        EXPECT_EQ (stutter->grainPosition.getNormalisedValue(), 0.0f) << live;
        EXPECT_EQ (stutter->grainLength.getNormalisedValue(), 1.0f) << "the longest grain";
        EXPECT_EQ (stutter->grainLength.getPlainValue(), stutter->grainLength.getCurrentRange().end) << live;

        // This point lies beyond the 632 by 117 view on both axes, so both values must stop at
        // their limits.
        viewer.mouseDrag (mouseAt (viewer, { 700.0f, 200.0f }));
        EXPECT_EQ (stutter->grainPosition.getNormalisedValue(), 1.0f) << "clamped at the right";
        EXPECT_EQ (stutter->grainLength.getNormalisedValue(), 0.0f) << "clamped at the bottom";

        viewer.mouseUp (mouseAt (viewer, { 700.0f, 200.0f }));
        // Letting go disengages in live mode; otherwise the effect stays engaged.
        EXPECT_EQ (stutter->engage.getPlainValue(), live > 0.5f ? 0.0f : 1.0f) << live;
        EXPECT_FALSE (stutter->grainLength.isGestureInProgress());
    }
}

TEST (StutterUI, TheSwitchesShowAndSetTheProcessorsFlags)
{
    auto stutter = makeStutter();
    // Set before the editor exists, so its constructor has to read the flag.
    stutter->gateOn = true;

    {
        StutterUI editor (stutter.get());
        EXPECT_TRUE (editor.getGateButton().getToggleState()) << "a reopened editor shows the switch that is on";
        EXPECT_FALSE (editor.getDynamicsButton().getToggleState());

        editor.getDynamicsButton().triggerClick();
        editor.getGateButton().triggerClick();
        // The clicks arrive as messages, so they must be delivered before the editor goes at the
        // end of this block.
        tarnwick::testing::runMessageLoop (50);
    }

    EXPECT_TRUE (stutter->dynamicsOn.load());
    EXPECT_FALSE (stutter->gateOn.load());
    EXPECT_EQ (StutterUI (stutter.get()).getDynamicsButton().getToggleState(), true);

    // Turning the gate on opens it; turning it off leaves the level where it is.
    StutterUI editor (stutter.get());
    // Closed by hand first, so that the 1 expected after the click can only come from switching
    // on.
    stutter->gateLevel = 0.0f;
    editor.getGateButton().triggerClick();
    tarnwick::testing::runMessageLoop (50);
    EXPECT_TRUE (stutter->gateOn.load());
    EXPECT_EQ (stutter->gateLevel.load(), 1.0f);

    stutter->gateLevel = 0.0f;
    editor.getGateButton().triggerClick();
    tarnwick::testing::runMessageLoop (50);
    EXPECT_FALSE (stutter->gateOn.load());
    EXPECT_EQ (stutter->gateLevel.load(), 0.0f);
}

TEST (StutterUI, TheMeasureViewDrawsOnlyWhenTheRecordingMoves)
{
    auto stutter = makeStutter();
    StutterUI editor (stutter.get());
    auto& viewer = editor.getViewer();
    // A JUCE image shares its pixels when copied, so a plain copy would change together with the
    // view's picture.
    const auto blank = viewer.getPicture().createCopy();

    viewer.timerCallback();
    EXPECT_EQ (tarnwick::testing::differingPixels (blank, viewer.getPicture()), 0) << "nothing recorded yet";

    // A loud first half of a measure draws the first half of the picture only.
    stutter->capture.reset (96000);
    juce::AudioBuffer<float> loud (2, 48000);
    loud.clear();

    for (int i = 0; i < loud.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            loud.setSample (c, i, i % 2 == 0 ? 0.8f : -0.8f);

    stutter->capture.record (loud, 0);
    // Half of the 96000 sample measure is now marked as recorded, and the view draws up to this
    // position.
    stutter->capture.setWritePosition (48000);
    viewer.timerCallback();
    EXPECT_EQ (viewer.getDrawnUpTo(), 48000);

    const auto& picture = viewer.getPicture();
    const int w = picture.getWidth();
    int changedLeft = 0, changedRight = 0;

    // Each changed pixel goes to the left or right count. The left side reaches two columns past
    // the middle, so the edge of the drawing there does not count as a change on the right.
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < w; ++x)
            (x <= w / 2 + 2 ? changedLeft : changedRight) +=
                picture.getPixelAt (x, y) != blank.getPixelAt (x, y) ? 1 : 0;

    EXPECT_GT (changedLeft, w / 4);
    EXPECT_EQ (changedRight, 0);

    // A measure shorter than the picture is wide leaves less than a sample a column: nothing is drawn.
    const auto before = picture.createCopy();
    // One sample fewer than there are columns. The write position still moves below, so the view
    // has news but must leave its picture alone.
    stutter->capture.reset (w - 1);
    stutter->capture.record (loud, 0);
    stutter->capture.setWritePosition (w / 2);
    viewer.timerCallback();
    EXPECT_EQ (tarnwick::testing::differingPixels (before, viewer.getPicture()), 0);
    EXPECT_NO_FATAL_FAILURE (tarnwick::testing::snapshot (viewer));
}

TEST (EffectEditors, GlitchAndStutterEditorsSurviveTempoChangesWhileAudioRuns)
{
    auto glitch = tarnwick::testing::makeEffectOfType<GlitchProcessor> (InternalPluginType::glitch);
    auto stutter = makeStutter();

    for (auto& p : glitch->pattern.probabilities)
        p = 1.0f;

    tarnwick::testing::ShownEditor glitchEditor (glitch->createUI());
    tarnwick::testing::ShownEditor stutterEditor (stutter->createUI());
    // The cast is to a reference, so an editor of another class throws here instead of giving a
    // null pointer.
    auto* measureView = &dynamic_cast<StutterUI&> (*stutterEditor.editor).getViewer();
    int drawnPixels = 0;

    {
        // The tempo switches between 60 and 180 bpm, which makes a measure three times shorter and
        // then longer again. The period is counted in audio, not clock time: 0.3 * 48000 / 512
        // gives 28 whole blocks.
        tarnwick::testing::RunningAudio audio ({ glitch.get(), stutter.get() }, 60.0, 180.0, 0.3);
        const auto end = juce::Time::getMillisecondCounter() + 5000;

        while (juce::Time::getMillisecondCounter() < end)
        {
            tarnwick::testing::runMessageLoop (40);
            tarnwick::testing::snapshot (*glitchEditor.editor);
            tarnwick::testing::snapshot (*stutterEditor.editor);
            // The largest count is kept, since the picture may be almost empty at the moment of
            // the last look.
            drawnPixels = juce::jmax (drawnPixels, pixelsUnlikeTheCorner (measureView->getPicture()));
        }

        EXPECT_GT (audio.getBlocksPlayed(), 20);
    }

    EXPECT_GT (drawnPixels, 100) << "the measure view drew the recording";
}
