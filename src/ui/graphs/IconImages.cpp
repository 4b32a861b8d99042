/*
 * Wraps a style-sheet icon's outline in a new path drawable with the given fill, stroke and line
 * width, and hands its ownership to the caller.
 */
#include "ui/graphs/IconImages.h"

namespace tarnwick
{

std::unique_ptr<juce::Drawable> makeIconImage (theme::IconId icon, juce::Colour fill, juce::Colour stroke,
                                               float strokeWidth)
{
    auto image = std::make_unique<juce::DrawablePath>();
    image->setPath (theme::getIconPath (icon));
    image->setFill (fill);
    image->setStrokeFill (stroke);
    image->setStrokeThickness (strokeWidth);
    return image;
}

} // namespace tarnwick
