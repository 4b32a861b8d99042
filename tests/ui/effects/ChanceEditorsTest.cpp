/*
 * Drives the step sequence, gater and glitch editors with simulated mouse events and size changes,
 * then checks what reaches the effect or the screen. For input, a mouse position goes into the
 * editor and the step chances are read back from the sequence. For painting, the sequence is set
 * first and pixels of a snapshot are read. Each test declares its effect or sequence before the
 * editor that points at it, so the editor is destroyed first.
 */
#include "ui/effects/ChanceSequenceUI.h"
#include "ui/effects/GaterMachineUI.h"
#include "ui/effects/GlitchMachineUI.h"
#include "ui/effects/StutterUI.h"

#include "RunningAudio.h"
#include "core/hosting/InternalPluginTypes.h"
#include "core/shared/Theme.h"
#include "effects/filters/ChanceSequence.h"
#include "effects/filters/GaterProcessor.h"
#include "effects/time/GlitchProcessor.h"
#include "effects/time/StutterProcessor.h"
#include "ui/style/WidgetRig.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using tarnwick::testing::mouseAt;

TEST (ChanceSequenceUI, DrawsTheChanceOfTheStepUnderTheMouse)
{
    ChanceSequence sequence;
    ChanceSequenceUI editor (&sequence);
    editor.setSize (320, 100);

    struct Case
    {
        juce::Point<float> at;
        int step;
        float chance;
    };

    // At 320 by 100 each of the 16 steps is 20 pixels wide and the chance falls from 1 at the top
    // to 0 at the bottom. So (100, 75) gives step 100 / 20 = 5 and chance 1 - 75 / 100 = 0.25.
    // Heights outside the editor clamp to the nearest end.
    const Case cases[] = {
        { { 0.0f, 0.0f }, 0, 1.0f },      { { 320.0f, 100.0f }, 15, 0.0f }, // the right edge is the last step
        { { 100.0f, 75.0f }, 5, 0.25f },  { { 30.0f, -40.0f }, 1, 1.0f },   // above the top: certain
        { { 200.0f, 180.0f }, 10, 0.0f },                                   // below the bottom: never
    };

    for (const auto& c : cases)
    {
        // No case expects 0.5, so both a drag that writes nothing and one that spills into a
        // neighbouring step fail below.
        for (auto& p : sequence.probabilities)
            p = 0.5f;

        editor.mouseDrag (mouseAt (editor, c.at));

        for (int i = 0; i < ChanceSequence::numSteps; ++i)
            EXPECT_FLOAT_EQ (sequence.probabilityOf (i), i == c.step ? c.chance : 0.5f) << c.at.toString() << " " << i;
    }

    for (auto& p : sequence.probabilities)
        p = 0.5f;

    // Unlike height, a horizontal position outside the editor is not clamped: x = 320 above still
    // counts as the last step, but 321 and -1 must be ignored.
    for (float x : { -1.0f, 321.0f })
    {
        editor.mouseDown (mouseAt (editor, { x, 10.0f }));

        for (int i = 0; i < ChanceSequence::numSteps; ++i)
            EXPECT_FLOAT_EQ (sequence.probabilityOf (i), 0.5f) << "a click beside the editor changes nothing";
    }
}

TEST (ChanceSequenceUI, HighlightsOnlyTheStepThatOpened)
{
    ChanceSequence sequence;

    // With all steps at the same chance, the current step is the one thing that can make a bar
    // look different.
    for (auto& p : sequence.probabilities)
        p = 1.0f;

    ChanceSequenceUI editor (&sequence);
    editor.setSize (168, 60); // steps 10 pixels wide from x = 5
    const auto highlight = editor.findColour (theme::highlightColourId);
    // Samples one pixel near the middle of a step's bar, for step 3 at x = 5 + 30 + 4 = 39.
    // Comparing hue rather than the exact colour tolerates shading, and the saturation limit
    // rejects greys, whose hue means nothing.
    const auto stepIsHighlighted = [&] (int step)
    {
        const auto pixel = tarnwick::testing::snapshot (editor).getPixelAt (5 + 10 * step + 4, 40);
        return std::abs (pixel.getHue() - highlight.getHue()) < 0.03f && pixel.getSaturation() > 0.3f;
    };

    // At -1 no index matches, so the inner loop then demands that no step is lit.
    for (int current : { -1, 3 })
    {
        sequence.currentStep = current;

        for (int step = 0; step < ChanceSequence::numSteps; ++step)
            EXPECT_EQ (stepIsHighlighted (step), step == current) << current << " " << step;
    }

    editor.setSize (79, 60);
    EXPECT_NO_FATAL_FAILURE (tarnwick::testing::snapshot (editor)) << "too narrow to paint anything";
}

TEST (GaterMachineUI, PutsTheStepsOverTheAttackAndReleaseKnobs)
{
    auto gater = tarnwick::testing::makeEffectOfType<GaterProcessor> (InternalPluginType::chanceGate);
    auto* processor = gater.get();
    ASSERT_NE (processor, nullptr);

    // The caller owns what createUI returns. The cast below only borrows it to reach the editor's
    // own accessors.
    std::unique_ptr<juce::Component> made (processor->createUI());
    auto* editor = dynamic_cast<GaterMachineUI*> (made.get());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 450, 200));
    EXPECT_EQ (editor->getSequenceEditor().getBounds(), juce::Rectangle<int> (0, 0, 450, 100));
    EXPECT_EQ (editor->getKnobs()[GaterProcessor::attackIndex]->getBounds(), juce::Rectangle<int> (0, 105, 100, 100));
    EXPECT_EQ (editor->getKnobs()[GaterProcessor::releaseIndex]->getBounds(),
               juce::Rectangle<int> (100, 105, 100, 100));
    // Compares addresses: the knob must be tied to this processor's own parameter, not to an equal
    // one elsewhere.
    EXPECT_EQ (editor->getKnobs()[GaterProcessor::releaseIndex]->getParameter(), &processor->release);

    // The knobs read in full; the stored identifiers stay the envelope's.
    EXPECT_EQ (editor->getKnobs()[GaterProcessor::attackIndex]->getName(), "Attack");
    EXPECT_EQ (editor->getKnobs()[GaterProcessor::releaseIndex]->getName(), "Release");
    EXPECT_EQ (processor->attack.getIdentifier().toString(), processor->envelope.attack.getIdentifier().toString());
    EXPECT_EQ (processor->release.getIdentifier().toString(), processor->envelope.release.getIdentifier().toString());
}

TEST (GlitchMachineUI, DrawsLevelsOnALogScaleAndIgnoresTinySizes)
{
    using Viewer = GlitchMachineUI::StutterViewer;
    EXPECT_EQ (Viewer::levelOf (0.0f), 0.0f);
    // 0.707 is the RMS of a sine with peak 1, about -3 dB. Silence, whose logarithm has no finite
    // value, and 1.0e-4, which is -80 dB, must both come out as exactly 0.
    EXPECT_NEAR (Viewer::levelOf (0.707f), 0.57f, 0.01f) << "a full-scale sine";
    EXPECT_EQ (Viewer::levelOf (1.0e-4f), 0.0f) << "quieter than the scale shows";

    auto glitch = tarnwick::testing::makeEffectOfType<GlitchProcessor> (InternalPluginType::glitch);
    GlitchMachineUI editor (glitch.get());
    const auto viewerBounds = editor.getViewer().getBounds();
    editor.setSize (40, 40);
    EXPECT_EQ (editor.getViewer().getBounds(), viewerBounds) << "a tiny editor keeps its children where they were";
}
