/*
 * Drives a PresetsComboBox over a processor with preset files, over a hosted plug-in with
 * programs, over no plug-in and over a slot that is emptied. The tests read the box's menu as data
 * and choose by passing an item id to chooseItem, so they open no menu themselves. Where presets
 * load or a plug-in goes, they wait for the processor or the box to catch up before they check the
 * title, the menu or the enabled state.
 */
#include "ui/style/PresetsComboBox.h"
#include "core/hosting/HostingFixtures.h"
#include "core/presets/PresetFiles.h"
#include "core/presets/PresetFixture.h"

using namespace tarnwick;
using namespace tarnwick::test;

namespace
{
using PresetsCombo = PresetTest;

// What a test needs of one submenu. items and ids run in parallel, and ticked holds an item id,
// not an index, with -1 for no tick.
struct Submenu
{
    juce::String title;
    juce::StringArray items;
    juce::Array<int> ids;
    int ticked = -1;
};

// Copies the submenus out of a menu, in menu order. Top-level entries without a submenu are left
// out, and the inner iterator stays on its own level. The result is a copy, so it stays valid when
// the box rebuilds its menu.
std::vector<Submenu> submenusOf (const juce::PopupMenu& menu)
{
    std::vector<Submenu> found;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        if (item.subMenu == nullptr)
            continue;

        Submenu submenu { item.text, {}, {}, -1 };

        for (juce::PopupMenu::MenuItemIterator inner (*item.subMenu); inner.next();)
        {
            submenu.items.add (inner.getItem().text);
            submenu.ids.add (inner.getItem().itemID);

            if (inner.getItem().isTicked)
                submenu.ticked = inner.getItem().itemID;
        }

        found.push_back (submenu);
    }

    return found;
}
} // namespace

TEST_F (PresetsCombo, ListsPresetsByPackAndLoadsTheChosenOne)
{
    PresetTestProcessor processor ("Boxed");
    const auto folder = getUserPresetFolder (processor.getName());

    // The folder gives the pack and the file name the preset: "Bright/Alpha.fx" is listed as
    // "Alpha" under "Bright", while "Gamma.fx", in no folder, comes under "No Pack".
    for (const auto* path : { "Bright/Alpha.fx", "Dark/Beta.fx", "Gamma.fx" })
        writePresetFile (
            folder.getChildFile (path),
            makePresetTree (processor, juce::File (folder.getChildFile (path)).getFileNameWithoutExtension()));

    PresetsComboBox box (&processor);
    ASSERT_TRUE (waitUntilSettled (processor));
    runMessageLoop (100);

    auto submenus = submenusOf (box.getMenu());
    ASSERT_EQ (submenus.size(), 3u);
    EXPECT_EQ (submenus[0].title, "Bright");
    EXPECT_EQ (submenus[1].title, "Dark");
    EXPECT_EQ (submenus[2].title, "No Pack");
    EXPECT_EQ (submenus[2].items, juce::StringArray ("Gamma"));

    box.chooseItem (submenus[1].ids[0]);
    ASSERT_TRUE (waitUntilSettled (processor));
    runMessageLoop (100);
    EXPECT_EQ (processor.getPresetName(), "Beta");
    EXPECT_EQ (box.getTitle(), "Beta");
    // The id comes from the menu read before loading, the tick from a fresh one, so this also
    // requires ids to stay the same across the load.
    EXPECT_EQ (submenusOf (box.getMenu())[1].ticked, submenus[1].ids[0]);

    // The box's rebuilds read the list without scanning, so an idle editor leaves the disk alone: a scan
    // would give this file its display name.
    const auto late = folder.getChildFile ("Dark/late_arrival.fx");
    writePresetFile (late, makePresetTree (processor, "Late Arrival"));
    processor.sendChangeMessage();
    runMessageLoop (5000);
    EXPECT_TRUE (late.existsAsFile());
}

TEST_F (PresetsCombo, AnEditedPresetIsMarkedAndNotTicked)
{
    PresetTestProcessor processor ("Edited");
    processor.getMetaTree().setProperty ("name", "Soft", nullptr);
    ASSERT_TRUE (processor.saveUserPreset());
    ASSERT_TRUE (processor.loadPreset ("Soft", true));
    ASSERT_TRUE (waitUntilSettled (processor));

    PresetsComboBox box (&processor);
    ASSERT_TRUE (waitUntilSettled (processor));
    EXPECT_EQ (box.getTitle(), "Soft");

    // Moving a parameter after the load is what makes the preset count as edited. The rebuild is
    // called directly, so the new title can be read without running the message loop.
    processor.level.setPlainValue (processor.level.getPlainValue() + 10.0f);
    box.rebuild();
    EXPECT_EQ (box.getTitle(), "*Soft*");
}

TEST_F (PresetsCombo, WithoutAPlugInItIsDisabledAndIgnoresChoices)
{
    PresetsComboBox box (static_cast<juce::AudioPluginInstance*> (nullptr));
    // JUCE returns a null image for an empty area, so the box needs a size for the snapshot check
    // below.
    box.setSize (120, 30);

    EXPECT_FALSE (box.isEnabled());
    EXPECT_EQ (box.getMenu().getNumItems(), 0);
    // Nothing to compare here: the call just has to return without a plug-in to act on.
    box.chooseItem (1);

    const auto image = box.createComponentSnapshot (box.getLocalBounds());
    EXPECT_FALSE (image.isNull());
}

TEST_F (PresetsCombo, AHostedPlugInListsItsProgramsAndAnUnnamedOneAsProgram)
{
    tarnwick::testing::FakeHostedPlugin hosted (juce::AudioChannelSet::stereo(), 0, 1.0f);
    PresetsComboBox box (&hosted);

    // Programs stand at the top level of the menu, not in submenus, so the iterator is used
    // directly. Ids start at 1 because JUCE menus keep 0 for "nothing chosen".
    juce::PopupMenu::MenuItemIterator it (box.getMenu());
    ASSERT_TRUE (it.next());
    EXPECT_EQ (it.getItem().text, "program");
    EXPECT_EQ (it.getItem().itemID, 1);
    EXPECT_TRUE (it.getItem().isTicked);
    EXPECT_FALSE (it.next());
}

TEST_F (PresetsCombo, AnEmptiedSlotLeavesNothingToChoose)
{
    tarnwick::testing::ChainRig rig;
    ASSERT_TRUE (rig.load (0, tarnwick::testing::gainDescription()));
    PresetsComboBox box (rig.host.getSlot (0));
    ASSERT_TRUE (box.isEnabled());

    rig.host.getSlot (0)->removePlugin();
    // The box learns of the removal some time after the call, so the test waits for it to become
    // disabled.
    ASSERT_TRUE (waitFor ([&] { return ! box.isEnabled(); }));
    EXPECT_EQ (box.getMenu().getNumItems(), 0);
    box.chooseItem (1); // a menu shown before must not reach a plug-in that is gone
}
