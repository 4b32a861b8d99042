#include "core/library/LibraryManager.h"
#include "core/platform/Folders.h"
#include "core/platform/StoredTree.h"
#include "support/Archives.h"
#include "support/StandInService.h"

#include <gtest/gtest.h>

#include "support/MessageWindows.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnwick
{
namespace
{
using namespace std::chrono_literals;

/** A mono WAV file of that length at 8 kHz. */
juce::File writeWav (const juce::File& file, double seconds)
{
    file.getParentDirectory().createDirectory();
    auto out = file.createOutputStream();
    // The writer takes over the stream, and its destruction on return completes the WAV header and
    // closes the file. A scan started afterwards therefore sees the full length.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        juce::WavAudioFormat().createWriterFor (out.release(), 8000.0, 1, 16, {}, 0));
    // Rounding keeps a product such as 59.9 × 8000 at 479200 frames even if the floating-point
    // result falls just short of it.
    juce::AudioBuffer<float> silence (1, (int) std::lround (seconds * 8000.0));
    silence.clear();
    writer->writeFromAudioSampleBuffer (silence, 0, silence.getNumSamples());
    return file;
}

// Both parts are needed: that no scan is running does not say whether the stored trees have been
// read yet.
bool settled (LibraryManager& library)
{
    return waitUntil ([&] { return library.isLibraryRead() && ! library.isScanning(); });
}

class Library : public testing::Test
{
protected:
    // Clearing here as well as in the destructor removes what an interrupted run may have left
    // behind.
    Library() { userContentFolder().deleteRecursively(); }

    ~Library() override
    {
        // A message left open would still be listed by shownMessages() when a later test looks for
        // its own.
        closeMessages();
        userContentFolder().deleteRecursively();
    }

    juce::File scanned = userContentFolder().getChildFile ("Samples/Downloads");
};
} // namespace

TEST_F (Library, ScansShortFilesAsSamplesAndLongOnesAsTracksAndKeepsThemAcrossARestart)
{
    // The two lengths mark the limit from both sides: 59.9 s is still a sample, 60.0 s is already
    // a track.
    writeWav (scanned.getChildFile ("pad.wav"), 59.9);
    writeWav (scanned.getChildFile ("song.wav"), 60.0);
    // Two of the five files must stay out of the lists: this one and own.wav, which lies directly
    // in the Marrowby Synth folder. The file snare_P.wav, one folder deeper and with a capital P,
    // is kept.
    writeWav (scanned.getChildFile ("kick_p.wav"), 1.0);
    writeWav (scanned.getChildFile ("Marrowby Synth/own.wav"), 1.0);
    writeWav (scanned.getChildFile ("Marrowby Synth/more/snare_P.wav"), 1.0);

    // The library of run 0 is destroyed before run 1 makes a new one on the same folder. Equal
    // counts in both runs show that a restart neither loses an entry nor enters it twice.
    for (int run = 0; run < 2; ++run)
    {
        LibraryManager library;
        ASSERT_TRUE (settled (library)) << run;
        // The trees read below are the library's own, so its lock is held while they are in use.
        // The lock is declared after the library and is thus released before the library is
        // destroyed.
        const juce::ScopedLock sl (library.libraryLock);
        const auto samples = library.getPresetsTree ("Sample Player");

        ASSERT_EQ (samples.getNumChildren(), 2) << run; // pad, and the sub-folder's snare_P
        const auto pad = samples.getChildWithProperty ("title", "pad");
        ASSERT_TRUE (pad.isValid()) << run;
        EXPECT_EQ (pad.getType().toString(), "Sample");
        EXPECT_NEAR ((double) pad["length"], 59.9, 0.01);
        EXPECT_EQ (pad["artist"].toString(), "Downloads");
        EXPECT_TRUE (samples.getChildWithProperty ("title", "snare_P").isValid());

        // Going up to the parent works only because getPresetsTree gave a node still attached to
        // the whole library tree; a detached copy would have no parent and no Tracks beside it.
        const auto tracks = samples.getParent().getChildWithName ("Tracks");
        ASSERT_EQ (tracks.getNumChildren(), 1) << run;
        EXPECT_EQ (tracks.getChild (0)["name"].toString(), "song");
    }

    // Both libraries are gone by now, so this reads what they left on disk.
    for (const auto* name : { "Samples", "Tracks", "Presets", "Packs", "Settings" })
        EXPECT_TRUE (readStoredTree (userLibraryFolder().getChildFile (name)).isValid()) << name;
}

TEST_F (Library, ADamagedLibraryFileIsSetAsideAndTheOthersAreStillRead)
{
    juce::ValueTree samples ("Samples");
    juce::ValueTree bought ("sample");
    bought.setProperty ("id", 12, nullptr);
    samples.appendChild (bought, nullptr);
    ASSERT_TRUE (writeStoredTree (userLibraryFolder().getChildFile ("Samples"), samples));
    userLibraryFolder().getChildFile ("Tracks").replaceWithText ("not a tree");

    {
        // The inner scope ends the library before the files are examined, so anything it writes
        // while closing is already in place.
        LibraryManager library;
        ASSERT_TRUE (settled (library));
        EXPECT_TRUE (library.getSample (12).isValid());
    }

    // The unreadable text survives unchanged under the .bak name, while a valid tree takes over
    // the old name. The sample with id 12 shows that one bad file does not cost the others their
    // entries.
    EXPECT_EQ (userLibraryFolder().getChildFile ("Tracks.bak").loadFileAsString(), "not a tree");
    EXPECT_TRUE (readStoredTree (userLibraryFolder().getChildFile ("Tracks")).isValid());
    EXPECT_EQ (readStoredTree (userLibraryFolder().getChildFile ("Samples")).getNumChildren(), 1);
}

TEST_F (Library, PacksAreFoundByDisplayNameAndMergedById)
{
    StandInService service;
    LibraryManager library;
    ASSERT_TRUE (settled (library));

    // Asking for an unknown pack enters it at once under its display name: my_pack becomes My
    // Pack.
    const auto made = library.getPack ("Tarnwick Synth", "my_pack");
    EXPECT_EQ (made["name"].toString(), "My Pack");
    // ValueTree equality means the same underlying node, so this lookup must find the entry made
    // above and not create an equal one.
    EXPECT_EQ (library.getPack ("Tarnwick Synth", "My Pack"), made);
    ASSERT_TRUE (waitUntil ([&] { return service.countRequests ("/presets/get_pack/") == 2; }));
    // The request carries the name as the caller gave it, not the display name.
    EXPECT_EQ (service.requestsTo ("/presets/get_pack/")[0].fields["pack_name"], "my_pack");

    // Builds a reply whose presets are numbered properties of a single node. The library stores
    // them as child nodes, which is why the checks below count children.
    const auto info = [] (int id, const char* name, juce::StringArray presets)
    {
        juce::ValueTree pack ("response");
        pack.setProperty ("id", id, nullptr);
        pack.setProperty ("name", name, nullptr);
        juce::ValueTree list ("presets");

        for (int i = 0; i < presets.size(); ++i)
            list.setProperty (juce::String (i), presets[i], nullptr);

        pack.appendChild (list, nullptr);
        return pack;
    };

    library.addPack ("Tarnwick Synth", info (4, "Pads", { "Glass", "Warm" }));
    // The id decides what is merged: the new name replaces the old one, and the presets are
    // joined. Warm is in both replies but counts once, so 2 + 2 gives 3.
    library.addPack ("Tarnwick Synth", info (4, "Pads Renamed", { "Warm", "Cold" }));
    auto packs = library.copyPacks ("Tarnwick Synth");
    auto pads = packs.getChildWithProperty ("id", 4);
    EXPECT_EQ (pads["name"].toString(), "Pads Renamed");
    EXPECT_EQ (pads.getChildWithName ("presets").getNumChildren(), 3); // Glass, Warm, Cold

    // A new id under a known name replaces that pack, presets and all.
    library.addPack ("Tarnwick Synth", info (5, "Pads Renamed", { "Only" }));
    packs = library.copyPacks ("Tarnwick Synth");
    EXPECT_FALSE (packs.getChildWithProperty ("id", 4).isValid());
    EXPECT_EQ (packs.getChildWithProperty ("id", 5).getChildWithName ("presets").getNumChildren(), 1);

    // A reply that lacks a name must leave the known name in place and not blank it.
    juce::ValueTree nameless ("response");
    nameless.setProperty ("id", 5, nullptr);
    library.addPack ("Tarnwick Synth", nameless);
    EXPECT_EQ (library.copyPacks ("Tarnwick Synth").getChildWithProperty ("id", 5)["name"].toString(), "Pads Renamed");

    // Names compare without regard to case and with digits read as numbers, so Track 2 comes
    // before track 10, although plain text order would put 10 first. Equal names fall back to the
    // second property: artist B sorts after A.
    const ValueTreeComparator byName ("name", "artist");
    juce::ValueTree a ("t"), b ("t"), c ("t");
    a.setProperty ("name", "Track 2", nullptr);
    b.setProperty ("name", "track 10", nullptr);
    c.setProperty ("name", "Track 2", nullptr);
    a.setProperty ("artist", "B", nullptr);
    c.setProperty ("artist", "A", nullptr);
    EXPECT_LT (byName.compareElements (a, b), 0);
    EXPECT_GT (byName.compareElements (a, c), 0);
}

TEST_F (Library, ListsThePacksTheServiceOffersAndMarksBoughtClips)
{
    StandInService service;
    service.addPack ({ 3, "Pads", "Tarnwick Synth" });
    service.addPreset ({ 11, "Glass", "Tarnwick Synth", 3, "Pads" });
    service.addClip ({ 7, "Kick" });
    service.addAccount ({ 9, "ann@example.org", "secret", "Ann", 2.0 });
    // The user data is static and would carry over into later tests, so the last line of this test
    // puts back a tree without an id.
    API_Adaptor::setUserData (juce::ValueTree ("userData"));
    API_Adaptor::userData.setProperty ("id", 9, nullptr);

    LibraryManager library;
    // Nothing has asked for a pack by name or id here, so the list has to come from the library's
    // own exchange with the service.
    ASSERT_TRUE (waitUntil ([&] { return library.copyPacks ("Tarnwick Synth").getNumChildren() == 1; }));
    const auto pads = library.copyPacks ("Tarnwick Synth").getChild (0);
    EXPECT_EQ (pads["name"].toString(), "Pads");
    EXPECT_EQ (pads.getChildWithName ("presets").getChild (0)["name"].toString(), "Glass");

    // An unknown clip is asked for, entered from the reply, and then marked bought.
    EXPECT_FALSE (library.getSample (7).isValid());
    ASSERT_TRUE (waitUntil ([&] { return library.getSample (7).isValid(); }));
    library.getWebClient().purchaseClip (7);
    EXPECT_TRUE (waitUntil ([&] { return library.isSampleOwned (7); }));
    API_Adaptor::setUserData (juce::ValueTree ("userData"));
}

// Listeners read the replies from the client while they are being notified, so a reply has to stay
// there until the last of them has been called. If the library took replies out as it handled
// them, a panel called after it would find nothing.
TEST_F (Library, PackRepliesReachEveryListenerOfTheSharedClientBeforeTheyGo)
{
    StandInService service;
    service.addPack ({ 3, "Pads", "Tarnwick Synth" });
    service.addPack ({ 4, "Kits", "Tarnwick Synth", 0.0, true });
    service.addPreset ({ 11, "Glass", "Tarnwick Synth", 3, "Pads" });
    LibraryManager library;
    ASSERT_TRUE (settled (library));

    // A browser panel registers with the library's client after the library itself.
    struct Panel final : juce::ChangeListener
    {
        explicit Panel (API_Adaptor& c) : client (c) { client.addChangeListener (this); }
        // The panel is declared after the library and destroyed before it, so the client it refers
        // to still exists here.
        ~Panel() override { client.removeChangeListener (this); }

        void changeListenerCallback (juce::ChangeBroadcaster*) override
        {
            for (const auto& reply : client.copyResponses())
                seen.addIfNotAlreadyThere (reply.url.toString (false));
        }

        // Passing false leaves the parameters out of both addresses, so a reply is matched by its
        // endpoint alone, whatever id was asked for.
        bool saw (const char* path) const { return seen.contains (API_Adaptor::endpoint (path).toString (false)); }

        API_Adaptor& client;
        juce::StringArray seen;
    } panel (library.getWebClient());

    library.getWebClient().requestPack (3);
    library.getWebClient().requestClipPackInfo (4);
    EXPECT_TRUE (waitUntil ([&] { return panel.saw ("presets/get_pack/") && panel.saw ("clip/get_pack_info/"); }));
    EXPECT_TRUE (library.copyPacks ("Tarnwick Synth").getChildWithProperty ("id", 3).isValid())
        << "the library took the reply too";
}

// Pack names from a reply or a file: each level is one name inside its folder.
TEST_F (Library, LocalPresetNamesAreReadOnlyInsideThePresetFolders)
{
    LibraryManager library;
    // The path is joined as text because getChildFile takes a name starting with ~ as an absolute
    // path on systems other than Windows. Here ~ is just the name of a pack folder.
    const juce::File pads (userPresetsFolder().getFullPathName() + "/Tarnwick Synth/~");
    pads.createDirectory();
    pads.getChildFile ("Glass.fx").create();
    // This gives a name that climbs out of the preset folders something to find; without it, an
    // empty list below would prove little.
    userContentFolder().getChildFile ("Settings/secret.fx").create();

    EXPECT_EQ (library.getLocalPresetNames ("Tarnwick Synth", "~"), juce::StringArray ("Glass"));

    for (const auto* pack : { "../../Settings", "..", "/etc", "a/b" })
        EXPECT_TRUE (library.getLocalPresetNames ("Tarnwick Synth", pack).isEmpty()) << pack;

    // The first argument is held to the same rule as the pack name, so the climb cannot be moved
    // there.
    EXPECT_TRUE (library.getLocalPresetNames ("..", "Settings").isEmpty());
}

TEST_F (Library, InstallsOnlyTheArchivesItAskedForAndReportsWhatHappened)
{
    StandInService service;
    // The archives are built beside the user content folder and served from memory, so their
    // folder can be deleted before the library starts.
    const auto work = userContentFolder().getSiblingFile ("archives");
    work.createDirectory();
    juce::MemoryBlock good, hostile, damaged;
    makeArchive (work.getChildFile ("good.zip"), { { "Presets/Tarnwick Synth/Pads/Glass.fx", "glass" } }, work)
        .loadFileAsData (good);
    makeArchive (work.getChildFile ("hostile.zip"), { { "Presets/x.fx", "x" }, { "../x", "escaped" } }, work)
        .loadFileAsData (hostile);
    // Glass.fx has other text here than in good.zip, and Other.fx is new and left intact. An
    // install that stopped half-way would show as a changed Glass.fx or as an Other.fx that should
    // not exist.
    const auto damagedArchive =
        makeArchive (work.getChildFile ("damaged.zip"),
                     { { "Presets/Tarnwick Synth/Pads/Glass.fx", juce::String::repeatedString ("a newer glass ", 200) },
                       { "Presets/Tarnwick Synth/Pads/Other.fx", "other" } },
                     work, 9);
    damageFirstEntry (damagedArchive);
    damagedArchive.loadFileAsData (damaged);
    service.addFile ("/packs/good.zip", good);
    service.addFile ("/packs/hostile.zip", hostile);
    service.addFile ("/packs/damaged.zip", damaged);
    // The text is 14 characters long, so the terminating null is not part of the file.
    service.addFile ("/packs/text.zip", juce::MemoryBlock ("not an archive", 14));
    service.addFile ("/pictures/looks.zip", good);
    work.deleteRecursively();

    LibraryManager library;
    ASSERT_TRUE (settled (library));

    library.downloadUrl (juce::URL (service.addressOf ("packs/good.zip")));
    ASSERT_TRUE (waitUntil ([] { return shownMessages().contains ("New Presets Installed"); }));
    EXPECT_EQ (userPresetsFolder().getChildFile ("Tarnwick Synth/Pads/Glass.fx").loadFileAsString(), "glass");
    EXPECT_FALSE (userDownloadsFolder().getChildFile ("packs/good.zip").exists());
    // The next download waits for the same message text, so this one must be gone or that wait
    // would pass at once.
    closeMessages();

    // An entry that would leave the folder is skipped; the rest installs.
    library.downloadUrl (juce::URL (service.addressOf ("packs/hostile.zip")));
    ASSERT_TRUE (waitUntil ([] { return shownMessages().contains ("New Presets Installed"); }));
    EXPECT_EQ (userPresetsFolder().getChildFile ("x.fx").loadFileAsString(), "x");
    EXPECT_FALSE (userContentFolder().getSiblingFile ("x").exists());
    closeMessages();

    // Damage installs nothing: the installed preset stays byte for byte.
    for (const auto* refused : { "packs/damaged.zip", "packs/text.zip" })
    {
        library.downloadUrl (juce::URL (service.addressOf (refused)));
        EXPECT_TRUE (waitUntil ([] { return shownMessages().contains ("Install Failed"); })) << refused;
        EXPECT_FALSE (shownMessages().contains ("New Presets Installed")) << refused;
        // The fetched archive is removed after a refusal too, just as it is after a successful
        // install.
        EXPECT_FALSE (userDownloadsFolder().getChildFile (refused).exists()) << refused;
        closeMessages();
    }

    // The damage is in the first entry only, yet Other.fx must be missing as well: the archive is
    // installed as a whole or not at all.
    EXPECT_EQ (userPresetsFolder().getChildFile ("Tarnwick Synth/Pads/Glass.fx").loadFileAsString(), "glass");
    EXPECT_FALSE (userPresetsFolder().getChildFile ("Tarnwick Synth/Pads/Other.fx").exists());

    // An archive fetched for any other reason, a picture link say, stays a file.
    library.getWebClient().downloadMediaUrl (service.addressOf ("pictures/looks.zip"));
    ASSERT_TRUE (waitUntil ([] { return userDownloadsFolder().getChildFile ("pictures/looks.zip").existsAsFile(); }));
    // That nothing happens cannot be waited for. The sleep gives background threads time to act,
    // and the dispatch loop then delivers any message they have posted.
    juce::Thread::sleep (200);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_TRUE (shownMessages().isEmpty());

    // Plain http elsewhere than on this machine is not fetched at all.
    service.clearRequests();
    library.downloadUrl (juce::URL ("http://example.org/packs/good.zip"));
    // Checked straight after the call with no wait, since the address has to be turned down before
    // anything is queued.
    EXPECT_EQ (library.getWebClient().getNumQueuedRequests() + library.getWebClient().getNumDownloads(), 0);
}

TEST_F (Library, DownloadsAWholePackFromASlowServiceAtMostTenTransfersAtOnce)
{
    StandInService service;
    service.addPack ({ 3, "Pads", "Tarnwick Synth" });

    for (int i = 0; i < 25; ++i)
    {
        const auto name = "Preset " + juce::String (i);
        // Each preset's content holds its own name, so a reply saved under the wrong preset is
        // caught in the last loop.
        const auto content = "<Preset name=\"" + name + "\"/>";
        service.addPreset ({ 100 + i, name, "Tarnwick Synth", 3, "Pads",
                             juce::MemoryBlock (content.toRawUTF8(), content.getNumBytesAsUTF8()) });
    }

    LibraryManager library;
    ASSERT_TRUE (
        waitUntil ([&] { return library.copyPacks ("Tarnwick Synth").getChildWithProperty ("id", 3).isValid(); }));
    // The delay starts only once the pack is known, so the first list still arrives quickly. It
    // makes transfers last long enough to overlap; without overlap, the peak count would say
    // nothing about the limit of ten.
    service.setDelay (300ms);

    struct Ended final : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    } changes;
    library.addChangeListener (&changes);

    library.downloadPack ("Tarnwick Synth", 3);
    // The pack has to count as downloading as soon as the call returns, or the wait below could
    // end before the work has begun.
    EXPECT_TRUE (library.isDownloadingPack (3));
    ASSERT_TRUE (waitUntil ([&] { return ! library.isDownloadingPack (3); }, 120s));
    library.removeChangeListener (&changes);

    for (int i = 0; i < 25; ++i)
    {
        const auto name = "Preset " + juce::String (i);
        EXPECT_EQ (userPresetsFolder().getChildFile ("Tarnwick Synth/Pads/" + name + ".fx").loadFileAsString(),
                   "<Preset name=\"" + name + "\"/>")
            << i;
    }

    EXPECT_LE (service.getPeakConcurrentRequests(), 10);
    EXPECT_GT (changes.count, 0);
    // After the last transfer the progress must not stay at its full value of 1.
    EXPECT_LT (library.getPackDownloadProgress(), 1.0f);
}

} // namespace tarnwick
