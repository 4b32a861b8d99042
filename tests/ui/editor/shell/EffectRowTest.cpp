/*
 * Checks the row that shows one slot of an effects chain, and the container that shows a single
 * control. A row is built on a slot and follows it through change messages: it embeds the editor
 * of a built-in effect or lays out knobs for a hosted plugin. An embedded editor depends on its
 * effect instance, so the row must let go of it before that instance is replaced or unloaded.
 * Loading and unloading finish later, which is why the tests wait for the slot before looking at
 * the row again.
 */
#include "core/hosting/InternalPluginTypes.h"
#include "core/shared/MySharedData.h"
#include "ui/editor/shell/ControlsContainer.h"
#include "ui/editor/shell/EffectRowUI.h"
#include "ui/style/BM_Slider.h"
#include "ui/windows/PluginWindow.h"

#include "ShellRig.h"
#include "core/hosting/HostingFixtures.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using tarnwick::testing::ChainRig;

namespace
{
// The result of the lookup is dereferenced directly, so the type must be one of the built-in ones.
juce::PluginDescription builtIn (int type)
{
    return makeInternalPluginDescription (*findInternalPluginType (type));
}

/** A control of a fixed size for the container to show. */
struct FixedControl final : juce::Component
{
    FixedControl() { setSize (300, 200); }
};
} // namespace

TEST (EffectRowUI, EmbedsABuiltInEffectsEditorAndDropsItBeforeTheEffectIsReplaced)
{
    ChainRig rig;
    auto slot = rig.host.getSlot (0);
    ASSERT_TRUE (rig.load (0, builtIn (InternalPluginType::gain)));
    // Kept only to compare addresses. Once the slot is loaded again this pointer must not be
    // dereferenced.
    auto* gain = slot->getEffect().getPluginInstance();

    EffectRowUI row (slot.get());
    row.setSize (400, 150);
    ASSERT_NE (row.getEmbeddedEditor(), nullptr);
    // A row is in this list only while it holds an editor; the end of the test checks that it
    // leaves the list again.
    EXPECT_TRUE (EffectRowUI::getRowsWithEditors().contains (&row));
    EXPECT_LE (row.getWidth(), 450);
    // The margins are 20 on each side, 22 above and 8 below. They are measured from the row's
    // actual size, which may differ from the one requested.
    EXPECT_EQ (row.getEmbeddedEditor()->getBounds(),
               juce::Rectangle<int> (20, 22, row.getWidth() - 40, row.getHeight() - 30));
    EXPECT_TRUE (row.getLoadButton().getToggleState());

    // However narrow the row, its preset controls stay clear of the view and load buttons.
    for (auto* child : row.getChildren())
    {
        // This picks the small controls of the top strip. One squeezed to zero width cannot cover
        // anything and is skipped.
        if (child->isVisible() && child != &row.getViewButton() && child != &row.getLoadButton() && child->getY() < 20
            && child->getHeight() <= 17 && child->getWidth() > 0)
        {
            EXPECT_LE (child->getRight(), row.getViewButton().getX()) << child->getName();
        }
    }

    // Replacing the effect: the row lets go of the editor first and keeps the new effect the user chose.
    ASSERT_TRUE (rig.load (0, builtIn (InternalPluginType::tremolo)));
    EXPECT_NE (slot->getEffect().getPluginInstance(), gain);
    EXPECT_TRUE (slot->hasPlugin());
    EXPECT_EQ (slot->getEffect().getName(), "Tremolo");
    ASSERT_NE (row.getEmbeddedEditor(), nullptr); // made again once the slot announced its new effect
    EXPECT_TRUE (EffectRowUI::getRowsWithEditors().contains (&row));

    // Between the unload and the slot's next change message no editor is made, even when the row is laid out.
    EffectRowUI::closeEditorsFor (slot->getEffect().getPluginInstance());
    EXPECT_EQ (row.getEmbeddedEditor(), nullptr);
    row.setSize (380, 160);
    EXPECT_EQ (row.getEmbeddedEditor(), nullptr);
    // The slot still has its effect at this point, so hasPlugin() alone cannot tell the row
    // whether it may make an editor.
    EXPECT_TRUE (slot->hasPlugin());

    row.getLoadButton().triggerClick(); // an occupied slot unloads, without a menu
    ProcessorRig::dispatchPendingMessages();
    EXPECT_TRUE (tarnwick::testing::waitUntil ([&] { return ! slot->hasPlugin(); }));
    EXPECT_EQ (row.getEmbeddedEditor(), nullptr);
    EXPECT_FALSE (EffectRowUI::getRowsWithEditors().contains (&row));
}

TEST (EffectRowUI, LaysOutAGridOfKnobsForAHostedPluginAndNoneWhenTooSmall)
{
    ChainRig rig;
    auto slot = rig.host.getSlot (0);
    auto& effect = slot->getEffect();
    // A hosted plugin with seven parameters takes the place of a built-in effect, so the row shows
    // knobs and not an embedded editor.
    effect.installHostedPlugin (
        std::make_unique<tarnwick::testing::FakeHostedPlugin> (juce::AudioChannelSet::stereo(), 7, 1.0f), "fake",
        false);
    ASSERT_EQ (effect.getPluginInstance()->getParameters().size(), 7);

    EffectRowUI row (slot.get());
    const auto visibleKnobs = [&]
    {
        int count = 0;
        for (int i = 0; i < row.getNumHostedSliders(); ++i)
            count += row.getHostedSlider (i)->isVisible() ? 1 : 0;
        return count;
    };

    row.setSize (400, 150);
    EXPECT_EQ (visibleKnobs(), 7); // 4 columns, in two rows
    // Knob 4 is the first of the second row, at y = 95, and knob 1 is in the second column, at x =
    // 75.
    EXPECT_EQ (row.getHostedSlider (4)->getY(), 35 + 75 - 15);
    EXPECT_EQ (row.getHostedSlider (1)->getX(), 50 + 25);

    // Two of the sizes are too low and one is too narrow. The lambda counts visible knobs, so
    // sliders that exist but are hidden do not matter.
    for (const auto size : { juce::Point<int> (400, 50), juce::Point<int> (400, 40), juce::Point<int> (52, 150) })
    {
        row.setSize (size.x, size.y);
        EXPECT_EQ (visibleKnobs(), 0) << size.toString();
    }

    EXPECT_TRUE (row.getViewButton().isVisible());
    row.getViewButton().triggerClick();
    ProcessorRig::dispatchPendingMessages();
    EXPECT_EQ (PluginWindow::getNumWindows(), 1);
    // Nothing closes the window by hand: removing the plugin has to do it, and the wait allows for
    // that happening later.
    slot->removePlugin();
    EXPECT_TRUE (tarnwick::testing::waitUntil ([&] { return PluginWindow::getNumWindows() == 0; }));
}

TEST (EffectRowUI, TheLoadMenuListsTheEffectsItLoadsFrom)
{
    auto shared = getSharedData();
    const auto effects = shared->getEffectPluginList();
    const auto menu = EffectRowUI::createPluginMenu();

    ChainRig rig;
    auto slot = rig.host.getSlot (0);
    int checked = 0;

    for (juce::PopupMenu::MenuItemIterator item (menu, true); item.next() && checked < 3;)
    {
        const int id = item.getItem().itemID;
        // This turns a menu id back into an index in the list, or -1 for an entry that is not a
        // plugin, so other menu commands are skipped.
        const int index = juce::KnownPluginList::getIndexChosenByMenu (effects, id);

        if (! juce::isPositiveAndBelow (index, effects.size()) || effects[index].name == "Limiter")
            continue;

        EffectRowUI::handlePluginMenuResult (id, slot);
        // From the second round on the slot already has a plugin, so the name has to match as well
        // before the new effect counts as loaded.
        ASSERT_TRUE (tarnwick::testing::waitUntil (
            [&] { return slot->hasPlugin() && slot->getEffect().getName() == effects[index].name; }))
            << item.getItem().text;
        EXPECT_EQ (item.getItem().text, effects[index].name);
        ++checked;
    }

    EXPECT_EQ (checked, 3);

    // The sort method is shared by the whole process, so it is saved here and put back at the end
    // for the tests that follow.
    const int sortBefore = PluginEffect::getSortMethod();
    const auto loaded = slot->getEffect().getName();
    EffectRowUI::handlePluginMenuResult (1003, slot);
    EXPECT_EQ (PluginEffect::getSortMethod(), 3);
    EffectRowUI::handlePluginMenuResult (MySharedData::managePluginsCommand, slot);
    EffectRowUI::handlePluginMenuResult (0, slot);
    // Neither the manage command nor a dismissed menu may load anything. Running the loop gives a
    // load started by mistake time to show.
    ProcessorRig::runMessageLoop (std::chrono::milliseconds (50));
    EXPECT_EQ (slot->getEffect().getName(), loaded);
    PluginEffect::setSortMethod (sortBefore);
}

TEST (ControlsContainer, WithoutEntriesShowsNothingAndDeleteRemovesIt)
{
    ChainRig rig;
    // A juce::Component does not own its children, so the parent will not delete the container;
    // the container has to do that itself.
    auto parent = std::make_unique<juce::Component>();
    auto* container = new ControlsContainer (&rig.host);
    parent->addAndMakeVisible (container);
    EXPECT_EQ (container->getNumEntries(), 0);
    EXPECT_EQ (container->getWidth(), 120);

    auto* control = new FixedControl();
    control->setName ("Fixed");
    container->showControl (control);
    EXPECT_EQ (container->getShownControl(), control);
    EXPECT_EQ (container->getName(), "Fixed");
    // The control is 300 pixels wide, so at least 20 more are left for the frame around it.
    EXPECT_GE (container->getWidth(), 320);
    EXPECT_TRUE (container->keyPressed (juce::KeyPress (juce::KeyPress::deleteKey), container));
    EXPECT_EQ (container->getShownControl(), nullptr);
    EXPECT_EQ (container->getName(), "Control");

    // With no control left to remove, the next key press removes the container itself. It leaves
    // its parent at once but is deleted only when messages run, and the SafePointer then becomes
    // null.
    juce::Component::SafePointer<juce::Component> watch (container);
    container->keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey), container);
    EXPECT_EQ (parent->getNumChildComponents(), 0);
    ProcessorRig::dispatchPendingMessages();
    EXPECT_EQ (watch.getComponent(), nullptr);
}

TEST (EffectsHost, ItsControlsAreTheMixAContainerAndARowPerSlot)
{
    ChainRig rig;
    rig.host.getSlot (3);
    const auto controls = rig.host.createControls();
    // The mix at index 0 and the container at index 1 come first, so the rows start at 2. The
    // count is read from the host and not assumed.
    ASSERT_EQ ((int) controls.size(), 2 + rig.host.getNumSlots());
    EXPECT_NE (dynamic_cast<ControlsContainer*> (controls[1].get()), nullptr);

    for (size_t i = 2; i < controls.size(); ++i)
        EXPECT_NE (dynamic_cast<EffectRowUI*> (controls[i].get()), nullptr);
}
