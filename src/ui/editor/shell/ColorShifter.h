#pragma once

#include "ui/style/ColorShiftingComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnwick
{

class ClickedFocus;

/** "Change Colors": a small panel over the shell in which the user picks the base colour of the whole
    look-and-feel by hue, saturation and brightness. It deletes itself once the keyboard focus has left it
    for good, and at shutdown at the latest. A menu that opens it hands the focus back to where it was as it
    goes, and a host may take the keys in answer to a press on it, even before the press reaches the editor:
    a shown panel that has not held the focus yet takes it again, on its first few ticks, and the panel waits
    while the editor may still bring the keys back (ClickedFocus), and then a few ticks more, for events not yet
    handled that would bring them back, such as the press itself. Message thread only.
*/
class ColorShifter final : public ColorShiftingComponent,
                           private juce::Button::Listener,
                           private juce::Slider::Listener,
                           private juce::Timer,
                           private juce::DeletedAtShutdown
{
public:
    explicit ColorShifter (juce::Colour seed);
    ~ColorShifter() override;

    /** Takes the keys as it opens, and has the editor keep them here as a click would. */
    void takeKeys();

    /** Makes the base colour from the three visible sliders and re-themes the editor. */
    void applyColour();

    juce::Colour getColour() const noexcept { return colour; }
    juce::Slider& getHueSlider() noexcept { return hue; }
    juce::Slider& getSaturationSlider() noexcept { return saturation; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDrag (const juce::MouseEvent&) override { applyColour(); }
    void timerCallback() override;

private:
    void buttonClicked (juce::Button*) override { applyColour(); }
    void sliderValueChanged (juce::Slider*) override { applyColour(); }
    ClickedFocus* editorsKeys() const;

    juce::TextButton lightToggle { "Light" };
    juce::Slider hue, contrast, saturation, brightness;
    juce::Colour colour { juce::Colours::black };
    bool hasHeldFocus = false;
    int focusRetries = 0;
    int ticksWithoutKeys = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColorShifter)
};

} // namespace tarnwick
