#include "browser/BrowserPanels.h"
#include "browser/BrowserFixture.h"
#include "ui/windows/SettingsWindow.h"

#include <functional>
#include <vector>

namespace tarnwick::test
{
namespace
{
using Panel = juce::Component::SafePointer<juce::Component>;

/** Every panel of the browser, as the menu and the rack rows make them. */
const std::vector<std::function<std::unique_ptr<juce::Component> (InternalPlugin&)>> panelMakers {
    [] (InternalPlugin& p) { return makePresetBrowser (p); },
    [] (InternalPlugin& p) { return makeAccountPanel (p); },
    [] (InternalPlugin& p) { return makePresetSavePanel (p); },
    [] (InternalPlugin&) { return makeUpdatePanel(); },
};

/** Shows every panel in a window of its own, as the editor does, and keeps a weak pointer to each. */
std::vector<Panel> openEveryPanel (InternalPlugin& processor)
{
    std::vector<Panel> panels;

    for (const auto& make : panelMakers)
    {
        auto* panel = make (processor).release();
        panels.emplace_back (panel);
        showPanelWindow ("Panel", panel, &processor);
    }

    return panels;
}

bool allGone (const std::vector<Panel>& panels)
{
    return std::all_of (panels.begin(), panels.end(), [] (const Panel& p) { return p == nullptr; });
}
} // namespace

// A panel goes with its window, or at shutdown at the latest, and only once: whichever comes first, the
// window, its processor or the shutdown. A double deletion here is caught by the address build.
TEST_F (BrowserTest, EveryPanelIsDeletedOnceByItsWindowItsProcessorOrTheShutdown)
{
    StandInService service;

    // The processor goes first: its windows take their panels with them.
    auto gone = std::make_unique<BrowsedProcessor>();
    const auto ofGone = openEveryPanel (*gone);
    turn (100);
    gone.reset();
    EXPECT_TRUE (allGone (ofGone));

    // The shutdown comes while panels are shown on screen, moved to the desktop, closing, or on their own.
    BrowsedProcessor processor;
    const auto shown = openEveryPanel (processor);
    const auto moved = openEveryPanel (processor);

    for (auto* window : SettingsWindow::getAllWindows())
        if (std::any_of (moved.begin(), moved.end(), [window] (const Panel& p) { return p == window->getContent(); }))
            window->moveToDesktop();

    const auto closing = openEveryPanel (processor);

    for (const auto& panel : closing)
        panel->setVisible (false); // a panel that is done hides; its window deletes itself soon

    std::vector<Panel> alone; // made, and never shown or deleted by anyone

    for (const auto& make : panelMakers)
        alone.emplace_back (make (processor).release());

    turn (100);
    juce::DeletedAtShutdown::deleteAll();

    for (const auto& panels : { shown, moved, closing, alone })
        EXPECT_TRUE (allGone (panels));

    EXPECT_TRUE (SettingsWindow::getAllWindows().isEmpty());
    turn (100); // the closing windows' pending deletions find nothing left to delete
}

} // namespace tarnwick::test
