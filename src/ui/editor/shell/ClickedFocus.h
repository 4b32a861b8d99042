#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnwick
{

/** Keeps the keys with what a click inside the editor, or the editor itself, gave them to.

    Inside a host the editor's window is a child of the host's window. A click there lets the window manager
    give the keys to the host's top window first, and the editor's window takes them back while it handles the
    click. The window's focus messages are read late, after the click has focused what was clicked: the lost
    keys leave the focus with nothing, and the keys that come back go to the component that had them before the
    window lost them. Either would leave the routing list without its Delete key and the on-screen keyboard
    without the computer's keys. A menu of the editor's is a window of its own, and when it closes the keys come
    back in the same way, to the component that had them before it opened. And the host's window may take the
    keys in answer to a click after the editor's window has taken them back, so that they leave the editor
    altogether; a busy host, as with an editor re-themed at every step of a drag, can answer long after the
    press began.

    So, while a press lasts and for a short while after its release, or after keepWith(), this gives the keys
    back to the component that was given them when they go to nothing or to that earlier component while the
    editor's window or the host's window around it has them: at once, and on a few ticks after, for the keys
    can come back or leave after the window has handed them over. The editor's window hands them to the earlier
    component when it reads its focus message, which a busy host can hold back for a while: that hand-over is
    undone for longer.

    Listens to the mouse events of the editor and all its children. Message thread only.
*/
class ClickedFocus final : public juce::MouseListener, private juce::FocusChangeListener, private juce::Timer
{
public:
    explicit ClickedFocus (juce::Component& editorToWatch);
    ~ClickedFocus() override;

    /** The keys were just given to this component of the editor on purpose: keeps them there as a click does. */
    void keepWith (juce::Component& target);

    /** Whether keys that have left this component may still come back to it or into it: a mouse button is down
        over it, or they were given to it or to a component inside it and a press lasts, or it or keepWith() was
        less than watchMs ago (handBackMs when the editor's window has handed them to the component from
        before). */
    bool mayBringBackTo (const juce::Component&);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** How long after a press is released, or after keepWith(), the keys are still brought back from nothing or
        from the host's window, and from the component from before. */
    static constexpr juce::uint32 watchMs = 500, handBackMs = 2000;

    ClickedFocus (const ClickedFocus&) = delete;
    ClickedFocus& operator= (const ClickedFocus&) = delete;

private:
    void globalFocusChanged (juce::Component*) override { restoreIfHandedOver(); }
    void timerCallback() override { restoreIfHandedOver(); }
    void restoreIfHandedOver();
    juce::uint32 msSinceWatched(); // 0 while the press lasts
    void endWatch();

    juce::Component& editor;
    juce::Component::SafePointer<juce::Component> kept, focusedBefore;
    bool pressed = false;
    juce::uint32 sinceTime = 0; // when the press ended, or keepWith() was called
};

} // namespace tarnwick
