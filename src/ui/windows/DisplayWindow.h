#pragma once

#include "ui/style/ColorShiftingComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnwick
{

/** A short notification: the text in a box centred on the main display, which shrinks to half its size and
    fades out over two seconds, then deletes itself (at shutdown at the latest). It takes no clicks and no keys.

    The component is named "MessageWindow" and its title is the message, which is what a screen reader
    announces. Message thread only; `showMessageWindow` makes one from any thread.
*/
class DisplayWindow final : public ColorShiftingComponent, private juce::Timer, private juce::DeletedAtShutdown
{
public:
    explicit DisplayWindow (const juce::String& message);
    ~DisplayWindow() override;

    const juce::String& getMessage() const noexcept { return message; }

    void paint (juce::Graphics& g) override;

    static constexpr int fadeMs = 2000;

private:
    void timerCallback() override;

    int ticks = 0;
    juce::String message;
    juce::ComponentAnimator animator;
    bool animating = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DisplayWindow)
};

} // namespace tarnwick
