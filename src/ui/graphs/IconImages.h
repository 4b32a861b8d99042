#pragma once

#include "core/shared/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarnwick
{

/** A style-sheet icon's outline as a button image in colours of the caller's own, for buttons whose off and
    on images differ only in colour. Message thread. */
std::unique_ptr<juce::Drawable> makeIconImage (theme::IconId icon, juce::Colour fill,
                                               juce::Colour stroke = juce::Colours::transparentBlack,
                                               float strokeWidth = 0.0f);

} // namespace tarnwick
