/*
 * Shows a plain text notice on the desktop and accepts requests for one from any thread. A request
 * made off the message thread is posted to it, and the window made there sizes and places itself,
 * then waits. The timer and a click both end in the same deferred deletion.
 */
#include "core/platform/MessageWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnwick
{

namespace
{
/** The notification itself: the text on a dark panel near the top of the main display, gone after a few
    seconds or a click. */
class MessageWindow final : public juce::Component, private juce::Timer, private juce::DeletedAtShutdown
{
public:
    explicit MessageWindow (const juce::String& textToShow) : text (textToShow)
    {
        setName ("MessageWindow");
        setTitle (text); // what a screen reader announces
        setOpaque (true);
        setAlwaysOnTop (true);

        const auto font = juce::Font (juce::FontOptions (fontHeight));
        const auto textWidth = juce::GlyphArrangement::getStringWidthInt (font, text);
        // The text is measured in the font that paint uses. A text 300 wide gives 340, one of 100
        // is raised to 200, and one of 900 is held at 600, where paint may use two lines. The size
        // comes before the position, which needs the width.
        setSize (juce::jlimit (minWidth, maxWidth, textWidth + 2 * margin), height);

        if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
            setTopLeftPosition (display->userArea.getCentreX() - getWidth() / 2,
                                display->userArea.getY() + display->userArea.getHeight() / 5);

        addToDesktop (juce::ComponentPeer::windowIsTemporary, nullptr);
        setVisible (true);
        startTimer (shownForMs);
    }

    void paint (juce::Graphics& g) override
    {
        // The window is declared opaque, so painting has to cover all of it.
        g.fillAll (juce::Colour (0xff1c1f26));
        g.setColour (juce::Colours::white);
        g.setFont (juce::FontOptions (fontHeight));
        g.drawFittedText (text, getLocalBounds().reduced (margin, 0), juce::Justification::centred, 2);
    }

    void mouseUp (const juce::MouseEvent&) override { closeSoon(); }

private:
    void timerCallback() override { closeSoon(); }

    void closeSoon()
    {
        // Deletion waits until the mouse or timer callback has returned. A click after the timer
        // can post a second deletion; the safe pointer is null by then, and deleting null does
        // nothing.
        stopTimer();
        juce::MessageManager::callAsync ([safeThis = SafePointer<MessageWindow> (this)]
                                         { delete safeThis.getComponent(); });
    }

    static constexpr float fontHeight = 16.0f;
    static constexpr int margin = 20, height = 60, minWidth = 200, maxWidth = 600;
    static constexpr int shownForMs = 3000;

    juce::String text;
};

void openMessageWindow (const juce::String& text)
{
    new MessageWindow (text); // deletes itself
}
} // namespace

void showMessageWindow (const juce::String& text)
{
    if (juce::Thread::currentThreadShouldExit())
        return;

    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager == nullptr)
        return;

    if (messageManager->isThisTheMessageThread())
        openMessageWindow (text);
    else
        juce::MessageManager::callAsync ([text] { openMessageWindow (text); });
}

} // namespace tarnwick
