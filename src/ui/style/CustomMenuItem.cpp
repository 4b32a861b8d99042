/*
 * Lays out and draws one popup-menu row, either an icon with text beside it or an icon stretched
 * over the row. The measured size and the painting share the font and the square reserved for the
 * icon, so they must change together.
 */
#include "CustomMenuItem.h"

#include "ui/style/StyleSheet.h"

namespace tarnwick
{

// Passing `true` makes JUCE trigger the item on a click. The path and fills are copied from the
// template, but the stroke is always 1 wide.
CustomMenuItem::CustomMenuItem (const juce::DrawablePath& iconTemplate, const juce::String& itemText, bool isTicked)
    : juce::PopupMenu::CustomComponent (true), text (itemText), ticked (isTicked)
{
    icon.setPath (iconTemplate.getPath());
    icon.setFill (iconTemplate.getFill());
    icon.setStrokeFill (iconTemplate.getStrokeFill());
    icon.setStrokeThickness (1.0f);
}

namespace
{
constexpr int itemHeight = 25, minimumWidth = 100, textMargin = 10;

juce::Font itemFont()
{
    return juce::Font (juce::FontOptions (15.0f));
}
} // namespace

void CustomMenuItem::getIdealSize (int& idealWidth, int& idealHeight)
{
    // The icon takes a square of the item's height at the left; the text must fit beside it.
    const int textWidth = text.isEmpty() ? 0 : juce::GlyphArrangement::getStringWidthInt (itemFont(), text);
    // A text 60 wide needs 25 + 60 + 10 = 95 and gets the minimum 100; one 120 wide gets 155.
    idealWidth = juce::jmax (minimumWidth, itemHeight + textWidth + textMargin);
    idealHeight = itemHeight;
}

void CustomMenuItem::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const auto frame = findColour (StyleSheet::shade3ColourId);

    if (isMouseOver() || isItemHighlighted())
    {
        g.setColour (frame.withAlpha (0.5f));
        g.fillRect (2, 2, w - 4, h - 4);
    }

    // Drawn after the highlight and half transparent, so a ticked row under the mouse shows both.
    if (ticked)
    {
        g.setColour (frame.withRotatedHue (0.15f).withAlpha (0.5f));
        g.fillRect (2, 2, w - 4, h - 4);
    }

    if (text.isNotEmpty())
    {
        const auto side = (float) juce::jmax (h - 12, 0);
        icon.drawWithin (g, { 6.0f, 6.0f, side, side }, juce::RectanglePlacement::centred, 1.0f);
        g.setColour (findColour (StyleSheet::textColourId));
        g.setFont (itemFont());
        g.drawText (text, h, 0, w - h, h, juce::Justification::centredLeft, true);
    }
    else
    {
        icon.drawWithin (g, { 10.0f, 3.0f, (float) juce::jmax (w - 20, 0), (float) juce::jmax (h - 6, 0) },
                         juce::RectanglePlacement::stretchToFit, 1.0f);
    }
}

} // namespace tarnwick
