/*
 * Covers the main display with a dark, see-through layer and centres one owned panel on it. The
 * screen listens to the panel and to its own list of children: any change of the panel's
 * visibility, its removal or its deletion leads to one deferred deletion of the screen. Where the
 * panel has left or is being deleted, ownership is dropped first.
 */
#include "ui/windows/Screen.h"

namespace tarnwick
{

namespace
{
constexpr float dimmingAlpha = 0.7f;
constexpr int defaultContentWidth = 300, defaultContentHeight = 450;
} // namespace

Screen::Screen (juce::Component* newContent, CloseCallback onClose)
    : content (newContent), closeCallback (std::move (onClose))
{
    setName ("Screen");

    if (content == nullptr)
        return;

    addAndMakeVisible (*content);
    // Registered after the panel is made visible, because any visibility change reported to this
    // listener closes the screen.
    content->addComponentListener (this);

    if (content->getWidth() == 0)
        content->setSize (defaultContentWidth, defaultContentHeight);

    content->centreWithSize (content->getWidth(), content->getHeight());

    setVisible (true);
    setOpaque (false);
    setAlwaysOnTop (true);
    setInterceptsMouseClicks (true, true);

    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        setBounds (display->userArea);

    addToDesktop (juce::ComponentPeer::windowIsTemporary, nullptr);

    content->setAlwaysOnTop (true);
    content->centreWithSize (content->getWidth(), content->getHeight());
    resized();
}

Screen::~Screen()
{
    // Runs while an owned panel still exists; the callback gets null if the panel was taken out or
    // deleted elsewhere.
    if (closeCallback)
        closeCallback (content.get());

    if (content != nullptr)
        content->removeComponentListener (this);

    // The pointer is already null when the panel's destructor takes it out of this screen, so
    // childrenChanged then does nothing.
    content.reset();
}

void Screen::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (dimmingAlpha));
}

void Screen::resized()
{
    if (content != nullptr)
        content->centreWithSize (content->getWidth(), content->getHeight());
}

void Screen::childrenChanged()
{
    if (content != nullptr && content->getParentComponent() != this)
    {
        // Taken out by someone else, who now owns it.
        forgetContent();
        closeSoon();
    }
}

void Screen::componentVisibilityChanged (juce::Component& component)
{
    if (&component == content.get())
        closeSoon();
}

void Screen::componentBeingDeleted (juce::Component& component)
{
    if (&component == content.get())
    {
        // Releases without deleting, as the panel's destructor is already running.
        forgetContent();
        closeSoon();
    }
}

void Screen::forgetContent()
{
    content->removeComponentListener (this);
    [[maybe_unused]] auto* released = content.release();
}

void Screen::closeSoon()
{
    // These callbacks arrive from inside the panel's own calls, so the screen goes once they have returned.
    if (std::exchange (closing, true))
        return;

    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<Screen> (this)]
                                     { delete safeThis.getComponent(); });
}

} // namespace tarnwick
