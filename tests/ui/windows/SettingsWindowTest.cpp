/*
 * Checks the framed windows that hold a panel, from their size and title bar to who takes them
 * down, and the timing of the fading message window. A window goes when its panel hides, when its
 * X is clicked or when the processor given as its owner is destroyed, and the panel is deleted
 * with it. Some of this happens only as messages are dispatched, so tests wait on a flag set by
 * the panel's destructor or on the list of open windows. That list spans all owners, so each test
 * empties it before ending.
 */
#include "ui/windows/SettingsWindow.h"
#include "core/hosting/InternalPluginTypes.h"
#include "core/platform/MessageWindow.h"
#include "ui/windows/DisplayWindow.h"
#include "ui/windows/Screen.h"

#include "../editor/shell/ShellRig.h"
#include "core/hosting/HostingFixtures.h"
#include "support/MessageWindows.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace
{
struct Panel final : juce::Component
{
    Panel (int w, int h, bool* deletedFlag = nullptr) : deleted (deletedFlag) { setSize (w, h); }
    ~Panel() override
    {
        if (deleted != nullptr)
            *deleted = true;
    }
    // Null when a test does not care about deletion. Otherwise the flag must outlive the panel.
    bool* deleted;
};

int countWindowsTitled (const juce::String& title)
{
    int count = 0;

    for (auto* window : SettingsWindow::getAllWindows())
        count += window->getTitleText() == title ? 1 : 0;

    return count;
}

} // namespace

TEST (SettingsWindow, FramesItsPanelScaledAndFollowsThePanelsSize)
{
    auto* panel = new Panel (400, 500);
    auto* window = showPanelWindow ("Mods", panel, nullptr);
    ASSERT_NE (window, nullptr);
    // The panel is scaled by 1.25 and framed by 8 across and 32 down: 400 * 1.25 + 8 = 508 and 500
    // * 1.25 + 32 = 657.
    EXPECT_EQ (window->getWidth(), 508);
    EXPECT_EQ (window->getHeight(), 657);
    EXPECT_NE (dynamic_cast<Screen*> (window->getParentComponent()), nullptr);
    EXPECT_NEAR (panel->getBoundsInParent().getX(), 4, 1); // below the title bar
    EXPECT_NEAR (panel->getBoundsInParent().getY(), 28, 1);

    // Resizing the panel alone must resize the window, with no message dispatched in between: 200
    // * 1.25 + 8 = 258 and 100 * 1.25 + 32 = 157.
    panel->setSize (200, 100);
    EXPECT_EQ (window->getWidth(), 258);
    EXPECT_EQ (window->getHeight(), 157);

    // Without a panel no window is made, and the caller gets null.
    EXPECT_EQ (showPanelWindow ("nothing", nullptr, nullptr), nullptr);
    delete window;
    tarnwick::testing::waitUntil ([] { return SettingsWindow::getAllWindows().isEmpty(); });
}

TEST (SettingsWindow, ClosesWhenItsPanelHidesOrXIsClicked)
{
    bool hiddenDeleted = false, closedDeleted = false;
    auto* hiding = new Panel (100, 100, &hiddenDeleted);
    showPanelWindow ("hides", hiding, nullptr);
    auto* closing = showPanelWindow ("closes", new Panel (100, 100, &closedDeleted), nullptr);

    hiding->setVisible (false);

    // The button is found by its text. If none matched, nothing would be clicked and the wait
    // below would fail.
    for (auto* child : closing->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == "X")
            button->triggerClick();

    // triggerClick() only posts the click, so the windows cannot both be gone until messages have
    // been dispatched.
    EXPECT_TRUE (tarnwick::testing::waitUntil ([&] { return hiddenDeleted && closedDeleted; }));
    EXPECT_TRUE (SettingsWindow::getAllWindows().isEmpty());
}

TEST (SettingsWindow, OnlyAPressOnTheTitleBarTakesItToTheDesktop)
{
    auto* window = showPanelWindow ("drag", new Panel (200, 200), nullptr);
    auto* other = showPanelWindow ("stays", new Panel (200, 200), nullptr);

    // The panel starts 28 below the window's top, so y = 40 falls on the panel and y = 10 on the
    // title bar.
    window->mouseDown (mouseEventAt (*window, { 50.0f, 40.0f }));
    EXPECT_FALSE (window->isMovedToDesktop());

    window->mouseDown (mouseEventAt (*window, { 50.0f, 10.0f }));
    EXPECT_TRUE (window->isMovedToDesktop());
    EXPECT_TRUE (window->isOnDesktop());
    // Once on the desktop, the window is no longer a child of its Screen.
    EXPECT_EQ (window->getParentComponent(), nullptr);

    SettingsWindow::removeAllFromDesktop();
    EXPECT_FALSE (window->isOnDesktop());
    EXPECT_EQ (SettingsWindow::getAllWindows().size(), 2); // kept alive, and the other untouched

    // Neither window was given an owner, so no processor will take them down and the test has to.
    delete window;
    delete other;
    ProcessorRig::dispatchPendingMessages();
}

TEST (SettingsWindow, AProcessorTakesItsOwnPanelsWithItAndLeavesOthers)
{
    auto first = makeTopLevelSynth();
    auto second = makeTopLevelSynth();
    bool firstsPanelDeleted = false;
    showPanelWindow ("Mods", new Panel (300, 200, &firstsPanelDeleted), first.get());
    auto* movedAway = showPanelWindow ("My Account", new Panel (300, 200), first.get());
    // A window on the desktop has left its Screen, yet it must still go with its owner.
    movedAway->moveToDesktop();
    showPanelWindow ("Mods", new Panel (300, 200), second.get());

    // A panel of an effect in one of the first synth's slots goes when the effect is replaced.
    auto& slot = *first->getEffectsHost()->getSlot (0);
    slot.setPluginDescription (makeInternalPluginDescription (*findInternalPluginType (InternalPluginType::delay)),
                               true);
    ASSERT_TRUE (tarnwick::testing::waitUntil ([&] { return slot.getEffect().getInternalPlugin() != nullptr; }));
    bool effectPanelDeleted = false;
    // The owner is the effect in the slot, not the synth, so replacing the effect is enough to
    // remove this panel.
    showPanelWindow ("Save Preset", new Panel (300, 200, &effectPanelDeleted), slot.getEffect().getInternalPlugin());

    slot.setPluginDescription (makeInternalPluginDescription (*findInternalPluginType (InternalPluginType::tremolo)),
                               true);
    ASSERT_TRUE (tarnwick::testing::waitUntil ([&] { return effectPanelDeleted; }));
    // The three left are the first synth's "Mods" and "My Account" and the second's "Mods".
    EXPECT_EQ (SettingsWindow::getAllWindows().size(), 3);

    // Takes both of the first synth's windows, including the one on the desktop, before reset()
    // returns: no loop runs before the checks.
    first.reset();
    EXPECT_TRUE (firstsPanelDeleted);
    ASSERT_EQ (SettingsWindow::getAllWindows().size(), 1);
    EXPECT_EQ (SettingsWindow::getAllWindows()[0]->getOwner(), second.get());
    second.reset();
    EXPECT_TRUE (SettingsWindow::getAllWindows().isEmpty());
    ProcessorRig::runMessageLoop (std::chrono::milliseconds (50));
    EXPECT_EQ (countWindowsTitled ("Mods"), 0);
}

TEST (DisplayWindow, ATenCharacterMessageShrinksAndFadesWithinTwoSeconds)
{
    // Messages left over from another test would be found by the search and counted below.
    closeMessages();
    showMessageWindow ("0123456789");
    // The window appears only once the message thread has handled the request.
    ProcessorRig::dispatchPendingMessages();

    DisplayWindow* window = nullptr;
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* shown = dynamic_cast<DisplayWindow*> (juce::Desktop::getInstance().getComponent (i)))
            window = shown;

    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getWidth(), 230);
    EXPECT_EQ (window->getHeight(), 60);
    // Both start as true, so a false can only have come from the window. Clicks must pass through
    // a message to whatever lies beneath.
    bool takesClicks = true, childrenTakeClicks = true;
    window->getInterceptsMouseClicks (takesClicks, childrenTakeClicks);
    EXPECT_FALSE (takesClicks);
    EXPECT_EQ (shownMessages(), juce::StringArray ("0123456789"));

    // Read once the window is already up, so the time measured leaves out the wait for it to
    // appear.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    ProcessorRig::runMessageLoop (std::chrono::milliseconds (1900));
    // Still shown after 1.9 seconds. The checks below then put its end between 2.0 and 3.2 seconds
    // from the start.
    EXPECT_EQ (shownMessages().size(), 1);
    EXPECT_TRUE (tarnwick::testing::waitUntil ([] { return shownMessages().isEmpty(); }, 2000));
    const auto lived = juce::Time::getMillisecondCounterHiRes() - start;
    EXPECT_GE (lived, 2000.0);
    // The fade steps on a message-thread timer, which a loaded machine (a sanitizer's build beside other
    // jobs) runs late by some hundreds of milliseconds; a window that stayed would still be seen.
    EXPECT_LE (lived, 3200.0);
}
