#include "ui/editor/shell/ClickedFocus.h"

#include "core/platform/WindowKeys.h"

namespace tarnwick
{

namespace
{
// The window's focus messages and the host's answer to the click follow it within milliseconds; a focus change
// later than this is the user's.
constexpr juce::uint32 watchMs = 500;
constexpr int tickMs = 20;
} // namespace

ClickedFocus::ClickedFocus (juce::Component& editorToWatch) : editor (editorToWatch)
{
    editor.addMouseListener (this, true);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

ClickedFocus::~ClickedFocus()
{
    stopTimer();
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    editor.removeMouseListener (this);
}

void ClickedFocus::mouseDown (const juce::MouseEvent&)
{
    // The click has focused what it focuses by now. The window, once it has the keys again, gives them to the
    // component that had them when it lost them, which may be this one or an older one.
    clicked = nullptr;
    focusedBefore = nullptr;
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    auto* peer = editor.getPeer();

    if (focused == nullptr || peer == nullptr || ! editor.isParentOf (focused))
        return;

    clicked = focused;

    if (auto* before = peer->getLastFocusedSubcomponent(); before != focused && before != &peer->getComponent())
        focusedBefore = before;

    clickTime = juce::Time::getMillisecondCounter();
    startTimer (tickMs);
}

void ClickedFocus::restoreIfHandedOver()
{
    auto* target = clicked.getComponent();

    if (target == nullptr || juce::Time::getMillisecondCounter() - clickTime > watchMs)
    {
        clicked = nullptr;
        stopTimer();
        return;
    }

    // Only the window's own hand-over is undone: nothing, or the component from before the click. Anything
    // else was given the keys on purpose. Keys that the host's window around the editor's took in answer to the
    // click come back too; keys that went to any other window stay there.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    if (focused == target || (focused != nullptr && focused != focusedBefore.getComponent()))
        return;

    auto* peer = editor.getPeer();

    if (peer == nullptr || ! target->isShowing() || ! target->getWantsKeyboardFocus())
        return;

    if (peer->isFocused() || keysAreElsewhereInTopWindowOf (peer->getNativeHandle()))
        target->grabKeyboardFocus();
}

} // namespace tarnwick
