#include "CustomMenuItem.h"

#include "ui/style/StyleSheet.h"

namespace tarnwick
{

CustomMenuItem::CustomMenuItem (const juce::DrawablePath& iconTemplate, const juce::String& itemText, bool isTicked)
    : juce::PopupMenu::CustomComponent (true), text (itemText), ticked (isTicked)
{
    icon.setPath (iconTemplate.getPath());
    icon.setFill (iconTemplate.getFill());
    icon.setStrokeFill (iconTemplate.getStrokeFill());
    icon.setStrokeThickness (1.0f);
}

void CustomMenuItem::getIdealSize (int& idealWidth, int& idealHeight)
{
    idealWidth = 100;
    idealHeight = 25;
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
        g.drawText (text, h, 0, w - h, h, juce::Justification::centredLeft, true);
    }
    else
    {
        icon.drawWithin (g, { 10.0f, 3.0f, (float) juce::jmax (w - 20, 0), (float) juce::jmax (h - 6, 0) },
                         juce::RectanglePlacement::stretchToFit, 1.0f);
    }
}

} // namespace tarnwick
