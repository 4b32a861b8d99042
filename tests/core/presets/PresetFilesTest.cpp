/*
 * Pins down the free functions that turn bytes, names and addresses into preset files and back,
 * and the rule for who may use a preset. They are called directly, without a processor, on folders
 * that the fixture empties around each test. Names from outside are the common thread: a name or
 * address that would lead out of its folder gives an empty result or a fallback, not a path.
 * Reading can also change the disk, since a damaged file is renamed.
 */
#include "PresetFixture.h"

#include "core/presets/PresetAssets.h"

using namespace tarnwick;
using namespace tarnwick::test;

namespace
{
using PresetFiles = PresetTest;
} // namespace

TEST_F (PresetFiles, StoresTheStateAsLowerCaseHexPairsAndReadsAnyCaseBack)
{
    // The three values cover a padded zero (00), a digit with a letter (1a) and the highest byte
    // (ff).
    const unsigned char bytes[] = { 0, 26, 255 };
    const juce::MemoryBlock state (bytes, sizeof (bytes));

    EXPECT_EQ (stateToHex (state), "00 1a ff");
    EXPECT_EQ (stateFromHex ("00 1A ff"), state);
    EXPECT_EQ (stateFromHex ("00\n1a,FF"), state) << "everything but digits is skipped";
    // Pairs form across whatever is skipped: the digits left over are 0, 0, 1, a, f, f, which
    // again make 00 1a ff.
    EXPECT_EQ (stateFromHex ("0g0 1z a-x ff"), state) << "letters after f are no digits";
    EXPECT_TRUE (stateFromHex ("ghij klmn").isEmpty());
    EXPECT_TRUE (stateFromHex ("").isEmpty());
}

TEST_F (PresetFiles, NamesAreDisplayedAsCapitalisedWords)
{
    // Underscores, blanks and tabs part words, and so does a capital inside a word; blanks at the
    // ends are dropped.
    for (const auto& [name, shown] :
         { std::pair { "my_cool preset", "My Cool Preset" }, std::pair { "myCoolPreset", "My Cool Preset" },
           std::pair { "  Lead\tA ", "Lead A" }, std::pair { "", "" } })
        EXPECT_EQ (toDisplayName (name), juce::String (shown)) << name;
}

TEST_F (PresetFiles, AFolderOrFileNameFromOutsideIsOnePlainName)
{
    const auto folder = userPresetsFolder();

    // Both kinds of slash, a colon and the dot names are refused. An absolute name such as "/etc"
    // matters because JUCE's getChildFile would return that path itself and ignore the folder. The
    // result is an optional, so a caller has to test it before use.
    for (const auto* refused : { "", ".", "..", "../x", "a/b", "a\\b", "C:x", "/etc" })
        EXPECT_FALSE (childNamed (folder, refused).has_value()) << refused;

    // Names beginning with "~" stay in the folder: JUCE alone would take them for somebody's home.
    for (const auto* tilde : { "~", "~x", "~root", "~x.fx" })
        EXPECT_EQ (childNamed (folder, tilde)->getFullPathName(), folder.getFullPathName() + "/" + tilde) << tilde;

    EXPECT_EQ (childNamed (folder, "User"), folder.getChildFile ("User"));
    EXPECT_EQ (childNamed (folder, "Bright Pads"), folder.getChildFile ("Bright Pads"));

    // A pack that is no plain name falls back to the step's own pack.
    EXPECT_EQ (getPackFolder (folder, "../x", "User"), folder.getChildFile ("User"));
}

TEST_F (PresetFiles, FindingTakesTheNewestNamesakeLiterallyAndDeletesNothing)
{
    const auto root = getUserPresetFolder ("Finder");
    const auto older = root.getChildFile ("Pack A/Warm Pad.fx");
    const auto newer = root.getChildFile ("User/Warm Pad.fx");
    // Read as a glob, the name "Warm Pa[d]" would match "Warm Pad" and miss its own file.
    const auto pattern = root.getChildFile ("User/Warm Pa[d].fx");

    for (const auto& file : { older, newer, pattern })
        writePresetFile (file, juce::ValueTree ("Preset").setProperty ("name", "x", nullptr));

    // The files are written almost at the same moment; an hour's difference makes sure that the
    // modification time decides.
    older.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1));

    // The name is brought into its displayed form first, so "warm_pad" meets both "Warm Pad" files
    // and the later one wins.
    EXPECT_EQ (findPresetFile ("Finder", "warm_pad"), newer);
    EXPECT_TRUE (older.existsAsFile()) << "a downloaded pack must not cost a user's own preset";
    EXPECT_EQ (findPresetFile ("Finder", "Warm Pa[d]"), pattern);
    EXPECT_EQ (findPresetFile ("Finder", "Warm P*"), juce::File()) << "a name is no wildcard pattern";

    // This lookup returns a path as text, and which of the two namesakes it picks is left open.
    const auto user = findUserPresetFile ("Finder", "Warm Pad");
    EXPECT_TRUE (user == older.getFullPathName() || user == newer.getFullPathName()) << user;
    EXPECT_EQ (findUserPresetFile ("Finder", "warm_pad"), juce::String()) << "the saved name is taken as it stands";
}

TEST_F (PresetFiles, ADamagedFileIsSetAsideAndAnUnreadableOneLeftAlone)
{
    const auto folder = getUserPresetFolder ("Reader").getChildFile ("User");
    const auto good = writePresetFile (folder.getChildFile ("Good.fx"),
                                       juce::ValueTree ("Preset").setProperty ("name", "Good", nullptr));
    const auto noXml = folder.getChildFile ("Broken.fx");
    noXml.replaceWithText ("not a document");
    // Well-formed XML without properties or children counts as damaged, just like text that is no
    // XML.
    const auto bare = folder.getChildFile ("Bare.fx");
    bare.replaceWithText ("<Preset/>");
    const auto missing = folder.getChildFile ("Missing.fx");

    EXPECT_EQ (readPresetFile (good)["name"].toString(), "Good");

    for (const auto& damaged : { noXml, bare })
    {
        // The read itself does the renaming: "Broken.fx" becomes "Broken.fx.bak" in the same
        // folder, so a second read finds nothing under the old name.
        EXPECT_FALSE (readPresetFile (damaged).isValid());
        EXPECT_FALSE (damaged.exists());
        EXPECT_TRUE (damaged.getSiblingFile (damaged.getFileName() + ".bak").existsAsFile()) << damaged.getFileName();
    }

    // Failing to open is not damage. If it were treated so, the folder would be renamed and the
    // presets in it would vanish from their place.
    EXPECT_FALSE (readPresetFile (missing).isValid());
    EXPECT_FALSE (readPresetFile (folder).isValid()) << "a folder cannot be opened";
    EXPECT_TRUE (folder.isDirectory());
}

TEST_F (PresetFiles, DownloadsLandInsideTheirFoldersOrNowhere)
{
    const auto downloads = userDownloadsFolder();
    const auto canary = userContentFolder().getChildFile ("canary");

    // The host is dropped and the path kept as subfolders; both "%20" and "+" turn into a blank.
    EXPECT_EQ (getLocalFileForURL (juce::URL ("https://media.example/API/Media/1/a%20b+c.wav"), false),
               downloads.getChildFile ("API/Media/1/a b c.wav").getFullPathName());

    // The dots and slashes appear only after decoding, so the check has to look at the decoded
    // path. The second address goes one folder down and two up, which ends one level above the
    // downloads folder.
    for (const auto* hostile :
         { "https://media.example/%2e%2e%2fcanary", "https://media.example/x/%2E%2E/%2e%2e/canary",
           "https://media.example/..%2F..%2Fcanary", "https://media.example/%2e%2e%5ccanary" })
        EXPECT_EQ (getLocalFileForURL (juce::URL (hostile), true), juce::String()) << hostile;

    // A preset download takes its place from the two parameters, not from the address path:
    // "Synth" and "Lead" give "Synth/Lead.fx" below the presets folder.
    const auto download = API_Adaptor::endpoint ("presets/download_preset/");
    EXPECT_EQ (getLocalFileForURL (
                   download.withParameter ("product_name", "Synth").withParameter ("preset_name", "Lead"), false),
               userPresetsFolder().getChildFile ("Synth/Lead.fx").getFullPathName());

    // Product and preset are checked separately, so one bad part is enough to refuse the whole. An
    // empty product is refused too.
    for (const auto& [product, preset] : { std::pair { "..", "x" }, std::pair { "Synth", "../canary" },
                                           std::pair { "a/b", "x" }, std::pair { "", "x" } })
        EXPECT_EQ (getLocalFileForURL (
                       download.withParameter ("product_name", product).withParameter ("preset_name", preset), false),
                   juce::String())
            << product << " " << preset;

    EXPECT_FALSE (canary.exists());
}

TEST_F (PresetFiles, APreviewStandsForTheFullFileBesideIt)
{
    const auto folder = userDownloadsFolder().getChildFile ("API/Media/1");
    const juce::URL preview ("https://media.example/API/Media/1/kick_p.mp3");

    // With no full file on disk yet, the preview keeps its own path.
    EXPECT_EQ (getLocalFileForURL (preview, false), folder.getChildFile ("kick_p.mp3").getFullPathName());

    // The flac file is written first, so the wav expected below cannot win by having been there
    // earlier.
    for (const auto* name : { "kick.flac", "kick.wav" })
    {
        folder.createDirectory();
        folder.getChildFile (name).replaceWithText ("audio");
    }

    EXPECT_EQ (getLocalFileForURL (preview, false), folder.getChildFile ("kick.wav").getFullPathName())
        << "the audio extensions are tried in their order";
}

TEST_F (PresetFiles, APresetIsOpenToThoseWhoMayUseIt)
{
    // One row of the table: the first set goes onto the preset, the second onto its "asset" child.
    struct Case
    {
        const char* what;
        juce::NamedValueSet properties;
        juce::NamedValueSet asset;
        int userId;
        bool accessible;
    };

    // The first two rows differ only in "dirty": when absent it counts as true and closes a free
    // preset. A price of 0.99 must not be cut down to 0. The owned rows carry no "dirty" at all,
    // so ownership opens a preset regardless of it. In the last row a missing producer must not be
    // taken as equal to user -1.
    const Case cases[] {
        { "free but dirty by default", { { "price", 0 } }, {}, 5, false },
        { "free and clean", { { "price", 0 }, { "dirty", false } }, {}, 5, true },
        { "almost free", { { "price", 0.99 }, { "dirty", false } }, {}, 5, false },
        { "the open pack", { { "pack", "Core" }, { "dirty", false } }, {}, 5, true },
        { "the open pack's name in lower case", { { "pack", "core" }, { "dirty", false } }, {}, 5, false },
        { "owned", { { "owned", true } }, {}, 5, true },
        { "its asset owned", {}, { { "owned", true } }, 5, true },
        { "produced by the user", {}, { { "producer_id", 5 } }, 5, true },
        { "logged out meets no producer", {}, {}, -1, false },
    };

    for (const auto& c : cases)
    {
        // Built anew for each row, so that an "owned" left from one row cannot open the next.
        juce::ValueTree preset ("Preset"), asset ("asset");

        for (const auto& p : c.properties)
            preset.setProperty (p.name, p.value, nullptr);

        for (const auto& p : c.asset)
            asset.setProperty (p.name, p.value, nullptr);

        preset.appendChild (asset, nullptr);
        EXPECT_EQ (isPresetAccessible (preset, c.userId), c.accessible) << c.what;
    }
}
