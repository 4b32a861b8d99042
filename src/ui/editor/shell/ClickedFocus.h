#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnwick
{

/** Keeps the keys with what a click inside the editor gave them to.

    Inside a host the editor's window is a child of the host's window. A click there lets the window manager
    give the keys to the host's top window first, and the editor's window takes them back while it handles the
    click. The window's focus messages are read late, after the click has focused what was clicked: the lost
    keys leave the focus with nothing, and the keys that come back go to the component that had them before the
    window lost them. Either would leave the routing list without its Delete key and the on-screen keyboard
    without the computer's keys. And the host's window may take the keys in answer to the click after the
    editor's window has taken them back, so that they leave the editor altogether. This gives the keys back to
    the clicked component when, shortly after the click, they go to nothing or to that earlier component while
    the editor's window or the host's window around it has them: at once, and on a few ticks after, for the keys
    can come back or leave after the window has handed them over.

    Listens to the mouse events of the editor and all its children. Message thread only.
*/
class ClickedFocus final : public juce::MouseListener, private juce::FocusChangeListener, private juce::Timer
{
public:
    explicit ClickedFocus (juce::Component& editorToWatch);
    ~ClickedFocus() override;

    void mouseDown (const juce::MouseEvent&) override;

    ClickedFocus (const ClickedFocus&) = delete;
    ClickedFocus& operator= (const ClickedFocus&) = delete;

private:
    void globalFocusChanged (juce::Component*) override { restoreIfHandedOver(); }
    void timerCallback() override { restoreIfHandedOver(); }
    void restoreIfHandedOver();

    juce::Component& editor;
    juce::Component::SafePointer<juce::Component> clicked, focusedBefore;
    juce::uint32 clickTime = 0;
};

} // namespace tarnwick
