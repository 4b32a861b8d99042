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
        auto* editor = new juce::GenericAudioProcessorEditor (*this);
        editor->setSize (300, 200);
        return editor;
    }

    const juce::String getName() const override { return "Edited"; }
    bool acceptsMidi() const override { return false; }

    bool ownEditor;
};
} // namespace

TEST (PluginWindow, OneWindowPerProcessorAndKindAllClosedTogether)
{
    EditedProcessor withEditor (true), withoutEditor (false);

    auto* plain = PluginWindow::getWindowFor (&withEditor, false);
    ASSERT_NE (plain, nullptr);
    EXPECT_EQ (PluginWindow::getWindowFor (&withEditor, false), plain);
    EXPECT_EQ (plain->getWidth(), 310);
    EXPECT_TRUE (plain->isOnDesktop() && plain->isAlwaysOnTop());
    EXPECT_EQ (withEditor.getActiveEditor(), plain->getContentComponent());

    auto* generic = PluginWindow::getWindowFor (&withEditor, true);
    EXPECT_NE (generic, plain);
    auto* fallback = PluginWindow::getWindowFor (&withoutEditor, false);
    EXPECT_NE (dynamic_cast<juce::GenericAudioProcessorEditor*> (fallback->getContentComponent()), nullptr);
    EXPECT_EQ (PluginWindow::getNumWindows(), 3);

    PluginWindow::closeWindowsFor (&withEditor);
    EXPECT_EQ (PluginWindow::getNumWindows(), 1);
    EXPECT_EQ (withEditor.getActiveEditor(), nullptr); // told that its editor went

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

    auto* effect = slot.getEffect().getPluginInstance();
    slot.showEditor();
    ASSERT_EQ (PluginWindow::getNumWindows(), 1);
    EXPECT_EQ (PluginWindow::getWindowFor (effect, false)->getProcessor(), effect);

    auto editor = std::unique_ptr<juce::AudioProcessorEditor> (synth->createEditor());
    showPanelWindow ("Mods", new juce::Component(), synth.get())->setSize (200, 200);
    showPanelWindow ("Mods", new juce::Component(), other.get());
    ProcessorRig::runMessageLoop (std::chrono::milliseconds (200));

    slot.setPluginDescription (makeInternalPluginDescription (*findInternalPluginType (InternalPluginType::gain)),
                               true);
    ASSERT_TRUE (tarnwick::testing::waitUntil ([&] { return slot.getEffect().getPluginInstance() != effect; }));
    EXPECT_EQ (PluginWindow::getNumWindows(), 0);

    slot.showEditor();
    EXPECT_EQ (PluginWindow::getNumWindows(), 1);
    editor.reset();
    synth.reset();
    EXPECT_EQ (PluginWindow::getNumWindows(), 0);
    ASSERT_EQ (SettingsWindow::getAllWindows().size(), 1);
    EXPECT_EQ (SettingsWindow::getAllWindows()[0]->getOwner(), other.get());
    other.reset();
    ProcessorRig::runMessageLoop (std::chrono::milliseconds (50));
}

TEST (PluginListWindow, ShowsThePluginListAndClosesItself)
{
    auto* window = new PluginListWindow();
    EXPECT_EQ (window->getName(), "Available Plugins");
    EXPECT_NE (dynamic_cast<juce::PluginListComponent*> (window->getContentComponent()), nullptr);
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_EQ (PluginListWindow::getDeadMansPedalFile().getFileName(), "RecentlyCrashedPluginsList");

    juce::Component::SafePointer<juce::Component> watch (window);
    window->closeButtonPressed();
    EXPECT_EQ (watch.getComponent(), nullptr);
}
