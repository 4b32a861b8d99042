/*
 * Drives the modulator toolbar and the automation recorder against a live plugin and checks what
 * their clicks do to its modulator slots. Input goes in through button clicks, presses on tabs or
 * the static menu handler, which replaces opening a real popup. The plugin and its views follow
 * each other through messages, so most steps are followed by settle or waitUntil before the result
 * is read. A slot number means the same thing for a tab, for the plugin's modulators and for a
 * parameter's depths, so deleting a slot has to move the later depths down with it.
 */
#include "ui/editor/modulation/ModToolbar.h"

#include "ModulationFixtures.h"
#include "core/modulation/SeqMod.h"
#include "core/shared/MySharedData.h"
#include "support/StandInService.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using tarnwick::testing::ModulatedPlugin;
using tarnwick::testing::press;
using tarnwick::testing::settle;

namespace
{
// The tab is looked up on each call, so no reference to one is kept across a settle in which the
// toolbar may rebuild its tabs.
void pressCorner (ModToolbar& toolbar, int tab, bool right)
{
    auto& t = *toolbar.getTab (tab);
    toolbar.pressTab (t, { right ? t.getWidth() - 5 : 5, 5 });
}
} // namespace

TEST (ModulatorToolbar, OffersTheKindsAndAsksTheSlotForTheChosenOne)
{
    const auto menu = ModToolbar::makeKindMenu();
    juce::Array<int> ids;
    juce::StringArray titles;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        ids.add (it.getItem().itemID);
        titles.add (it.getItem().text);
    }

    // The ids do not follow the menu order, as id 2 comes last, so a result has to be matched by
    // id and not by position.
    EXPECT_EQ (ids, juce::Array<int> ({ 1, 3, 4, 5, 2 }));
    EXPECT_EQ (titles, juce::StringArray ({ "LFO Mod", "ADSR Mod", "Step Mod", "Meta Mod", "Envelope Mod" }));

    AutoMod::Ptr slot (new AutoMod());

    // JUCE reports a menu closed without a choice as 0. A negative result is held to the same
    // rule: neither may mark the slot for replacement.
    for (int dismissed : { 0, -1 })
    {
        ModToolbar::onKindChosen (dismissed, slot);
        EXPECT_FALSE (slot->removed.load()) << dismissed;
    }

    ModToolbar::onKindChosen (ModToolbar::adsrItem, slot);
    EXPECT_EQ (slot->modType.load(), AutoMod::envelopeType);
    EXPECT_TRUE (slot->removed.load());
}

TEST (ModulatorToolbar, AnAddedSlotBecomesAnEnvelopeAfterTheNextBlockAndItsBarSetsTheFocusedDepth)
{
    ModulatedPlugin plugin;
    ProcessorRig rig (plugin);
    ModToolbar toolbar (&plugin);
    toolbar.setSize (800, 45);
    getSharedData()->lastTouchedParameter = &plugin.cutoff;
    // The pointer above is written directly, so the toolbar gets 150 ms of message loop instead of
    // the default 30 to pick up its new target.
    settle (150);
    ASSERT_EQ (toolbar.getTargetSlider().getParameter(), &plugin.cutoff);

    toolbar.getAddButton().triggerClick();
    settle();
    ASSERT_EQ (toolbar.getNumTabs(), 2);

    ModToolbar::onKindChosen (ModToolbar::adsrItem, plugin.getModulator (1));
    // Rendering is part of the wait because the slot is exchanged by a processed block. The chosen
    // type is already stored in the old slot, so the tab must also point at the modulator the
    // plugin holds now.
    ASSERT_TRUE (waitUntil (
        [&]
        {
            rig.render (std::chrono::milliseconds (10));
            return toolbar.getTab (1)->getModulator()->modType.load() == AutoMod::envelopeType
                   && toolbar.getTab (1)->getModulator() == plugin.getModulator (1).get();
        }));

    auto* bar = toolbar.getDepthBar (1);
    ASSERT_NE (bar, nullptr);
    EXPECT_TRUE (bar->isVisible());
    EXPECT_FALSE (toolbar.getDepthBar (0)->isVisible()) << "an empty slot has no bar";
    // The bar works in percent, so 50 becomes a depth of 0.5 on the focused parameter. The
    // synchronous notification delivers the change before the next line reads it.
    bar->setValue (50.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plugin.depth (plugin.cutoff, 1), 0.5f);
}

TEST (ModulatorToolbar, CornersSwitchClearAndDeleteOnAnyTab)
{
    ModulatedPlugin plugin;
    plugin.setModulatorType (0, AutoMod::waveGeneratorType);
    plugin.addModulator (AutoMod::waveGeneratorType);
    plugin.addModulator (AutoMod::envelopeType);
    // The depth is put on the last slot so that deleting slot 1 later shows whether it moves from
    // index 2 to index 1.
    plugin.cutoff.getValueObject()->setModScalar (2, 0.7f);

    ModToolbar toolbar (&plugin);
    toolbar.setSize (800, 45);
    settle();
    auto lfo = plugin.getModulator (1);

    pressCorner (toolbar, 1, false);
    // Read without settling, since the left corner changes the flag during the press itself.
    EXPECT_FALSE (lfo->enabled.load()) << "the toolbar acts on a tab that is not selected";

    // The right corner does two jobs. On a slot with a modulator it leaves an empty slot in its
    // place, so the numbering holds; pressed again on the empty slot it deletes it, and three
    // slots become two.
    pressCorner (toolbar, 1, true);
    settle();
    EXPECT_EQ (plugin.getModulator (1)->modType.load(), AutoMod::plainType) << "switched off, then cleared";

    pressCorner (toolbar, 1, true);
    settle();
    EXPECT_EQ (plugin.getNumModulators(), 2) << "the empty slot is deleted";
    EXPECT_FLOAT_EQ (plugin.depth (plugin.cutoff, 1), 0.7f);

    // Far from an empty tab's centre no menu opens; an active tab's editor corner leaves the slot alone.
    pressCorner (toolbar, 0, true);
    EXPECT_EQ (plugin.getModulator (0)->modType.load(), AutoMod::waveGeneratorType);
}

TEST (ModulatorToolbar, CatchesUpOnASkippedRebuildEvenWithEquallyManyModulators)
{
    ModulatedPlugin plugin;
    ModToolbar toolbar (&plugin);
    settle();
    auto* shown = toolbar.getTab (0)->getModulator();

    // While isLoading() returns true the toolbar puts off its rebuild and the tab keeps the old
    // modulator. There is one slot before and after, so only comparing the modulators themselves
    // reveals that the tab is out of date.
    plugin.busy = true;
    plugin.setModulatorType (0, AutoMod::sequencerType);
    settle (150);
    EXPECT_EQ (toolbar.getTab (0)->getModulator(), shown);

    plugin.busy = false;
    ASSERT_TRUE (waitUntil ([&] { return toolbar.getTab (0)->getModulator() == plugin.getModulator (0).get(); }));
}

TEST (ModulatorToolbar, ReachesTheLastTabAndLaysOutOnlyTheEndsWhenNarrow)
{
    ModulatedPlugin plugin;
    plugin.setNumModulators (7);
    ModToolbar toolbar (&plugin);
    toolbar.setSize (800, 45);
    settle();
    ASSERT_EQ (toolbar.getNumVisibleSlots(), 6);

    // Five clicks meet a single hidden tab: the offset has to stop at 7 - 6 = 1, which brings the
    // last tab, index 6, into view.
    for (int i = 0; i < 5; ++i)
    {
        toolbar.getScrollRightButton().triggerClick();
        settle();
    }

    EXPECT_EQ (toolbar.getScrollOffset(), 1);
    EXPECT_TRUE (toolbar.getTab (6)->isVisible());
    EXPECT_TRUE (toolbar.getAddButton().isVisible());
    EXPECT_LE (toolbar.getAddButton().getRight(), toolbar.getTargetSlider().getX());

    plugin.setNumModulators (2);
    settle();
    EXPECT_EQ (toolbar.getScrollOffset(), 0) << "deleting tabs brings the hidden ones back";

    toolbar.setSize (2 * 80 + 100, 45);
    EXPECT_EQ (toolbar.getNumVisibleSlots(), 0);
    EXPECT_FALSE (toolbar.getTab (0)->isVisible());
    EXPECT_EQ (toolbar.getRecorder().getBounds(), juce::Rectangle<int> (0, 22, 80, 22));
}

TEST (AutomationRecorder, FollowsTheRecordingFlagAndDeletesOnlyArmedSequencers)
{
    ModulatedPlugin plugin;
    AutomationRecorder recorder (&plugin);
    recorder.setSize (80, 22);

    EXPECT_LE (recorder.getSyncSlider().getRight(), 80) << "all four controls fit the strip";
    EXPECT_EQ (recorder.getRecordButton().getBarPhase(), -1.0f) << "no sequencer, no ring";

    // The state travels both ways: set on the plugin it lights the button, and a click on the lit
    // button clears it on the plugin.
    plugin.setAutomationRecording (true);
    ASSERT_TRUE (waitUntil ([&] { return recorder.getRecordButton().getToggleState(); }));
    recorder.getRecordButton().triggerClick();
    settle();
    EXPECT_FALSE (plugin.isAutomationRecording());

    plugin.setModulatorType (0, AutoMod::sequencerType);
    plugin.addModulator (AutoMod::sequencerType);
    // This object stays a plain AutoMod although its modType will say sequencer, so the type
    // number alone does not prove that a cast to SeqMod is valid.
    auto pending = plugin.addModulator (AutoMod::plainType);
    pending->modType = AutoMod::sequencerType; // an empty slot waiting for its replacement
    plugin.cutoff.getValueObject()->setModScalar (2, 0.4f);
    dynamic_cast<SeqMod&> (*plugin.getModulator (1)).setRecordEnabled (true);
    auto kept = plugin.getModulator (0);

    // Only slot 1 is both a sequencer and armed. It goes at once, without a settle, and the
    // pending slot moves from 2 to 1 together with its depth of 0.4.
    recorder.clearRecordedModulators();
    ASSERT_EQ (plugin.getNumModulators(), 2);
    EXPECT_EQ (plugin.getModulator (0), kept);
    EXPECT_EQ (plugin.getModulator (1), pending);
    EXPECT_FLOAT_EQ (plugin.depth (plugin.cutoff, 1), 0.4f);
}
