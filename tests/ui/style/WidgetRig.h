#pragma once

#include "support/Pictures.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnwick::testing
{

/** A mouse event on a component, as a press, drag or release with the given button would deliver it. */
inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> pos,
                                 juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, pos, mods, juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &c, &c, now,
                             pos, now, clicks, false);
}

/** Paints a component into an image at the given scale. */
inline juce::Image snapshot (juce::Component& c, float scale = 1.0f)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, scale);
}

inline void runMessageLoop (int milliseconds = 20)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

} // namespace tarnwick::testing
