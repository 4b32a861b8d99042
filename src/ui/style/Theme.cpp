// Defines what core/shared/Theme.h declares: the core's way to the style sheet.

#include "core/shared/Theme.h"

#include "StyleSheet.h"

namespace tarnwick
{
namespace
{

StyleSheet* getDefaultStyleSheet()
{
    return dynamic_cast<StyleSheet*> (&juce::LookAndFeel::getDefaultLookAndFeel());
}

} // namespace

juce::Colour theme::getThemeColour (ColourId colourId)
{
    return getCurrentTheme()->getColour (colourId);
}

juce::Path theme::getIconPath (IconId iconId)
{
    const auto current = getCurrentTheme();

    if (const auto* icon = current->findIcon (iconId))
        return icon->path;

    return {};
}

void theme::installStyleSheet()
{
    JUCE_ASSERT_MESSAGE_THREAD
    juce::LookAndFeel::setDefaultLookAndFeel (new StyleSheet()); // deleted at shutdown
}

void theme::ensureStyleSheet()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (getDefaultStyleSheet() == nullptr)
        installStyleSheet();
}

void theme::setBaseColour (juce::Colour baseColour)
{
    ensureStyleSheet();
    getDefaultStyleSheet()->setBaseColour (baseColour);
}

} // namespace tarnwick
