#pragma once

#include "core/shared/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace tarnwick
{

/** A copy of one of the style sheet's icons, or the theme's path in the text colour when the default
    look-and-feel is another. Message thread. */
juce::DrawablePath themeIconDrawable (theme::IconId id);

/** Gives an image button the style sheet's icons for its normal and its on state, and for the mouse-over and
    disabled states where they are given (otherwise JUCE's own handling of those states). Message thread. */
void setIconImages (juce::DrawableButton& button, theme::IconId normal, theme::IconId on,
                    std::optional<theme::IconId> over = std::nullopt,
                    std::optional<theme::IconId> disabled = std::nullopt);

} // namespace tarnwick
