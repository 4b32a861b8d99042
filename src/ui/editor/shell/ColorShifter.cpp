/*
 * Turns three sliders into one HSV colour, hands it to the default style sheet and re-themes the
 * window around the panel. Slider, button and drag callbacks all lead to applyColour(), which can
 * thus run many times in one drag. A 100 ms timer watches the keyboard focus and ends the panel's
 * life when the focus stays away. The two meet in the focus: a re-theme may take it from the
 * panel, so applyColour() takes it back before the timer can count the loss.
 */
#include "ui/editor/shell/ColorShifter.h"

#include "ui/editor/shell/AP_Editor.h"
#include "ui/style/PanelPainters.h"
#include "ui/style/StyleSheet.h"

namespace tarnwick
{

namespace
{
constexpr float minSaturation = 0.1f, maxSaturation = 0.66f;
constexpr int maxFocusRetries = 3; // ticks of 100 ms
constexpr int ticksBeforeClosing = 3;

// The range is set before the value, because a slider clamps its value to the range it has at that
// moment. The listener comes last, so that building the panel does not run applyColour().
void setUpSlider (juce::Slider& slider, double low, double high, double value, juce::Slider::Listener* listener)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setRange (low, high);
    slider.setValue (value, juce::dontSendNotification);
    slider.addListener (listener);
}
} // namespace

ColorShifter::ColorShifter (juce::Colour seed)
{
    const auto& defaultLook = juce::LookAndFeel::getDefaultLookAndFeel();
    const auto background = defaultLook.findColour (StyleSheet::backgroundColourId);

    if (background.getBrightness() < 0.5f)
        lightToggle.setButtonText ("Dark");

    lightToggle.setClickingTogglesState (true);
    lightToggle.setToggleState (background.getBrightness() >= 0.5f, juce::dontSendNotification);
    lightToggle.addListener (this);
    addAndMakeVisible (lightToggle); // never given bounds: it takes no part in the colour

    setUpSlider (hue, 0.0, 1.0, seed.getHue(), this);
    setUpSlider (contrast, 0.0, 0.25,
                 defaultLook.findColour (StyleSheet::shade1ColourId).getSaturation() - background.getSaturation(),
                 this);
    setUpSlider (saturation, minSaturation, maxSaturation,
                 juce::jlimit (minSaturation, maxSaturation, seed.getSaturation()), this);
    setUpSlider (brightness, 0.05, 0.95, seed.getBrightness(), this);

    addAndMakeVisible (hue);
    addChildComponent (contrast);
    addAndMakeVisible (saturation);
    addAndMakeVisible (brightness);

    removeMouseListener (this);
    addMouseListener (this, true);
    setAlwaysOnTop (true);
    setWantsKeyboardFocus (true);
    setFocusContainerType (juce::Component::FocusContainerType::focusContainer);
    startTimer (100);
}

ColorShifter::~ColorShifter() = default;

void ColorShifter::applyColour()
{
    // Until the first change getColour() returns the initial black, not the seed. The sliders
    // bound the result: a seed with saturation 0.9 sits at 0.66 here.
    colour = juce::Colour::fromHSV ((float) hue.getValue(), (float) saturation.getValue(),
                                    (float) brightness.getValue(), 1.0f);
    repaint();

    if (auto* sheet = findDefaultStyleSheet())
        sheet->setBaseColour (colour);

    // The re-theme rebuilds parts of the editor, which can take the keyboard focus from the panel; without it
    // the panel would take itself for left and close under the user's drag.
    const bool hadFocus = hasKeyboardFocus (true);
    getTopLevelComponent()->sendLookAndFeelChange();

    if (hadFocus && ! hasKeyboardFocus (true) && isShowing())
        grabKeyboardFocus();
}

void ColorShifter::takeKeys()
{
    // keepWith() is for keys that have already been given, so the grab has to come first.
    grabKeyboardFocus();

    if (auto* keys = editorsKeys())
        keys->keepWith (*this);
}

ClickedFocus* ColorShifter::editorsKeys() const
{
    auto* editor = findParentComponentOfClass<AP_Editor>();
    return editor != nullptr ? &editor->getClickedFocus() : nullptr;
}

void ColorShifter::resized()
{
    // Three bands of equal height, each with its slider in the lower half and room for a caption
    // above: a height of 98 gives r = 30 and sliders at y = 19, 49 and 79, with captions 14 pixels
    // higher.
    const float r = (float) (getHeight() - 8) / 3.0f;
    hue.setBounds (10, (int) (r * 0.5f + 4.0f), getWidth() - 20, 15);
    saturation.setBounds (10, (int) (r * 1.5f + 4.0f), getWidth() - 20, 15);
    brightness.setBounds (10, (int) (r * 2.5f + 4.0f), getWidth() - 20, 15);
    contrast.setVisible (false);
    repaint();
}

void ColorShifter::paint (juce::Graphics& g)
{
    updateShiftedColours();
    g.fillAll (findColour (StyleSheet::shade1ColourId));

    const juce::Colour red (0xffff0000);
    juce::ColourGradient rainbow (red, 0.0f, 0.0f, red, (float) getWidth(), 0.0f, false);

    // Both ends are red because the hue wraps round; without the nine stops between them the strip
    // would be plain red. Stop 5 lies halfway and is cyan.
    for (int stop = 1; stop <= 9; ++stop)
        rainbow.addColour (stop / 10.0, red.withRotatedHue ((float) stop / 10.0f));

    g.setGradientFill (rainbow);
    g.fillRect (hue.getX(), hue.getBottom(), hue.getWidth(), 4);

    g.setFont (juce::FontOptions (12.0f, juce::Font::italic));
    g.setColour (findColour (StyleSheet::textColourId));

    const std::pair<const juce::Slider*, const char*> captions[] { { &saturation, "Saturation" },
                                                                   { &brightness, "Brightness" },
                                                                   { &hue, "Color" } };

    for (const auto& [slider, text] : captions)
        g.drawText (text, slider->getX(), slider->getY() - 14, slider->getWidth(), 12, juce::Justification::centred,
                    true);

    paintPanelBorder (g, *this);
}

void ColorShifter::timerCallback()
{
    if (hasKeyboardFocus (true))
    {
        hasHeldFocus = true;
        ticksWithoutKeys = 0;
        return;
    }

    // A shown panel that never got the focus asks for it on three ticks, then counts three more
    // and closes on the sixth, unless ClickedFocus may still bring the keys back. Once it has held
    // the focus it skips the retries and closes on the third tick counted without it.
    if (! hasHeldFocus && isShowing() && ++focusRetries <= maxFocusRetries)
    {
        grabKeyboardFocus();
        return;
    }

    if (auto* keys = editorsKeys(); keys != nullptr && keys->mayBringBackTo (*this))
        return;

    if (++ticksWithoutKeys < ticksBeforeClosing)
        return;

    stopTimer();

    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);

    // No member may be touched after this, so it stays the last statement. The panel must have
    // been made with new and have no other owner.
    delete this;
}

} // namespace tarnwick
