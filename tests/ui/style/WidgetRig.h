#pragma once

#include "support/Pictures.h"
#include "ui/style/SyncRepaintComponent.h"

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

/** A view that repaints only when it says its picture is new, followed frame by frame beside a twin that
    repaints at every frame: what the view leaves on screen must be the twin's picture. */
struct SkippedFrames
{
    /** One frame: asks the view, takes its picture when it repaints, and tells whether the picture left on
        screen is the twin's. */
    bool showSameAs (SyncRepaintComponent& skipping, juce::Component& painting, int frame)
    {
        if (skipping.hasNewPicture())
        {
            shown = snapshot (skipping);
            lastRepaint = frame;
        }
        else
        {
            ++skipped;
        }

        return samePictures (shown, snapshot (painting));
    }

    juce::Image shown;
    int skipped = 0, lastRepaint = -1;
};

inline void runMessageLoop (int milliseconds = 20)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

} // namespace tarnwick::testing
