/*
 * Frames a panel with a title bar, a close button and a button that moves the window to the
 * desktop. A window starts as the content of a Screen, which owns it; moving to the desktop takes
 * it out of that screen, which then gives up ownership and closes. From there the window lives
 * until its button, its panel or a call for its processor deletes it. Its size follows from the
 * panel and the scale, and two class-wide lists keep track of the live windows and of those moved
 * to the desktop.
 */
#include "ui/windows/SettingsWindow.h"

#include "core/processor/InternalPlugin.h"
#include "core/shared/MySharedData.h"
#include "ui/style/PanelPainters.h"
#include "ui/style/ParameterEditor.h"
#include "ui/style/StyleSheet.h"
#include "ui/windows/Screen.h"

namespace tarnwick
{

namespace
{
constexpr int timerMs = 100;
constexpr int dragBandHeight = 30; // a press this close to the top drags the window
constexpr int buttonSize = 20;

// Holds every window from constructor to destructor, without owning it.
juce::Array<SettingsWindow*>& liveWindows()
{
    static juce::Array<SettingsWindow*> windows;
    return windows;
}

juce::Array<SettingsWindow*>& desktopWindows()
{
    static juce::Array<SettingsWindow*> windows;
    return windows;
}
} // namespace

SettingsWindow::SettingsWindow (const juce::String& titleText, juce::Component* contentToOwn, float initialScale,
                                juce::AudioProcessor* ownerProcessor)
    : sharedData (getSharedData()), title (titleText), content (contentToOwn), owner (ownerProcessor)
{
    setName ("Settings Window");
    scale = initialScale * juce::Desktop::getInstance().getGlobalScaleFactor();
    liveWindows().add (this);

    if (content != nullptr)
    {
        addAndMakeVisible (*content);
        content->addComponentListener (this);
    }

    addAndMakeVisible (closeButton);
    closeButton.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    // The deletion is deferred, because this button is a member and is still handling its click.
    closeButton.onClick = [this] { deleteSoon(); };

    if (auto* icon = findStyleIcon (theme::IconId::viewPlugin))
        desktopButton.setImages (icon);

    addAndMakeVisible (desktopButton);
    desktopButton.onClick = [this] { moveToDesktop(); };

    setOpaque (false);
    setVisible (true);
    setFocusContainerType (juce::Component::FocusContainerType::focusContainer);
    startTimer (timerMs);
    juce::Desktop::getInstance().addFocusChangeListener (this);
    // Gives the window its first size, which Screen needs in order to centre it.
    resized();
}

SettingsWindow::~SettingsWindow()
{
    liveWindows().removeFirstMatchingValue (this);
    desktopWindows().removeFirstMatchingValue (this);
    juce::Desktop::getInstance().removeFocusChangeListener (this);

    // Stops listening before the panel is destroyed, so that its end isn't reported to a
    // half-destroyed window. The shared data is let go only after the panel.
    if (content != nullptr)
        content->removeComponentListener (this);

    content.reset();
    sharedData.reset();
}

const juce::Array<SettingsWindow*>& SettingsWindow::getAllWindows()
{
    return liveWindows();
}

void SettingsWindow::moveToDesktop()
{
    // The move happens once per window; the close band, the button and the timer may all ask for
    // it.
    if (movedToDesktop)
        return;

    movedToDesktop = true;
    // Read while the window still has its parent, so that it reappears at the same place on the
    // desktop.
    const auto screenBounds = getScreenBounds();

    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);

    setBounds (screenBounds);
    addToDesktop (juce::ComponentPeer::windowIsTemporary);
    desktopWindows().add (this);
    toFront (true);
    resized();
}

void SettingsWindow::removeAllFromDesktop()
{
    // Only takes the windows off the desktop: they are not deleted and stay in both lists.
    for (auto* window : desktopWindows())
        if (window->isOnDesktop())
            window->removeFromDesktop();
}

void SettingsWindow::deleteWindowsOf (const juce::AudioProcessor& processor)
{
    // Deletes at once, unlike deleteSoon, so no window of the processor is left on return. The
    // count runs down because each destructor shortens the list, and juce::Array gives null for an
    // index past its end. A window made with a null owner never matches.
    for (int i = liveWindows().size(); --i >= 0;)
        if (auto* window = liveWindows()[i]; window != nullptr && window->owner == &processor)
            delete window;
}

juce::Point<int> SettingsWindow::getWantedSize() const
{
    if (content == nullptr)
        return { 8, titleHeight + 8 };

    // A panel of 300 x 200 at scale 1.5 needs 450 + 8 across and 300 + titleHeight + 8 down;
    // fractions are cut off.
    return { (int) ((float) content->getWidth() * scale) + 8,
             (int) ((float) content->getHeight() * scale) + titleHeight + 8 };
}

void SettingsWindow::resized()
{
    if (content != nullptr)
    {
        content->setTransform (juce::AffineTransform::scale (scale));
        // The transform scales the position as well, so it is divided out first: at scale 2 the
        // panel is put at (2, 14) and appears at (4, 28).
        content->setTopLeftPosition ((int) (4.0f / scale), (int) (28.0f / scale));
    }

    const auto wanted = getWantedSize();

    // The window imposes its own size, whatever it was given. setSize calls this method again, and
    // the comparison ends that recursion once the size matches.
    if (getWidth() != wanted.x || getHeight() != wanted.y)
        setSize (wanted.x, wanted.y);

    closeButton.setBounds (getWidth() - buttonSize - 2, 2, buttonSize, buttonSize);
    desktopButton.setBounds (closeButton.getX() - buttonSize - 2, 2, buttonSize, buttonSize);
    desktopButton.setVisible (! movedToDesktop);
}

void SettingsWindow::childBoundsChanged (juce::Component* child)
{
    if (child == content.get() && content != nullptr)
    {
        const auto wanted = getWantedSize();

        // Inside a screen the window is centred again when its panel changes size; on the desktop
        // it keeps its top left corner, where the user may have dragged it.
        if (getParentComponent() != nullptr || ! movedToDesktop)
            centreWithSize (wanted.x, wanted.y);
        else
            setSize (wanted.x, wanted.y);
    }
}

void SettingsWindow::componentVisibilityChanged (juce::Component& component)
{
    // A panel closes its window by hiding itself.
    if (&component == content.get() && ! component.isVisible())
        deleteSoon();
}

void SettingsWindow::deleteSoon()
{
    // Called from inside the panel's or the button's own calls: the window goes once they have returned.
    if (std::exchange (deleting, true))
        return;

    juce::MessageManager::callAsync ([safeThis = SafePointer<SettingsWindow> (this)]
                                     { delete safeThis.getComponent(); });
}

void SettingsWindow::mouseDown (const juce::MouseEvent& e)
{
    // The height is measured within the component that was pressed, so presses on other components
    // are ruled out first. A press at y 29 starts a drag, one at y 30 doesn't.
    if (e.eventComponent != this || e.y >= dragBandHeight)
        return;

    // Comes before the drag starts, because mouseDrag moves the window only while it is on the
    // desktop.
    moveToDesktop();
    dragger.startDraggingComponent (this, e);
}

void SettingsWindow::mouseDrag (const juce::MouseEvent& e)
{
    if (e.eventComponent == this && isOnDesktop())
        dragger.dragComponent (this, e, nullptr);
}

void SettingsWindow::timerCallback()
{
    const bool hostHasFocus =
        juce::Process::isForegroundProcess() && juce::Component::getCurrentlyFocusedComponent() != nullptr;

    // Once the application is in the background or no JUCE component has the focus, the window
    // leaves its screen, and the dimming layer goes with it. One such move is enough, so the timer
    // stops.
    if (! hostHasFocus && ! movedToDesktop)
    {
        stopTimer();
        moveToDesktop();
    }
}

void SettingsWindow::paint (juce::Graphics& g)
{
    updateShiftedColours();
    constexpr float s = 1.0f;
    const auto bounds = getLocalBounds().toFloat();
    paintRaisedPanel (g, bounds, findColour (StyleSheet::backgroundColourId));

    const auto barColour = findColour (StyleSheet::shade2ColourId);
    const float barHeight = (float) titleHeight * s;
    g.setGradientFill (
        juce::ColourGradient::vertical (barColour.withAlpha (0.6f), 0.0f, barColour.withAlpha (0.33f), barHeight));
    g.fillRoundedRectangle (0.0f, 0.0f, bounds.getWidth(), barHeight, 4.0f * s);

    g.setColour (findColour (StyleSheet::highlightColourId));
    g.setFont (juce::FontOptions (15.0f * s));
    g.drawText (title, juce::Rectangle<float> (0.0f, 0.0f, bounds.getWidth(), barHeight), juce::Justification::centred,
                true);
}

SettingsWindow* showPanelWindow (const juce::String& title, juce::Component* panel, juce::AudioProcessor* owner,
                                 float scale)
{
    if (panel == nullptr)
        return nullptr;

    auto* window = new SettingsWindow (title, panel, scale, owner);
    // An empty callback means nobody is told when the screen closes. The returned pointer gives no
    // ownership and is valid only until the window is closed.
    new Screen (window, {}); // owns the window while it shows it
    return window;
}

//==================================================================================================
// What the core and the widgets call

void deleteSettingsWindowsOf (InternalPlugin& processor)
{
    SettingsWindow::deleteWindowsOf (processor);
}

void showParameterEditorWindow (MidiParam& parameter)
{
    // Made without an owner, so deleteWindowsOf doesn't close it.
    showPanelWindow ("Parameter", new ParameterEditor (&parameter), nullptr);
}

} // namespace tarnwick
