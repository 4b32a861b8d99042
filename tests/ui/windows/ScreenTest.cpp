/*
 * Checks the dimming layer that holds a panel over the main display, and the message windows that
 * close by themselves. A Screen is created with new and closes itself once its panel is hidden,
 * deleted or moved elsewhere, so the tests turn the message loop and then count desktop components
 * by name. Panels report their own deletion through a flag.
 */
#include "ui/windows/Screen.h"
#include "core/platform/MessageWindow.h"

#include <gtest/gtest.h>

#include <thread>

using namespace tarnwick;

namespace
{
// Blocks for the whole time while messages are dispatched, which lets deferred closing happen. It
// must be called on the message thread.
void turnMessageLoop (int milliseconds = 50)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Sees top-level components only: one that sits inside another is not counted.
int countDesktopComponentsNamed (const juce::String& name)
{
    int count = 0;
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (desktop.getComponent (i)->getName() == name)
            ++count;

    return count;
}

struct Panel final : juce::Component
{
    explicit Panel (bool& deletedFlag) : deleted (deletedFlag) { setSize (430, 210); }
    ~Panel() override { deleted = true; }
    // A reference to the test's flag, which therefore has to outlive the panel.
    bool& deleted;
};
} // namespace

TEST (Screen, DimsTheMainDisplayAndCentresThePanel)
{
    bool panelDeleted = false;
    juce::Component* closedWith = nullptr;
    auto* panel = new Panel (panelDeleted);
    auto* screen = new Screen (panel, [&] (juce::Component* c) { closedWith = c; });

    const auto userArea = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    EXPECT_EQ (screen->getBounds(), userArea);
    EXPECT_TRUE (screen->isOnDesktop());
    EXPECT_TRUE (screen->isAlwaysOnTop());
    // The position is relative to the screen. A user area of 1920 by 1040 would give (745, 415).
    EXPECT_EQ (panel->getPosition(),
               juce::Point<int> ((userArea.getWidth() - 430) / 2, (userArea.getHeight() - 210) / 2));

    // The image starts out transparent, so the alpha read back is what paint() laid down. The
    // tolerance covers rounding to 8 bits.
    juce::Image image (juce::Image::ARGB, 4, 4, true);
    juce::Graphics g (image);
    screen->paint (g);
    EXPECT_NEAR (image.getPixelAt (1, 1).getFloatAlpha(), 0.7f, 0.01f);

    delete screen;
    // The panel is already deleted here, so only its address is compared.
    EXPECT_EQ (closedWith, panel);
    EXPECT_TRUE (panelDeleted);
}

TEST (Screen, ClosesWhenItsPanelIsHiddenDeletedOrTakenAway)
{
    { // hidden: the screen goes and takes the panel with it
        bool panelDeleted = false;
        auto* panel = new Panel (panelDeleted);
        new Screen (panel, {});
        panel->setVisible (false);
        turnMessageLoop();
        EXPECT_TRUE (panelDeleted);
        EXPECT_EQ (countDesktopComponentsNamed ("Screen"), 0);
    }
    { // deleted elsewhere: the screen goes without deleting it twice
        bool panelDeleted = false;
        auto* panel = new Panel (panelDeleted);
        // Starts as the panel, so a null at the end proves that the callback ran and was handed
        // null.
        juce::Component* closedWith = panel;
        new Screen (panel, [&] (juce::Component* c) { closedWith = c; });
        delete panel;
        turnMessageLoop();
        EXPECT_EQ (countDesktopComponentsNamed ("Screen"), 0);
        EXPECT_EQ (closedWith, nullptr);
    }
    { // taken out: the screen goes and the panel belongs to its new owner
        bool panelDeleted = false;
        auto panel = std::make_unique<Panel> (panelDeleted);
        new Screen (panel.get(), {});
        // Declared after the panel and so destroyed before it. A juce::Component does not delete
        // its children, which leaves the panel to its unique_ptr.
        juce::Component newParent;
        newParent.addChildComponent (*panel);
        turnMessageLoop();
        EXPECT_FALSE (panelDeleted);
        EXPECT_EQ (countDesktopComponentsNamed ("Screen"), 0);
    }
}

TEST (Screen, WithoutAPanelStaysHidden)
{
    // With no panel there is nothing whose hiding or deletion could close the screen, so the test
    // deletes it.
    auto* screen = new Screen (nullptr, {});
    EXPECT_FALSE (screen->isVisible());
    EXPECT_FALSE (screen->isOnDesktop());
    delete screen;
}

TEST (MessageWindow, CallsFromTwoThreadsShowTwoWindows)
{
    std::thread first ([] { showMessageWindow ("Not Logged In!"); });
    std::thread second ([] { showMessageWindow ("Profile Updated"); });
    // Both threads are joined before the loop turns, so showMessageWindow() must return without
    // waiting for the message thread, or this would hang.
    first.join();
    second.join();
    turnMessageLoop();
    EXPECT_EQ (countDesktopComponentsNamed ("MessageWindow"), 2);

    // Asks for a message only after being told to exit. The count must stay at two, as such a
    // request shows nothing.
    struct Stopping final : juce::Thread
    {
        Stopping() : Thread ("stopping") {}
        void run() override
        {
            while (! threadShouldExit())
                sleep (1);
            showMessageWindow ("never shown");
        }
    } stopping;
    stopping.startThread();
    stopping.stopThread (1000);
    turnMessageLoop();
    EXPECT_EQ (countDesktopComponentsNamed ("MessageWindow"), 2);

    // Long enough for both messages to run out and remove their windows.
    turnMessageLoop (3500);
    EXPECT_EQ (countDesktopComponentsNamed ("MessageWindow"), 0);
}
