#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarnwick
{

/** An area of the screen as the X server shows it, windows of every process included; an invalid image when
    the display or the library cannot be reached. */
juce::Image screenArea (juce::Rectangle<int> area);

/** Where a shown window of that name, of any process, lies on the screen: its inside, without a window manager's
    frame. Empty when there is none. */
juce::Rectangle<int> shownWindowNamed (const juce::String& name);

} // namespace tarnwick
