/*
 * Shows a short text in a box that shrinks, darkens and fades away, on request from any thread.
 * The request is carried to the message thread, where a new window puts itself on the desktop and
 * starts a timer. The first tick starts the animation, later ticks advance the colours used in
 * painting, and the tick that finds the animation over deletes the window.
 */
#include "ui/windows/DisplayWindow.h"

#include "core/platform/MessageWindow.h"
#include "ui/style/StyleSheet.h"

namespace tarnwick
{

namespace
{
constexpr int tickMs = 50;
constexpr int height = 60;
constexpr int pixelsPerCharacter = 15, widthMargin = 80;
constexpr float ticksToDarken = 15.0f; // the box turns black over these ticks, as it shrinks
} // namespace

DisplayWindow::DisplayWindow (const juce::String& messageToShow) : message (messageToShow)
{
    setName ("MessageWindow");
    setTitle (message);
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
    setAlwaysOnTop (true);
    // The width is estimated from the character count, not measured: 10 characters give 10 * 15 +
    // 80 = 230 pixels.
    centreWithSize (message.length() * pixelsPerCharacter + widthMargin, height);

    // On the desktop at once, so that the message shows even while the message loop is busy.
    addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses);
    setVisible (true);
    toFront (false);
    startTimer (tickMs);
}

DisplayWindow::~DisplayWindow()
{
    animator.cancelAllAnimations (false);
}

void DisplayWindow::timerCallback()
{
    if (! animating)
    {
        animating = true;
        const auto b = getBounds();
        // Moving in by a quarter while halving the size keeps the centre fixed: x 100 with width
        // 400 becomes x 200 with width 200, centred on 300 both times.
        animator.animateComponent (
            this, { b.getX() + b.getWidth() / 4, b.getY() + b.getHeight() / 4, b.getWidth() / 2, b.getHeight() / 2 },
            0.0f, fadeMs, false, 0.1, 1.0);
        return;
    }

    ++ticks;

    if (! animator.isAnimating (this))
    {
        stopTimer();
        // Must stay the last statement, since no member exists after it.
        delete this;
    }
}

void DisplayWindow::paint (juce::Graphics& g)
{
    updateShiftedColours();
    // Falls from 1 at tick 0 to 0 at tick 15; at tick 5 it is about 0.67, which rotates the hue by
    // about 0.13.
    const float a = 1.0f - (float) ticks / ticksToDarken;
    const float hue = a * 0.2f;
    const float w = (float) getWidth(), h = (float) getHeight();

    const auto fill = findColour (StyleSheet::shade2ColourId).withRotatedHue (hue);
    juce::ColourGradient gradient (fill.withMultipliedBrightness (a * 0.8f), w / 3.0f, h / 3.0f,
                                   fill.withMultipliedBrightness (a * 0.5f), w, h, true);
    g.setGradientFill (gradient);
    g.fillAll();

    const auto frame = findColour (StyleSheet::shade3ColourId).withRotatedHue (hue);
    gradient.clearColours();
    gradient.addColour (0.0, frame);
    gradient.addColour (1.0, frame.withMultipliedBrightness (1.6f));
    g.setGradientFill (gradient);
    g.drawRect (getLocalBounds(), 1);

    g.setColour (findColour (StyleSheet::textColourId).withRotatedHue (hue));
    g.setFont (juce::FontOptions (h * 0.5f, juce::Font::bold));
    g.drawFittedText (message, getLocalBounds(), juce::Justification::centred, 1, 0.1f);
}

//==================================================================================================

namespace
{
void openMessageWindow (const juce::String& text)
{
    new DisplayWindow (text); // deletes itself
}
} // namespace

void showMessageWindow (const juce::String& text)
{
    if (juce::Thread::currentThreadShouldExit())
        return;

    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager == nullptr)
        return;

    // The posted call carries its own copy of the text, because the caller's string may be gone
    // when it runs.
    if (messageManager->isThisTheMessageThread())
        openMessageWindow (text);
    else
        juce::MessageManager::callAsync ([text] { openMessageWindow (text); });
}

} // namespace tarnwick
