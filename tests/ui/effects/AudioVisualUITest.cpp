/*
 * Builds the visualiser's editor through its processor and steps the combo box through the three
 * views, checking that just the chosen one is visible.
 */
#include "ui/effects/AudioVisualUI.h"

#include "effects/filters/AudioVisualAP.h"

#include <gtest/gtest.h>

using namespace tarnwick;

TEST (AudioVisualUI, ShowsOneFullSizeViewAtATimeAsTheBoxChooses)
{
    AudioVisualAP visual;
    std::unique_ptr<juce::Component> made (visual.createUI());
    auto* editor = dynamic_cast<AudioVisualUI*> (made.get());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 600, 300));
    EXPECT_TRUE ((bool) editor->getProperties()["miniview"]);
    // The box is centred: (600 - 60) / 2 = 270.
    EXPECT_EQ (editor->viewBox.getBounds(), juce::Rectangle<int> (270, 4, 60, 17));

    struct Case
    {
        int id;
        bool scope, spectrum, spectrogram;
    };

    for (const auto& c :
         { Case { 1, true, false, false }, Case { 2, false, true, false }, Case { 3, false, false, true } })
    {
        // A synchronous notification runs the listeners before the call returns, so no message
        // loop is needed before the checks.
        editor->viewBox.setSelectedId (c.id, juce::sendNotificationSync);
        EXPECT_EQ (editor->scope.isVisible(), c.scope) << c.id;
        EXPECT_EQ (editor->spectrum.isVisible(), c.spectrum) << c.id;
        EXPECT_EQ (editor->spectrogram.isVisible(), c.spectrogram) << c.id;
        EXPECT_EQ (editor->spectrum.getBounds(), editor->getLocalBounds());
    }
}
