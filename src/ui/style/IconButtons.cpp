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

void setIconImages (juce::DrawableButton& button, theme::IconId normal, theme::IconId on)
{
    const auto normalImage = themeIconDrawable (normal);
    const auto onImage = themeIconDrawable (on);
    button.setImages (&normalImage, nullptr, nullptr, nullptr, &onImage);
}

} // namespace tarnwick
