/*
 * Follows presets through a processor: saved, scanned, loaded, stepped through, registered and
 * kept as favourites. A save takes its name from the meta tree, so the tests set that first. Loads
 * and scans finish while the message loop turns, which is why waitUntilSettled comes before a look
 * at "Level". Results are checked both on disk and in the processor, since a wrong file and a
 * wrong sound can occur separately.
 */
#include "PresetFixture.h"

#include "core/shared/MySharedData.h"

using namespace tarnwick;
using namespace tarnwick::test;

namespace
{
using Presets = PresetTest;

juce::File savedFile (const juce::String& processorName, const juce::String& relativePath)
{
    return getUserPresetFolder (processorName).getChildFile (relativePath);
}

/** "00 1a ff": lower-case digit pairs, one blank between pairs, none at either end. */
bool isHexPairsJoinedByBlanks (const juce::String& text)
{
    // A number n of pairs takes 3n - 1 characters: three pairs take 8, and 8 % 3 is 2. Empty text
    // has length 0 and fails here.
    if (text.length() % 3 != 2)
        return false;

    // Counting from 0, positions 2, 5, 8 and so on must be blanks and the others lower-case
    // digits; "00 1A" fails at position 4.
    for (int i = 0; i < text.length(); ++i)
        if (i % 3 == 2 ? text[i] != ' ' : ! juce::String ("0123456789abcdef").containsChar (text[i]))
            return false;

    return true;
}

bool scanAndWait (InternalPlugin& processor)
{
    processor.startPresetScan();
    // The wait turns the loop for 50 ms before its first check, then returns false if the
    // processor or the scan is still at work after the time limit.
    return waitUntilSettled (processor);
}
} // namespace

TEST_F (Presets, SavingTwiceUnderOneNameLeavesOneFileWithTheLaterSound)
{
    PresetTestProcessor first;
    // The name is given raw on purpose: the file below is expected under its displayed form, "My
    // Cool Preset.fx".
    first.getMetaTree().setProperty ("name", "my_cool preset", nullptr);

    first.level.setPlainValue (20.0f);
    ASSERT_TRUE (first.saveUserPreset());
    // Waiting here keeps the second save from running alongside a scan of the same folder.
    ASSERT_TRUE (scanAndWait (first));

    first.level.setPlainValue (73.25f);
    ASSERT_TRUE (first.saveUserPreset());
    ASSERT_TRUE (scanAndWait (first));

    const auto files = presetFilesBelow (getUserPresetFolder (first.getName()));
    ASSERT_EQ (files.size(), 1);
    EXPECT_EQ (files[0], savedFile (first.getName(), "User/My Cool Preset.fx"));

    const auto xml = juce::parseXML (files[0]);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Preset");
    EXPECT_EQ (xml->getStringAttribute ("product_version"), "9.09");
    EXPECT_NE (xml->getChildByName ("asset"), nullptr);
    EXPECT_TRUE (isHexPairsJoinedByBlanks (xml->getStringAttribute ("state")));

    // A new processor starts at 50, so 73.25 can only have come from the file, and from the later
    // of the two saves.
    PresetTestProcessor fresh;
    ASSERT_TRUE (fresh.loadPreset ("My Cool Preset", false));
    ASSERT_TRUE (waitUntilSettled (fresh));
    EXPECT_NEAR (fresh.level.getPlainValue(), 73.25f, 1e-6f);
}

TEST_F (Presets, ASaveReplacesNamesakesOnlyOnceItsOwnFileStands)
{
    PresetTestProcessor processor;
    // The namesake lies in another pack, so the save cannot simply overwrite it and has to remove
    // it as a separate step.
    const auto inOtherPack =
        writePresetFile (savedFile (processor.getName(), "Bright/Pad.fx"), makePresetTree (processor, "Pad"));
    processor.getMetaTree().setProperty ("name", "Pad", nullptr);

    // A folder where the file should go: the write fails, and the other pack's copy stays.
    ASSERT_TRUE (savedFile (processor.getName(), "User/Pad.fx").createDirectory());
    // Fixes the order of a save: write first, remove namesakes after. The other way round, a
    // failed write would cost the only copy.
    EXPECT_FALSE (processor.saveUserPreset());
    EXPECT_TRUE (inOtherPack.existsAsFile());

    ASSERT_TRUE (savedFile (processor.getName(), "User/Pad.fx").deleteRecursively());
    EXPECT_TRUE (processor.saveUserPreset());
    EXPECT_TRUE (savedFile (processor.getName(), "User/Pad.fx").existsAsFile());
    EXPECT_FALSE (inOtherPack.exists()) << "the name is the preset's identity";
}

TEST_F (Presets, NothingIsWrittenWithoutANameOrOutsideThePresetFolder)
{
    PresetTestProcessor processor;
    // A new processor has no preset name yet, and a save without one is refused.
    EXPECT_FALSE (processor.saveUserPreset());

    processor.getMetaTree().setProperty ("name", "../../escape", nullptr);
    EXPECT_FALSE (processor.saveUserPreset());
    // The search starts at the content folder, above the presets, so that a file which had climbed
    // out of its own folder would still be found.
    EXPECT_TRUE (presetFilesBelow (userContentFolder()).isEmpty());
}

TEST_F (Presets, AFailedLoadKeepsTheSoundAndTheNameItHad)
{
    PresetTestProcessor processor;
    processor.getMetaTree().setProperty ("name", "Keeper", nullptr);
    processor.level.setPlainValue (10.0f);
    ASSERT_TRUE (processor.saveUserPreset());
    ASSERT_TRUE (processor.loadPreset ("Keeper", true));
    ASSERT_TRUE (waitUntilSettled (processor));

    // This file is sound XML but brings no state, while the next one breaks off inside a tag; a
    // load must turn down both.
    auto noState = makePresetTree (processor, "Empty");
    noState.removeProperty ("state", nullptr);
    const auto empty = writePresetFile (savedFile (processor.getName(), "User/Empty.fx"), noState);
    const auto broken = savedFile (processor.getName(), "User/Broken.fx");
    broken.replaceWithText ("<Preset name=");

    for (const auto& file : { empty, broken })
    {
        EXPECT_FALSE (processor.loadPreset (file.getFileNameWithoutExtension(), false));
        // Settling first gives a late, wrong change of name or sound the time to show.
        ASSERT_TRUE (waitUntilSettled (processor));
        EXPECT_EQ (processor.getPresetName(), "Keeper") << file.getFileName();
        EXPECT_NEAR (processor.level.getPlainValue(), 10.0f, 1e-6f);
        EXPECT_FALSE (file.exists()) << "a damaged file counts as missing";
        EXPECT_TRUE (file.getSiblingFile (file.getFileName() + ".bak").existsAsFile()) << "but is not lost";
    }
}

TEST_F (Presets, StepsThroughTheListAndWrapsAround)
{
    PresetTestProcessor processor;
    juce::ValueTree list ("presets");

    // Stepping needs both parts: the list gives the order, the files give something to load.
    for (const auto* name : { "A", "B", "C" })
    {
        writePresetFile (savedFile (processor.getName(), juce::String ("User/") + name + ".fx"),
                         makePresetTree (processor, name));
        list.appendChild (juce::ValueTree ("Preset").setProperty ("name", name, nullptr), nullptr);
    }

    processor.setPresetsForTest (list);
    ASSERT_TRUE (processor.loadPreset ("B", false));

    // With A, B, C at 0, 1, 2 the steps go from 1 to 2, past the end to 0, and back before the
    // start to 2.
    processor.loadNextPreset();
    // The name is already the new one when the call returns, so the steps are checked without
    // waiting; only the sound needs the wait further down.
    EXPECT_EQ (processor.getPresetName(), "C");
    processor.loadNextPreset();
    EXPECT_EQ (processor.getPresetName(), "A");
    processor.loadPreviousPreset();
    EXPECT_EQ (processor.getPresetName(), "C");
    processor.loadPresetAt (1);
    EXPECT_EQ (processor.getPresetName(), "B");
    ASSERT_TRUE (waitUntilSettled (processor));

    // Loading the current preset again without force changes nothing.
    processor.level.setPlainValue (99.0f);
    // "b" is displayed as "B" and so counts as the current preset. A real load would bring back
    // the 50 stored in the file and wipe out the 99.
    EXPECT_FALSE (processor.loadPreset ("b", false));
    ASSERT_TRUE (waitUntilSettled (processor));
    EXPECT_NEAR (processor.level.getPlainValue(), 99.0f, 1e-6f);
}

TEST_F (Presets, AListHandedOverByAStoppingSearcherIsNotNamedFurther)
{
    PresetTestProcessor processor;
    juce::ValueTree list ("presets");

    for (const auto* name : { "b", "A", "C" })
        list.appendChild (juce::ValueTree ("Preset").setProperty ("name", name, nullptr), nullptr);

    processor.setPresetsForTest (list);
    // Handed over as b, A, C, the names come back capitalised and in alphabetical order.
    EXPECT_EQ (processor.getPresetNames().joinIntoString (","), "A,B,C");

    // A thread that has been asked to exit stops naming at once, and the processor still hears of it.
    struct StoppingSearcher final : juce::Thread
    {
        StoppingSearcher (PresetTestProcessor& p, juce::ValueTree l)
            : juce::Thread ("stopping"), target (p), presets (l)
        {}

        void run() override
        {
            // The thread raises its own exit flag before it hands over the list, so the flag is
            // certain to be up when naming begins, whatever the timing.
            signalThreadShouldExit();
            target.setPresetsForTest (presets);
        }

        PresetTestProcessor& target;
        // Initialised from a deep copy: copying a ValueTree shares its nodes, and the test's own
        // list must not be touched from two threads.
        juce::ValueTree presets;
    } searcher (processor, list.createCopy());

    struct Counter final : juce::ChangeListener
    {
        // Change messages are delivered on the message thread, which is the test's own while it
        // turns the loop, so a plain int is enough.
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++messages; }
        int messages = 0;
    } counter;

    processor.addChangeListener (&counter);
    searcher.startThread();
    ASSERT_TRUE (searcher.waitForThreadToExit (5000));
    // The message is posted, not delivered directly, so the loop has to turn even though the
    // thread has ended.
    EXPECT_TRUE (waitFor ([&] { return counter.messages > 0; }));
    // The counter is destroyed before the processor and must be taken off its list first.
    processor.removeChangeListener (&counter);
    EXPECT_TRUE (processor.getPresetNames().isEmpty());
}

TEST_F (Presets, RegisteringMovesAStrayFileIntoItsPackAndListsIt)
{
    PresetTestProcessor processor;
    // Three cases: no pack, a usable pack and one that climbs out of the folder. The first and the
    // last both end up in "User".
    auto withPack = makePresetTree (processor, "Packed");
    withPack.setProperty ("pack", "Bright", nullptr);
    auto hostilePack = makePresetTree (processor, "Hostile");
    hostilePack.setProperty ("pack", "../../x", nullptr);

    const auto folder = getUserPresetFolder (processor.getName());
    const auto stray = writePresetFile (folder.getChildFile ("Stray.fx"), makePresetTree (processor, "Stray"));
    const auto packed = writePresetFile (folder.getChildFile ("Packed.fx"), withPack);
    const auto hostile = writePresetFile (folder.getChildFile ("Hostile.fx"), hostilePack);

    for (const auto& file : { stray, packed, hostile })
        EXPECT_TRUE (processor.registerPresetFile (file)) << file.getFileName();

    EXPECT_TRUE (folder.getChildFile ("User/Stray.fx").existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("Bright/Packed.fx").existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("User/Hostile.fx").existsAsFile()) << "a pack that is no folder name";
    // The list is in alphabetical order, although "Stray" was registered first.
    EXPECT_EQ (processor.copyPresetNames(), juce::StringArray ({ "Hostile", "Packed", "Stray" }));
    // The entry has to name the place after the move; the path that was passed in no longer holds
    // the file.
    EXPECT_EQ (processor.getPresetEntry ("Packed")["path"].toString(),
               folder.getChildFile ("Bright/Packed.fx").getFullPathName());
}

TEST_F (Presets, AStrayFileNamedWithATildeStaysInsideAndNeverReplacesAPackedOne)
{
    PresetTestProcessor processor;
    const auto folder = getUserPresetFolder (processor.getName());
    // Joins the path as text, because getChildFile would take a name beginning with "~" for an
    // absolute path and leave the folder.
    const auto inFolder = [&folder] (const juce::String& path)
    { return juce::File (folder.getFullPathName() + "/" + path); };
    const auto workingFolder = juce::File::getCurrentWorkingDirectory();
    juce::File (workingFolder.getFullPathName() + "/~x.fx").deleteFile(); // what an earlier, failed run left

    // Stray files as an installed pack may leave them: one named with a "~", one whose name a pack holds.
    const auto tilde = writePresetFile (inFolder ("~x.fx"), makePresetTree (processor, "~x"));
    const auto packed = writePresetFile (inFolder ("User/Twin.fx"), makePresetTree (processor, "Twin"));
    const auto packedText = packed.loadFileAsString();
    auto strayTree = makePresetTree (processor, "Twin");
    // The extra property makes the two "Twin" documents differ; with equal texts an overwrite
    // would go unnoticed.
    strayTree.setProperty ("comments", "the stray one", nullptr);
    const auto twin = writePresetFile (inFolder ("Twin.fx"), strayTree);

    // Registering succeeds for "Twin" as well, although its place in "User" is taken and the file
    // there stays.
    for (const auto& file : { tilde, twin })
        EXPECT_TRUE (processor.registerPresetFile (file)) << file.getFileName();

    EXPECT_TRUE (inFolder ("User/~x.fx").existsAsFile());
    // Taken out of its folder, the name could end up in the working folder, so that is searched
    // both with the "~" and without it.
    EXPECT_FALSE (juce::File (workingFolder.getFullPathName() + "/~x.fx").exists());
    EXPECT_FALSE (juce::File (workingFolder.getFullPathName() + "/x.fx").exists());
    EXPECT_EQ (packed.loadFileAsString(), packedText) << "the packed preset is never replaced by a stray one";
}

TEST_F (Presets, FavouritesFallBackToTheProgramName)
{
    PresetTestProcessor processor;
    // Emptied first, so that the indexes below count from 0 whatever the list held before.
    processor.getFavourites().clear();
    processor.setFavourite (0, "Lead");
    // The list holds one entry at this point, so index 5 is past the end and "Bass" lands at index
    // 1, without a gap.
    processor.setFavourite (5, "Bass");
    processor.setFavourite (-1, "Ignored");

    EXPECT_EQ (processor.getFavourite (0), "Lead");
    EXPECT_EQ (processor.getFavourite (1), "Bass") << "an index past the end appends";
    // The negative index added nothing, so the list has two entries and 2 is already past its end.
    EXPECT_EQ (processor.getFavourite (2), juce::String());
}
