/*
 * Checks the two ways the preset library is kept in order: a scan that turns the files of the user
 * and common folders into entries, and an upkeep that weeds out the entries themselves. The first
 * test lays out files and starts the scan by hand. The others put entries straight into the
 * library's tree and watch whether the upkeep runs, which it does once a processor is made top
 * level and not for a nested one. Entries are added and counted under libraryLock, since the tree
 * can change while a test runs.
 */
#include "PresetFixture.h"

#include "core/library/LibraryManager.h"
#include "core/shared/MySharedData.h"

using namespace tarnwick;
using namespace tarnwick::test;

namespace
{
using PresetScan = PresetTest;
} // namespace

TEST_F (PresetScan, GivesFilesTheirDisplayNamesAndListsEveryReadablePreset)
{
    PresetTestProcessor processor ("Scanned");
    const auto user = getUserPresetFolder (processor.getName());
    const auto common = getCommonPresetFolder (processor.getName());

    const auto older =
        writePresetFile (user.getChildFile ("User/My Preset.fx"), makePresetTree (processor, "My Preset"));
    // Two files written one after the other may carry the same time. An hour's difference settles
    // which one counts as older.
    older.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1));
    auto newerTree = makePresetTree (processor, "My Preset");
    newerTree.setProperty ("marker", "newer", nullptr);
    // Both files hold a preset named "My Preset", so both would end up as "My Preset.fx". This is
    // the clash that the scan has to settle.
    writePresetFile (user.getChildFile ("User/my_preset.fx"), newerTree);
    const auto junk = user.getChildFile ("Bright/Junk.fx");
    junk.getParentDirectory().createDirectory();
    junk.replaceWithText ("no document");
    writePresetFile (common.getChildFile ("Core/shared_lead.fx"), makePresetTree (processor, "Shared Lead"));

    processor.startPresetScan();
    ASSERT_TRUE (waitUntilSettled (processor));

    // The path is the older file's, but the content is now the newer one's: my_preset.fx has been
    // renamed over it after the old file moved to .bak.
    EXPECT_EQ (readPresetFile (older)["marker"].toString(), "newer") << "the newer file takes the name";
    EXPECT_TRUE (older.getSiblingFile ("My Preset.fx.bak").existsAsFile()) << "the older is set aside";
    EXPECT_FALSE (user.getChildFile ("User/my_preset.fx").exists());
    EXPECT_FALSE (junk.exists());
    EXPECT_TRUE (junk.getSiblingFile ("Junk.fx.bak").existsAsFile());

    // Four files give two names: the two versions of "My Preset" count once, and the unreadable
    // file is not listed.
    EXPECT_EQ (processor.copyPresetNames(), juce::StringArray ({ "My Preset", "Shared Lead" }));
    const auto shared = processor.getPresetEntry ("Shared Lead");
    // The pack is the name of the folder that the file lies in.
    EXPECT_EQ (shared["pack"].toString(), "Core");
    EXPECT_EQ (shared["path"].toString(), common.getChildFile ("Core/Shared Lead.fx").getFullPathName());
}

TEST_F (PresetScan, UpkeepDropsBrokenAndDuplicateEntriesButDeletesNoFile)
{
    auto shared = getSharedData();
    auto* library = shared->getLibraryManager();
    ASSERT_NE (library, nullptr);

    PresetTestProcessor processor ("Kept");
    const auto folder = getUserPresetFolder (processor.getName());
    const auto stray = writePresetFile (folder.getChildFile ("Stray.fx"), makePresetTree (processor, "Stray"));
    const auto canary = userContentFolder().getChildFile ("canary.txt");
    canary.replaceWithText ("alive");

    auto list = library->getPresetsTree (processor.getName());
    // Builds the entry first and takes the lock only to append it, so the lock is held briefly.
    const auto add = [&] (juce::NamedValueSet properties)
    {
        juce::ValueTree entry ("Preset");

        for (const auto& p : properties)
            entry.setProperty (p.name, p.value, nullptr);

        const juce::ScopedLock sl (library->libraryLock);
        list.appendChild (entry, nullptr);
    };

    // The same pack and names that differ only in case make these two duplicates. The ids tell
    // afterwards which one was kept.
    add ({ { "name", "Twin" }, { "pack", "Bright" }, { "id", 1 } });
    add ({ { "name", "twin" }, { "pack", "Bright" }, { "id", 2 } });
    add ({ { "name", "Stray" }, { "pack", processor.getName() }, { "path", stray.getFullPathName() }, { "id", 3 } });
    // The path points to a real file that is no preset, so an upkeep that deleted whatever an
    // entry names would be caught.
    add ({ { "name", "Canary" }, { "pack", processor.getName() }, { "path", canary.getFullPathName() }, { "id", 4 } });
    add ({ { "name", "Nowhere" } });
    add ({ { "name", "" }, { "id", 5 } });

    processor.setTopLevel (true);

    ASSERT_TRUE (waitFor (
        [&]
        {
            const juce::ScopedLock sl (library->libraryLock);
            // Of the six entries, one twin, the one with only a name and the one with an empty
            // name go. The other twin, "Stray" and "Canary" remain.
            return list.getNumChildren() == 3;
        }));

    const juce::ScopedLock sl (library->libraryLock);
    EXPECT_EQ ((int) list.getChildWithProperty ("name", "twin")["id"], 2) << "the one met first from the end stays";
    EXPECT_FALSE (list.getChildWithProperty ("name", "Twin").isValid());
    EXPECT_FALSE (list.getChildWithProperty ("name", "Nowhere").isValid());
    EXPECT_TRUE (canary.existsAsFile()) << "a path from an entry names no file to delete";
    EXPECT_TRUE (folder.getChildFile ("User/Stray.fx").existsAsFile()) << "moved into its pack, not deleted";
    EXPECT_EQ (list.getChildWithProperty ("name", "Stray")["path"].toString(),
               folder.getChildFile ("User/Stray.fx").getFullPathName());
}

TEST_F (PresetScan, ANestedProcessorNeverRunsTheUpkeep)
{
    auto shared = getSharedData();
    auto* library = shared->getLibraryManager();
    PresetTestProcessor processor ("Nested");
    auto list = library->getPresetsTree (processor.getName());
    {
        const juce::ScopedLock sl (library->libraryLock);
        list.appendChild (juce::ValueTree ("Preset").setProperty ("name", "Nowhere", nullptr), nullptr);
    }

    // Nothing signals that the upkeep did not run, so the test leaves it 1.5 seconds in which it
    // could have dropped an entry that the test above sees removed.
    runMessageLoop (1500);
    const juce::ScopedLock sl (library->libraryLock);
    EXPECT_EQ (list.getNumChildren(), 1);
}
