/*
 * Turns theme icon ids into drawables and dresses image buttons with them: `setIconImages` fetches
 * one `themeIconDrawable` per state and hands the set to the button.
 */
#include "IconButtons.h"

#include "ui/style/StyleSheet.h"

namespace tarnwick
{

juce::DrawablePath themeIconDrawable (theme::IconId id)
{
    if (auto* sheet = dynamic_cast<StyleSheet*> (&juce::LookAndFeel::getDefaultLookAndFeel()))
    {
        juce::DrawablePath copy;
        const auto& icon = sheet->getIcon (id);
        copy.setPath (icon.getPath());
        copy.setFill (icon.getFill());
        copy.setStrokeFill (icon.getStrokeFill());
        copy.setStrokeType (icon.getStrokeType());
        return copy;
    }

    juce::DrawablePath plain;
    plain.setPath (theme::getIconPath (id));
    plain.setFill (theme::getThemeColour (theme::textColourId));
    return plain;
}

void setIconImages (juce::DrawableButton& button, theme::IconId normal, theme::IconId on,
                    std::optional<theme::IconId> over, std::optional<theme::IconId> disabled)
{
    const auto normalImage = themeIconDrawable (normal);
    const auto onImage = themeIconDrawable (on);
    const auto overImage = over ? std::optional (themeIconDrawable (*over)) : std::nullopt;
    const auto disabledImage = disabled ? std::optional (themeIconDrawable (*disabled)) : std::nullopt;
    // The button makes its own copies, so locals may be passed by address. The arguments run
    // normal, over, down, disabled, normal-on; a null pointer leaves that state to JUCE, as is
    // done for down.
    button.setImages (&normalImage, overImage ? &*overImage : nullptr, nullptr,
                      disabledImage ? &*disabledImage : nullptr, &onImage);
}

} // namespace tarnwick
