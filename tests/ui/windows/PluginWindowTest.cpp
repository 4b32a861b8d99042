/*
 * Checks how long plug-in windows live and what size they take: one window per processor and kind,
 * closed when its effect is replaced or its synth is destroyed, and reopened at the size it had.
 * The windows are reached through static functions and counted across the whole process, so a
 * window that one test left open would upset the exact counts in another. Effects are waited for
 * after a slot is given a description, and only then are their instances used. The list of
 * available plug-ins is checked here too.
 */
#include "ui/windows/PluginWindow.h"
#include "core/hosting/InternalPluginTypes.h"
#include "ui/windows/SettingsWindow.h"

#include "../editor/shell/ShellRig.h"
#include "core/hosting/HostingFixtures.h"
#include "support/BareProcessor.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace
{
/** A processor with or without an editor of its own. */
struct EditedProcessor final : tarnwick::testing::BareProcessor
{
    explicit EditedProcessor (bool withEditor) : ownEditor (withEditor) {}

    bool hasEditor() const override { return ownEditor; }
    juce::AudioProcessorEditor* createEditor() override
    {
        // The caller owns the editor, as JUCE requires of createEditor(). Its width of 300 is what
        // the first test looks for in the window's content.
        auto* editor = new juce::GenericAudioProcessorEditor (*this);
        editor->setSize (300, 200);
        return editor;
    }

    const juce::String getName() const override { return "Edited"; }
    bool acceptsMidi() const override { return false; }

    // Decides only what hasEditor() answers. createEditor() does not look at it, so a caller has
    // to ask hasEditor() first.
    bool ownEditor;
};
} // namespace

TEST (PluginWindow, OneWindowPerProcessorAndKindAllClosedTogether)
{
    // The processors must outlive their windows, so the test closes every window before these two
    // leave scope.
    EditedProcessor withEditor (true), withoutEditor (false);

    // False asks for the processor's own editor, true for the generic one, which gets a window of
    // its own.
    auto* plain = PluginWindow::getWindowFor (&withEditor, false);
    ASSERT_NE (plain, nullptr);
    EXPECT_EQ (PluginWindow::getWindowFor (&withEditor, false), plain);
    EXPECT_EQ (plain->getContentComponent()->getWidth(), 300) << "the window fits its editor";
    EXPECT_TRUE (plain->isOnDesktop() && plain->isAlwaysOnTop());
    // AudioProcessor records an active editor only when it is made through createEditorIfNeeded(),
    // so this also pins how the window obtains it.
    EXPECT_EQ (withEditor.getActiveEditor(), plain->getContentComponent());

    auto* generic = PluginWindow::getWindowFor (&withEditor, true);
    EXPECT_NE (generic, plain);
    auto* fallback = PluginWindow::getWindowFor (&withoutEditor, false);
    // False was passed here too, but a processor without an editor falls back to JUCE's generic
    // one.
    EXPECT_NE (dynamic_cast<juce::GenericAudioProcessorEditor*> (fallback->getContentComponent()), nullptr);
    EXPECT_EQ (PluginWindow::getNumWindows(), 3);

    // Closes both kinds at once: of the three windows, plain and generic go and fallback stays.
    PluginWindow::closeWindowsFor (&withEditor);
    EXPECT_EQ (PluginWindow::getNumWindows(), 1);
    EXPECT_EQ (withEditor.getActiveEditor(), nullptr); // told that its editor went

    // The earlier window is gone, so this call opens a new one. Closing it by its button must
    // clear the active editor as well.
    PluginWindow::getWindowFor (&withEditor, false)->closeButtonPressed();
    EXPECT_EQ (withEditor.getActiveEditor(), nullptr);
    PluginWindow::closeAllWindows();
    EXPECT_EQ (PluginWindow::getNumWindows(), 0);
}

TEST (PluginWindow, ReplacingASlotsEffectAndDestroyingTheSynthLeaveNoWindowBehind)
{
    auto synth = makeTopLevelSynth();
    auto other = makeTopLevelSynth();
    auto& slot = *synth->getEffectsHost()->getSlot (0);
    const auto delay = makeInternalPluginDescription (*findInternalPluginType (InternalPluginType::delay));
    slot.setPluginDescription (delay, true);
    ASSERT_TRUE (tarnwick::testing::waitUntil ([&] { return slot.getEffect().getInternalPlugin() != nullptr; }));

    // Later used only for its address, to see that the slot has moved on. It must not be
    // dereferenced once the effect is replaced.
    auto* effect = slot.getEffect().getPluginInstance();
    slot.showEditor();
    ASSERT_EQ (PluginWindow::getNumWindows(), 1);
    EXPECT_EQ (PluginWindow::getWindowFor (effect, false)->getProcessor(), effect);

    auto editor = std::unique_ptr<juce::AudioProcessorEditor> (synth->createEditor());
    // Two panels share a title but have different owners, so only the owner can decide which one
    // goes with the synth.
    showPanelWindow ("Mods", new juce::Component(), synth.get())->setSize (200, 200);
    showPanelWindow ("Mods", new juce::Component(), other.get());
    ProcessorRig::runMessageLoop (std::chrono::milliseconds (200));

    slot.setPluginDescription (makeInternalPluginDescription (*findInternalPluginType (InternalPluginType::gain)),
                               true);
    ASSERT_TRUE (tarnwick::testing::waitUntil ([&] { return slot.getEffect().getPluginInstance() != effect; }));
    // Nothing in the test closed the window: replacing the effect did.
    EXPECT_EQ (PluginWindow::getNumWindows(), 0);

    slot.showEditor();
    EXPECT_EQ (PluginWindow::getNumWindows(), 1);
    // JUCE needs an editor deleted before its processor, so this goes ahead of the synth.
    editor.reset();
    synth.reset();
    EXPECT_EQ (PluginWindow::getNumWindows(), 0);
    // Of the two "Mods" panels, only the one that other owns remains.
    ASSERT_EQ (SettingsWindow::getAllWindows().size(), 1);
    EXPECT_EQ (SettingsWindow::getAllWindows()[0]->getOwner(), other.get());
    other.reset();
    ProcessorRig::runMessageLoop (std::chrono::milliseconds (50));
}

TEST (PluginListWindow, ShowsThePluginListAndClosesItself)
{
    // The window deletes itself when closed, so no smart pointer holds it.
    auto* window = new PluginListWindow();
    EXPECT_EQ (window->getName(), "Available Plugins");
    EXPECT_NE (dynamic_cast<juce::PluginListComponent*> (window->getContentComponent()), nullptr);
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_EQ (PluginListWindow::getDeadMansPedalFile().getFileName(), "RecentlyCrashedPluginsList");

    // Every column up to the manufacturer's is shown whole, within the table's visible width.
    auto* list = dynamic_cast<juce::PluginListComponent*> (window->getContentComponent());
    ASSERT_NE (list, nullptr);
    auto& table = list->getTableListBox();
    const auto& header = table.getHeader();
    // Stays at -1 if no column matches, and the assertion after the loop then stops the test
    // before the value is used as an index. Indexes count visible columns only, as
    // getColumnPosition() expects.
    int manufacturer = -1;

    for (int i = 0; i < header.getNumColumns (true); ++i)
        if (header.getColumnName (header.getColumnIdOfIndex (i, true)) == "Manufacturer")
            manufacturer = i;

    ASSERT_GE (manufacturer, 0);
    EXPECT_LE (header.getColumnPosition (manufacturer).getRight(), table.getViewport()->getViewWidth());
    EXPECT_LE (window->getWidth(), juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea.getWidth());

    // A SafePointer turns null when its component is deleted, so it can be asked after the window
    // is gone. No message loop runs in between: the close must delete at once.
    juce::Component::SafePointer<juce::Component> watch (window);
    window->closeButtonPressed();
    EXPECT_EQ (watch.getComponent(), nullptr);
}

TEST (PluginWindow, AnEffectsWindowReopensAtTheSizeItClosedAt)
{
    auto synth = makeTopLevelSynth();
    auto& slot = *synth->getEffectsHost()->getSlot (0);
    slot.setPluginDescription (makeInternalPluginDescription (*findInternalPluginType (InternalPluginType::delay)),
                               true);
    ASSERT_TRUE (tarnwick::testing::waitUntil ([&] { return slot.getEffect().getInternalPlugin() != nullptr; }));
    auto* effect = slot.getEffect().getPluginInstance();

    std::vector<juce::Rectangle<int>> editorSizes, windowSizes;

    // Opening 0 is the reference for openings 1 to 3. Several rounds expose a size that creeps,
    // say by a frame's width each time.
    for (int opening = 0; opening < 4; ++opening)
    {
        auto* window = PluginWindow::getWindowFor (effect, false);
        ASSERT_NE (window, nullptr);
        // Gives late resizes time to settle before the sizes are read.
        ProcessorRig::runMessageLoop (std::chrono::milliseconds (100));
        // Local bounds start at 0, 0, so the comparison covers size and not position.
        editorSizes.push_back (window->getContentComponent()->getLocalBounds());
        windowSizes.push_back (window->getLocalBounds());
        window->closeButtonPressed();
        ProcessorRig::runMessageLoop (std::chrono::milliseconds (50));
    }

    for (size_t i = 1; i < editorSizes.size(); ++i)
    {
        EXPECT_EQ (editorSizes[i], editorSizes[0]) << "opening " << i;
        EXPECT_EQ (windowSizes[i], windowSizes[0]) << "opening " << i;
    }
}
