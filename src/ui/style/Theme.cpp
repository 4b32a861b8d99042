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

    // JUCE deletes every sheet at shutdown. The one that this replaces goes now: else each rebuild of the
    // shared data would keep one more, icons and all, for the life of the process.
    static juce::WeakReference<juce::LookAndFeel> installed;
    auto* previous = installed.get();
    auto* sheet = new StyleSheet();
    juce::LookAndFeel::setDefaultLookAndFeel (sheet);
    installed = sheet;
    delete previous;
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
