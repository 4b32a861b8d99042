/*
 * Feeds damaged copies of valid data to the synth's readers of host states, preset files, settings
 * and library files, service replies and zip archives, and checks what must survive. Each test
 * first makes good data, then loops: a Mutations object damages that data, the synth or the
 * unpacker takes the result, and assertions look at the outcome. Damage starts from the same good
 * data in every case, so damage does not pile up from one case to the next. Every test also
 * compares peak memory at its start and end against one shared limit.
 */
#include "synth/SynthRig.h"

#include "core/hosting/EffectsHost.h"
#include "core/hosting/InternalPluginTypes.h"
#include "core/platform/ArchiveUnpacker.h"
#include "core/platform/Folders.h"
#include "core/platform/StoredTree.h"
#include "core/presets/PresetFiles.h"
#include "core/service/API_Adaptor.h"
#include "core/shared/MySharedData.h"
#include "support/Archives.h"
#include "support/MessageWindows.h"
#include "support/Mutations.h"
#include "support/StandInService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>

using namespace tarnwick;
using namespace std::chrono_literals;

namespace
{
/** However damaged the data, memory stays within this much of where it started. */
constexpr double mostMemoryGrowthMb = 768.0;

/** The cases a run tries: the first count of its seed's sequence, and the cases of that sequence that once
    found a fault, which every run tries again. The damage of a case depends on every case before it, so a
    run makes each one in turn and skips those it does not try. */
struct Cases
{
    // Indices 0 to count - 1 are tried; anything beyond that is tried only if it is in kept.
    int count;
    std::vector<int> kept;

    // One past the last index the loop must reach. With a count of 40 and 1237 kept, this gives
    // 1238, so the loop still arrives at case 1237. The empty check is needed because max_element
    // of an empty vector has nothing to dereference.
    int end() const { return juce::jmax (count, kept.empty() ? 0 : *std::max_element (kept.begin(), kept.end()) + 1); }
    // With a count of 40 and 1237 kept, cases 0 to 39 are tried, 40 to 1236 are only generated,
    // and 1237 is tried again.
    bool tries (int index) const { return index < count || std::find (kept.begin(), kept.end(), index) != kept.end(); }
};

// Runs the message loop briefly before looking, so that work which has only been posted gets a
// chance to start and show in the flags. All three flags must be clear in the same look, and
// callers assert on the result, so a processor that stays busy for 30 s fails its case.
bool settles (InternalPlugin& processor)
{
    ProcessorRig::runMessageLoop (10ms);
    return waitUntil (
        [&]
        { return ! processor.isBusy() && ! processor.isApplyingReceivedState() && ! processor.isPresetScanRunning(); },
        30s);
}

/** A sound with effects in two slots and three modulators driving parameters, as a user would save it. */
void buildRichSound (TarnwickSynthAP& synth)
{
    auto* host = synth.getEffectsHost();
    // Google Test's fatal assertions need a function that returns void, and they leave only this
    // helper, not the test that called it.
    ASSERT_NE (host, nullptr);

    // The casts to int give both pairs the same type, which the list needs to deduce its element
    // type. Slot 1 stays empty between the two effects, so the saved state has a gap as well.
    for (auto [slot, type] :
         { std::pair { 0, (int) InternalPluginType::delay }, { 2, (int) InternalPluginType::chorus } })
        host->getSlot (slot)->setPluginDescription (makeInternalPluginDescription (*findInternalPluginType (type)),
                                                    true);

    // The effects need not be in their slots when setPluginDescription returns, so both are
    // awaited before anything is built on them.
    ASSERT_TRUE (waitUntil ([&] { return host->getEffect (0) != nullptr && host->getEffect (2) != nullptr; }));

    for (int kind : { AutoMod::waveGeneratorType, AutoMod::envelopeType, AutoMod::sequencerType })
        synth.addModulator (kind);

    // Modulator m drives the parameter m places after filterFreqParam: modulator 0 the cutoff
    // itself, modulators 1 and 2 the two parameters that follow it. This relies on those
    // parameters having consecutive indices.
    for (int m = 0; m < synth.getNumModulators(); ++m)
        synth.getParam (TarnwickSynthAP::filterFreqParam + m)->getValueObject()->setModScalar (m, 0.5f);

    // Lets messages posted by the steps above run before the caller takes the state or saves a
    // preset.
    ProcessorRig::runMessageLoop (100ms);
}

/** Every sample of a block that follows is a finite number. */
bool playsFinite (ProcessorRig& rig)
{
    rig.noteOn (60);
    const auto heard = rig.render (50ms);

    // Both NaN and the infinities fail this check, while silence passes: a damaged sound may be
    // mute, but it may not send broken numbers to the output.
    for (int c = 0; c < heard.getNumChannels(); ++c)
        for (int i = 0; i < heard.buffer.getNumSamples(); ++i)
            if (! std::isfinite (heard.buffer.getSample (c, i)))
                return false;

    rig.noteOff (60);
    return true;
}

// A missing file gives an empty block, since the result of the load is not checked.
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

// Creates the parent folder first, because a case may have removed it. JUCE deletes the file when
// it is given no bytes, so damage that leaves nothing behind is tested as a missing file.
void writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithData (bytes.getData(), bytes.getSize());
}

/** Every file below a folder, with its size, to tell whether anything changed there. */
juce::StringArray listing (const juce::File& folder)
{
    // Each entry is a relative path, a space and the size, so a file that appears, vanishes or
    // changes its length makes two listings differ.
    juce::StringArray names;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getRelativePathFrom (folder) + " " + juce::String (entry.getFileSize()));

    // The order in which a directory is read is not fixed, and the arrays are compared element by
    // element, so they must be sorted.
    names.sort (false);
    return names;
}

/** The entries of a listing that are not below the named sub-folder. */
juce::StringArray outsideOf (const juce::String& subFolder, const juce::StringArray& names)
{
    // Cutting at the first slash and then at the first space leaves the top-level name.
    // "Pack/Presets/Lead.fx 14" becomes "Pack" and is dropped, as is the folder's own entry, which
    // has a size but no slash; "Beside/kept.txt 4" becomes "Beside" and is kept.
    juce::StringArray kept;

    for (const auto& name : names)
        if (name.upToFirstOccurrenceOf ("/", false, false).upToFirstOccurrenceOf (" ", false, false) != subFolder)
            kept.add (name);

    return kept;
}
} // namespace

//==============================================================================
TEST (Mutation, DamagedHostStatesLeaveThePluginPlayingAndTakingAGoodStateAfterwards)
{
    // Taken before the rig exists, so the synth's own memory counts towards the growth too.
    const auto memoryAtStart = peakMemoryMegabytes();
    SynthRig rig { 48000.0, 512 };
    buildRichSound (rig.synth);
    const auto good = [&]
    {
        juce::MemoryBlock blob;
        rig.synth.getStateInformation (blob);
        return blob;
    }();
    const auto goodCutoff = rig.synth.getParam (TarnwickSynthAP::filterFreqParam)->getValue();

    // Kept: 1237 shifted the hexadecimal text of the delay's state by a digit, which gave it a count of
    // almost a billion properties; reading them took 44 s.
    Mutations mutations (11);
    const Cases cases { Mutations::numberOfCases (40), { 1237 } };

    for (int i = 0; i < cases.end(); ++i)
    {
        const auto damaged = mutations.damage (good);

        if (! cases.tries (i))
            continue;

        // A failure prints this index. Adding it to the kept list makes every later run try the
        // case again.
        SCOPED_TRACE ("case " + juce::String (i));
        rig.synth.setStateInformation (damaged.getData(), (int) damaged.getSize());
        ASSERT_TRUE (settles (rig.synth));
        ASSERT_TRUE (playsFinite (rig.rig));
    }

    // Moves the cutoff away first, so that the comparison below tests the restored state and not a
    // value that was still there.
    rig.synth.getParam (TarnwickSynthAP::filterFreqParam)->setValueNotifyingHost (0.0f);
    rig.synth.setStateInformation (good.getData(), (int) good.getSize());
    ASSERT_TRUE (settles (rig.synth));
    EXPECT_NEAR (rig.synth.getParam (TarnwickSynthAP::filterFreqParam)->getValue(), goodCutoff, 1e-4f);
    EXPECT_LT (peakMemoryMegabytes() - memoryAtStart, mostMemoryGrowthMb);
}

TEST (Mutation, DamagedPresetFilesAreRefusedOrSetAsideAndTheGoodOnesStay)
{
    const auto memoryAtStart = peakMemoryMegabytes();
    SynthRig rig;
    buildRichSound (rig.synth);
    // The preset is saved under the name in the meta tree, which is how it is found again below.
    rig.synth.getMetaTree().setProperty ("name", "Keeper", nullptr);
    ASSERT_TRUE (rig.synth.saveUserPreset());

    const auto keeper = findPresetFile (rig.synth.getName(), "Keeper");
    ASSERT_TRUE (keeper.existsAsFile());
    const auto keeperText = keeper.loadFileAsString();
    // Lies beside the good preset, so that loading by name and scanning both come across it.
    const auto damagedFile = keeper.getSiblingFile ("Mangled.fx");
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto presetsRelative = userPresetsFolder().getRelativePathFrom (home);
    const auto outsidePresets = [&]
    {
        juce::StringArray kept;

        for (const auto& name : listing (home))
            if (! name.startsWith (presetsRelative)
                && ! name.startsWith (userSettingsFolder().getRelativePathFrom (home)))
                kept.add (name);

        return kept;
    };
    // Taken once the synth has started and saved a preset, so files made by that do not count as
    // changes.
    const auto before = outsidePresets();

    Mutations mutations (12);
    const int cases = Mutations::numberOfCases (60);

    for (int i = 0; i < cases; ++i)
    {
        SCOPED_TRACE ("case " + juce::String (i));
        // Removes a backup that an earlier case may have left, so each case starts without one.
        damagedFile.getSiblingFile ("Mangled.fx.bak").deleteFile();
        // The name is replaced before the damage, so the text agrees with its file name and does
        // not pose as a second Keeper.
        damagedFile.replaceWithText (mutations.damageText (keeperText.replace ("Keeper", "Mangled")));

        // The result is not checked, because both refusing and loading the damaged preset are
        // acceptable; what counts is that the synth comes to rest.
        rig.synth.loadPreset ("Mangled", true);
        ASSERT_TRUE (settles (rig.synth));

        // Cases 0, 10, 20 and so on also scan the presets while the damaged file is among them.
        if (i % 10 == 0)
        {
            rig.synth.startPresetScan();
            ASSERT_TRUE (settles (rig.synth));
        }

        // Closes message windows that the case may have opened, so they do not pile up over the
        // run.
        closeMessages();
    }

    ASSERT_TRUE (playsFinite (rig.rig));
    // The good preset must be unchanged as text and must still load, which are separate checks.
    EXPECT_EQ (keeper.loadFileAsString(), keeperText);
    EXPECT_TRUE (rig.synth.loadPreset ("Keeper", true));
    EXPECT_TRUE (settles (rig.synth));
    EXPECT_EQ (outsidePresets(), before) << "only the presets and the settings may change";
    EXPECT_LT (peakMemoryMegabytes() - memoryAtStart, mostMemoryGrowthMb);
}

TEST (Mutation, DamagedSettingsUserAndLibraryFilesNeitherCrashNorCostTheUndamagedOnes)
{
    const auto memoryAtStart = peakMemoryMegabytes();
    const auto pluginName = juce::String ("Tarnwick Synth");

    // Real files, written by a synth and its shared data as they end.
    {
        SynthRig rig;
        rig.synth.setFavourite (0, "Keeper");
        rig.synth.saveSettings();
        getSharedData()->userData.setProperty ("marker", "kept", nullptr);
        getSharedData()->saveUserData();
    }

    struct StoredFile
    {
        juce::File file;
        juce::MemoryBlock good;
    };

    std::vector<StoredFile> files;

    for (const auto& file :
         { userSettingsFolder().getChildFile (pluginName + ".settings"), userSettingsFolder().getChildFile ("user"),
           userLibraryFolder().getChildFile ("Settings"), userLibraryFolder().getChildFile ("Presets"),
           userContentFolder().getChildFile ("plugins.xml") })
        if (file.existsAsFile())
            files.push_back ({ file, bytesOf (file) });

    // Files that do not exist were passed over above, so this keeps the test from passing with
    // hardly anything to damage.
    ASSERT_GE (files.size(), 4u);

    std::vector<juce::MemoryBlock> others;

    for (const auto& f : files)
        others.push_back (f.good);

    Mutations mutations (13);
    const int cases = Mutations::numberOfCases (30);

    for (int i = 0; i < cases; ++i)
    {
        SCOPED_TRACE ("case " + juce::String (i));
        // Cases take the files in turn: with five files, case 7 damages files[2]. It is a
        // reference into the vector, so the address comparisons below pick out exactly this file,
        // and the vector must not grow from here on.
        const auto& damaged = files[(size_t) i % files.size()];

        // All files are written afresh, since the synth of the case before may have rewritten any
        // of them. Only the chosen one reaches the damage call, so each case makes one mutation.
        for (const auto& f : files)
            writeBytes (f.file, &f == &damaged ? mutations.damage (f.good, others) : f.good);

        for (const auto& f : files)
            f.file.getSiblingFile (f.file.getFileName() + ".bak").deleteFile();

        {
            // A new synth for each case reads the files as it starts. Its scope closes before the
            // checks below, so they also cover whatever it writes as it ends.
            SynthRig rig;
            ASSERT_TRUE (settles (rig.synth));
            ASSERT_TRUE (playsFinite (rig.rig));
        }

        // Whatever became of the damaged file, the undamaged ones still read as they were written.
        for (const auto& f : files)
        {
            // The .xml file is left out because readStoredTree is the reader for the other files.
            if (&f != &damaged && f.file.getFileExtension() != ".xml")
            {
                EXPECT_TRUE (readStoredTree (f.file).isValid()) << f.file.getFullPathName();
            }
        }
    }

    EXPECT_LT (peakMemoryMegabytes() - memoryAtStart, mostMemoryGrowthMb);
}

TEST (Mutation, DamagedServiceRepliesChangeNothingTheyShouldNotAndCrashNothing)
{
    const auto memoryAtStart = peakMemoryMegabytes();
    // Declared before the rig, so it is destroyed after it and is there for as long as the synth's
    // client.
    StandInService service;
    service.addAccount ({ 5, "player@example.com", "secret", "Player", 10.0 });
    service.addPreset ({ 7, "Lead", "Tarnwick Synth", 3, "Starter", {}, 40 });
    service.addPack ({ 3, "Starter", "Tarnwick Synth" });

    SynthRig rig;
    auto& client = rig.synth.getWebClient();

    // Real replies of the service, and replies of the kinds the processor handles.
    struct Reply
    {
        juce::String endpoint, body;
    };

    std::vector<Reply> replies {
        { "presets/get_preset/", client.getPreset (7, true).text },
        { "registration/get_user_info/",
          R"({ "id": 5, "email": "player@example.com", "name": "Player", "balance": 10.0, "owned": [1, 2] })" },
        { "presets/get_pack/", R"({ "id": 3, "name": "Starter", "presets": [ { "id": 7, "name": "Lead" } ] })" },
        { "clip/get_audio_info/", R"({ "id": 40, "name": "Lead Clip", "download_link": "http://127.0.0.1/a.wav" })" },
        { "presets/purchase/", R"({ "balance": 4.5, "preset_id": 7 })" },
        { "clip/purchase/", R"({ "balance": 2.25, "clip_id": 40 })" },
        { "presets/update/", R"({ "message": "saved", "id": 7 })" },
    };

    // Makes sure the first body really holds the preset; otherwise the loop would be damaging an
    // error text.
    ASSERT_TRUE (replies[0].body.contains ("Lead")) << replies[0].body;

    Mutations mutations (14);
    const int cases = Mutations::numberOfCases (150);

    for (int i = 0; i < cases; ++i)
    {
        SCOPED_TRACE ("case " + juce::String (i));
        // Cases take the replies in turn: case 9 damages replies[2], the pack.
        const auto& reply = replies[(size_t) i % replies.size()];
        const auto damaged = mutations.damageText (reply.body);

        if (i % 5 == 0)
        {
            // Through the wire: the client reads the damaged body itself.
            service.answerOnceWith ("/" + reply.endpoint, damaged);
            const auto answer = client.getPreset (7, true);
            // The fetched answer is handed over by hand, so both branches end in storeResponse and
            // handleApiResponses finds a reply either way.
            client.storeResponse (API_Adaptor::endpoint ("presets/get_preset/"), answer.text);
        }
        else
        {
            client.storeResponse (API_Adaptor::endpoint (reply.endpoint), damaged);
        }

        rig.synth.handleApiResponses();
        ProcessorRig::runMessageLoop (1ms);
        closeMessages();
    }

    ASSERT_TRUE (settles (rig.synth));
    ASSERT_TRUE (playsFinite (rig.rig));
    EXPECT_LT (peakMemoryMegabytes() - memoryAtStart, mostMemoryGrowthMb);
}

TEST (Mutation, DamagedArchivesWriteNothingOutsideTheirFolder)
{
    const auto memoryAtStart = peakMemoryMegabytes();
    const auto work = userContentFolder().getChildFile ("ArchiveWork");
    const auto area = userContentFolder().getChildFile ("Unpacking");
    const auto target = area.getChildFile ("Pack");
    // Stands beside the target folder. An entry that climbs one level out of Pack lands in the
    // same area, where the listing shows it; the archives themselves are kept in a separate
    // folder, so they do not disturb that listing.
    const auto sentinel = area.getChildFile ("Beside/kept.txt");
    ASSERT_TRUE (work.createDirectory());

    const auto good = bytesOf (makeArchive (work.getChildFile ("good.zip"),
                                            { { "Presets/Lead.fx", "<Preset name=\"Lead\"/>" },
                                              { "Media/a.txt", juce::String::repeatedString ("media ", 500) },
                                              { "Samples/Kit/kick.wav", "RIFF....WAVE" } },
                                            work));
    // Taken literally, the first entry would land at Unpacking/escaped.txt, just outside the
    // target.
    const auto hostile = bytesOf (makeArchive (work.getChildFile ("hostile.zip"),
                                               { { "../escaped.txt", "out" }, { "link", "-> /etc/passwd" } }, work));
    // Deflated, with names that JUCE alone would take for home folders: damage hits the deflate streams.
    const auto packedText = juce::String::repeatedString ("<Preset name=\"Lead\" state=\"00 1a ff\"/> ", 300);
    const auto deflated = bytesOf (makeArchive (work.getChildFile ("deflated.zip"),
                                                { { "Presets/Lead.fx", packedText },
                                                  { "~/home.txt", juce::String::repeatedString ("home ", 300) },
                                                  { "~root/x.fx", "root" },
                                                  { "~x.fx", "tilde" } },
                                                work, 9));
    // Where such names would land if JUCE expanded them: the home folder, root's, the working folder.
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // Looks only at files directly in the home folder, where an expanded "~/home.txt" would land.
    const auto homeFiles = [&home]
    {
        juce::StringArray names;

        for (const auto& f : home.findChildFiles (juce::File::findFiles, false, "*"))
            names.add (f.getFileName() + " " + juce::String (f.getSize()));

        names.sort (false);
        return names.joinIntoString ("\n");
    };
    const auto homeBefore = homeFiles();
    const auto strays = { juce::File ("/root/x.fx"),
                          juce::File (juce::File::getCurrentWorkingDirectory().getFullPathName() + "/~x.fx"),
                          juce::File (juce::File::getCurrentWorkingDirectory().getFullPathName() + "/x.fx") };

    for (const auto& stray : strays)
        if (stray.isAChildOf (juce::File::getCurrentWorkingDirectory()))
            stray.deleteFile(); // what an earlier, failed run left
    // Has the same path as an entry of the good and the deflated archive, so unpacking meets a
    // file that is already there.
    const auto kept = target.getChildFile ("Presets/Lead.fx");

    // Kept: 2513 turned an entry's name into bytes that are not UTF-8, and checking where it lands
    // recursed until the stack ran out.
    Mutations mutations (15);
    const Cases cases { Mutations::numberOfCases (100), { 2513 } };

    for (int i = 0; i < cases.end(); ++i)
    {
        // Half of the cases damage the good archive and a quarter each the hostile and the
        // deflated one. Kept case 2513 leaves a remainder of 1, so it is always a deflated one.
        const auto& source = i % 4 == 0 ? hostile : i % 4 == 1 ? deflated : good;
        const auto damaged = mutations.damage (source, { good, hostile, deflated });

        if (! cases.tries (i))
            continue;

        SCOPED_TRACE ("case " + juce::String (i));
        // The target and its neighbour are set up again for each case, so nothing unpacked earlier
        // can hide or cause a difference.
        target.deleteRecursively();
        sentinel.getParentDirectory().createDirectory();
        sentinel.replaceWithText ("kept");
        writeBytes (kept, juce::MemoryBlock ("the user's own", 14));
        kept.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::days (1));
        const auto before = listing (area);

        const auto archive = work.getChildFile ("damaged.zip");
        writeBytes (archive, damaged);
        // Both ways of unpacking run one after the other into the same folder. Their results are
        // not checked, since refusing is fine; only what is on the disk counts.
        unpackArchive (archive, target);
        installContentArchive (archive, target);

        // Only the folder changed, the home folder not at all, and a file there is the old one or the whole
        // new one, never a part.
        ASSERT_EQ (outsideOf ("Pack", listing (area)), outsideOf ("Pack", before));
        ASSERT_EQ (sentinel.loadFileAsString(), "kept");
        ASSERT_EQ (homeFiles(), homeBefore);

        for (const auto& stray : strays)
            ASSERT_FALSE (stray.exists()) << stray.getFullPathName();

        const auto now = kept.loadFileAsString();
        // A removed file passes as well. The packed text runs to more than 11,000 characters, so a
        // failure prints only the first 80.
        ASSERT_TRUE (now == "the user's own" || now == packedText || now == "<Preset name=\"Lead\"/>"
                     || ! kept.existsAsFile())
            << now.substring (0, 80);
    }

    EXPECT_LT (peakMemoryMegabytes() - memoryAtStart, mostMemoryGrowthMb);
}
