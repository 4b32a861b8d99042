#include "ui/editor/shell/ClickedFocus.h"

#include "core/platform/WindowKeys.h"

namespace tarnwick
{

namespace
{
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

void ClickedFocus::keepWith (juce::Component& target)
{
    auto* peer = editor.getPeer();
    endWatch();

    if (peer == nullptr || ! editor.isParentOf (&target))
        return;

    kept = &target;

    // The window, once it has the keys again, gives them to the component that had them when it lost them.
    if (auto* before = peer->getLastFocusedSubcomponent(); before != &target && before != &peer->getComponent())
        focusedBefore = before;

    sinceTime = juce::Time::getMillisecondCounter();
    startTimer (tickMs);
}

void ClickedFocus::mouseDown (const juce::MouseEvent&)
{
    // The click has focused what it focuses by now.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    if (focused == nullptr)
    {
        endWatch();
        return;
    }

    keepWith (*focused);
    pressed = kept != nullptr;
}

void ClickedFocus::mouseUp (const juce::MouseEvent&)
{
    if (std::exchange (pressed, false))
        sinceTime = juce::Time::getMillisecondCounter();
}

bool ClickedFocus::mayBringBackTo (const juce::Component& component)
{
    // A press on it that the editor has not handled yet, as the host took the keys first, focuses it once
    // handled. The display's own state tells, not the editor's.
    if (juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown()
        && component.getScreenBounds().contains (juce::Desktop::getMousePosition()))
        return true;

    auto* target = kept.getComponent();

    if (target == nullptr || (target != &component && ! component.isParentOf (target)))
        return false;

    const bool handedBack =
        focusedBefore != nullptr && juce::Component::getCurrentlyFocusedComponent() == focusedBefore;
    return msSinceWatched() <= (handedBack ? handBackMs : watchMs);
}

juce::uint32 ClickedFocus::msSinceWatched()
{
    // A press whose release never reaches the editor, as when what was pressed has gone, ends with the button.
    if (pressed && ! juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
    {
        pressed = false;
        sinceTime = juce::Time::getMillisecondCounter();
    }

    return pressed ? 0 : juce::Time::getMillisecondCounter() - sinceTime;
}

void ClickedFocus::endWatch()
{
    stopTimer();
    kept = nullptr;
    focusedBefore = nullptr;
    pressed = false;
}

void ClickedFocus::restoreIfHandedOver()
{
    auto* target = kept.getComponent();
    const auto since = msSinceWatched();

    if (target == nullptr || since > handBackMs)
    {
        endWatch();
        return;
    }

    // Only the windows' own hand-overs are undone: keys gone to nothing, or given by the editor's window to the
    // component from before. Anything else was given the keys on purpose. Keys that the host's window around the
    // editor's took in answer to a click come back too; keys that went to any other window stay there.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    const bool handedBack = focused != nullptr && focused == focusedBefore.getComponent();

    if (focused == target || (focused != nullptr && ! handedBack))
        return;

    auto* peer = editor.getPeer();

    if (peer == nullptr || ! target->isShowing() || ! target->getWantsKeyboardFocus())
        return;

    const bool windowHasKeys = peer->isFocused();

    if ((handedBack && windowHasKeys)
        || (since <= watchMs && (windowHasKeys || keysAreElsewhereInTopWindowOf (peer->getNativeHandle()))))
        target->grabKeyboardFocus();
}

} // namespace tarnwick
