/*
 * Tints a component's colour table from its parent's, by how far the component sits from the
 * centre of its display. An update first turns the screen position into a hue shift, then compares
 * a single base colour, and only on a difference copies the own ids and after them the JUCE widget
 * ids. Both copies go through `shiftColour`, so `hueShift` must be current before either runs.
 * Source colours come from the parent, so repeated updates do not add up.
 */
#include "ui/style/ColorShiftingComponent.h"

#include "core/shared/Theme.h"

#include <array>
#include <cmath>

namespace tarnwick
{

namespace
{
// The own ids copied from the parent, base colour first.
constexpr std::array shiftedOwnColourIds {
    theme::baseColourId,   theme::shade1ColourId,          theme::shade2ColourId,          theme::backgroundColourId,
    theme::shade3ColourId, theme::graphBackgroundColourId, theme::groupBackgroundColourId, theme::groupTextColourId
};

// JUCE text-box ids that take the shifted value of the parent's same id.
constexpr std::array shiftedTextBoxColourIds { juce::Slider::textBoxBackgroundColourId,
                                               juce::Slider::textBoxHighlightColourId,
                                               juce::Slider::textBoxOutlineColourId };

/** The user area of the display that shows the bounds; the bounds themselves when no display is known
    (a process without a screen), which puts the component at the centre. */
juce::Rectangle<int> displayAreaFor (juce::Rectangle<int> screenBounds)
{
    if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (screenBounds))
        return display->userArea;

    return screenBounds;
}
} // namespace

ColorShiftingComponent::~ColorShiftingComponent() = default;

void ColorShiftingComponent::mouseEnter (const juce::MouseEvent&)
{
    // A subclass whose `paint` calls `updateShiftedColours` also picks up a new screen position
    // through this repaint.
    repaint();
}

void ColorShiftingComponent::mouseExit (const juce::MouseEvent&)
{
    repaint();
}

void ColorShiftingComponent::setColourShift (float newHueOffset, float newSaturationMultiplier)
{
    hueOffset = newHueOffset;
    saturationMultiplier = newSaturationMultiplier;
}

juce::Colour ColorShiftingComponent::shiftColour (juce::Colour parentColour) const
{
    // The hue wraps round the colour wheel, while the two factors compound with nesting: at 0.95
    // per level, full brightness falls to about 0.86 three levels down.
    return parentColour.withRotatedHue (hueShift)
        .withMultipliedSaturation (saturationMultiplier)
        .withMultipliedBrightness (brightnessMultiplier);
}

void ColorShiftingComponent::updateShiftedColours()
{
    const auto screenBounds = getScreenBounds();
    const auto centreX = screenBounds.getX() + screenBounds.getWidth() / 2;
    const auto centreY = screenBounds.getY() + screenBounds.getHeight() / 2;

    const auto area = displayAreaFor (screenBounds);
    const auto areaCentreX = area.getX() + area.getWidth() / 2;
    const auto areaCentreY = area.getY() + area.getHeight() / 2;

    const auto distance = std::hypot ((float) (centreX - areaCentreX), (float) (centreY - areaCentreY));
    // The area can be the component's own bounds, which may be empty; the floor of 1 keeps the
    // division below defined.
    const auto areaWidth = juce::jmax (1, area.getWidth());
    // On an area 1920 wide, a centre 960 pixels away gives 960 * 0.15 / 1920 = 0.075, plus the
    // default offset 0.02 = 0.095 of the wheel.
    hueShift = (float) ((double) distance * 0.15 / (double) areaWidth) + hueOffset;

    auto* parent = getParentComponent();

    // Without a parent the colours stay as they are, though `hueShift` has already been updated.
    if (parent == nullptr)
        return;

    // The base colour stands for the whole set: while it matches, no other id is compared or
    // copied.
    if (findColour (theme::baseColourId, false) == shiftColour (parent->findColour (theme::baseColourId, false)))
        return;

    for (auto id : shiftedOwnColourIds)
        setColour (id, shiftColour (parent->findColour (id, false)));

    applyShiftedWidgetColours();
}

void ColorShiftingComponent::applyShiftedWidgetColours()
{
    auto* parent = getParentComponent();

    if (parent == nullptr)
        return;

    // With `false`, JUCE looks in the parent's own table and then its look-and-feel, without
    // climbing to the grandparent.
    const auto parentColour = [parent] (int id) { return parent->findColour (id, false); };
    const auto text = shiftColour (parentColour (theme::textColourId));
    const auto dimText = shiftColour (parentColour (theme::dimTextColourId));

    setColour (theme::textColourId, text);
    setColour (theme::dimTextColourId, dimText);
    setColour (juce::ComboBox::outlineColourId, shiftColour (parentColour (juce::ComboBox::outlineColourId)));
    setColour (juce::ComboBox::textColourId, text);
    setColour (juce::ListBox::backgroundColourId, shiftColour (parentColour (juce::ListBox::backgroundColourId)));
    setColour (juce::ListBox::outlineColourId, shiftColour (parentColour (juce::ListBox::outlineColourId)));
    setColour (juce::ListBox::textColourId, text);

    for (auto id : { juce::Slider::backgroundColourId, juce::Slider::thumbColourId, juce::Slider::trackColourId,
                     juce::Slider::rotarySliderFillColourId, juce::Slider::rotarySliderOutlineColourId })
        setColour (id, shiftColour (parentColour (id)));

    setColour (juce::Slider::textBoxTextColourId, text);

    for (auto id : shiftedTextBoxColourIds)
        setColour (id, shiftColour (parentColour (id)));

    // The editor and label backgrounds and the editor outlines derive from the parent's theme ids,
    // not from its ids for those widgets, so widget colours set on the parent have no effect here.
    setColour (juce::TextEditor::backgroundColourId, shiftColour (parentColour (theme::backgroundColourId)));
    setColour (juce::TextEditor::textColourId, text);
    setColour (juce::TextEditor::highlightColourId, text.withAlpha (0.4f));
    setColour (juce::TextEditor::highlightedTextColourId, dimText);
    setColour (juce::TextEditor::focusedOutlineColourId, shiftColour (parentColour (theme::shade3ColourId)));
    setColour (juce::TextEditor::outlineColourId, shiftColour (parentColour (theme::shade2ColourId)));
    setColour (juce::Label::backgroundColourId, shiftColour (parentColour (theme::backgroundColourId)));
    setColour (juce::Label::textColourId, text);
    setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
}

} // namespace tarnwick
