/*
 * Checks the repair of preset settings and the packing of presets into installer archives. The
 * repair tests put a processor into a bad state, call fixupPresetSettings on a scanner built over
 * it, and read the same processor back; a true result means that something was changed. The
 * packing tests write files to the user folders, unpack the finished archives elsewhere and
 * compare both trees by path and bytes. Work begun with startContentRescan goes on after the call
 * returns, so those tests wait for its traces on disk before they check anything.
 */
#include "PresetFixture.h"

#include "core/hosting/HostingFixtures.h"
#include "core/hosting/InternalPluginTypes.h"
#include "core/platform/ArchiveUnpacker.h"
#include "core/presets/Preset_Scanner.h"
#include "core/shared/MySharedData.h"
#include "support/ApplyState.h"
#include "support/StandInService.h"
#include "synth/AddSynthVoice.h"
#include "synth/TarnwickSynthAP.h"

using namespace tarnwick;
using namespace tarnwick::test;

namespace
{
using ContentRescanner = PresetTest;

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    // The result of the load is dropped: a file that cannot be read gives an empty block, which
    // then differs from any expected content that is not empty.
    file.loadFileAsData (block);
    return block;
}

/** Files below a folder by their relative paths, with their bytes. */
std::map<juce::String, juce::MemoryBlock> contentsBelow (const juce::File& folder)
{
    std::map<juce::String, juce::MemoryBlock> contents;

    // Only files are listed, so an empty folder makes no difference to a comparison. The map sorts
    // by path, which makes the order of the directory walk irrelevant.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
        contents[entry.getFile().getRelativePathFrom (folder)] = bytesOf (entry.getFile());

    return contents;
}
} // namespace

TEST_F (ContentRescanner, RaisesQuietOscillatorsUntilTheirSumReachesTwo)
{
    PresetTestProcessor processor;
    processor.filterFreq.setRange (20.0f, 20000.0f);
    InternalPlugin::Preset_Scanner scanner (processor);

    processor.v1.setNormalisedValue (0.2f, false, 0.0);
    processor.v2.setNormalisedValue (0.3f, false, 0.0);
    processor.v3.setNormalisedValue (0.4f, false, 0.0);
    EXPECT_TRUE (scanner.fixupPresetSettings());

    // Three steps of 1.4: the sum goes 1.26, 1.764, then about 2.47.
    EXPECT_NEAR (processor.v1.getValue(), 0.549f, 0.001f);
    EXPECT_NEAR (processor.v2.getValue(), 0.823f, 0.001f);
    // 0.4 times 1.4 three times over would be 1.098, so the value is held at 1. The real sum is
    // then about 2.37, still above two.
    EXPECT_NEAR (processor.v3.getValue(), 1.0f, 0.001f) << "full scale";

    EXPECT_FALSE (scanner.fixupPresetSettings()) << "loud enough now";

    for (auto* volume : { &processor.v1, &processor.v2, &processor.v3 })
        volume->setNormalisedValue (0.0f, false, 0.0);

    // Zero times 1.4 stays zero, so a loop that waited only for the sum to reach two would never
    // end here.
    EXPECT_FALSE (scanner.fixupPresetSettings()) << "silent oscillators stay silent, and the repair ends";
    EXPECT_FLOAT_EQ (processor.v1.getValue(), 0.0f);
}

TEST_F (ContentRescanner, WidensAFilterFrequencyLeftAtZeroToOne)
{
    PresetTestProcessor processor;
    InternalPlugin::Preset_Scanner scanner (processor);
    processor.v1.setNormalisedValue (1.0f, false, 0.0); // keeps the volume rule out of it

    processor.filterFreq.setCurrentRange (0.0f, 1.0f);
    EXPECT_TRUE (scanner.fixupPresetSettings());
    EXPECT_FLOAT_EQ (processor.filterFreq.getCurrentRange().start, 20.0f);
    EXPECT_FLOAT_EQ (processor.filterFreq.getCurrentRange().end, 20000.0f);
    // A second pass finds nothing to change, so a repaired preset is not reported as changed
    // again.
    EXPECT_FALSE (scanner.fixupPresetSettings());
}

TEST_F (ContentRescanner, PacksEachInstallerFolderSoThatUnpackingReproducesIt)
{
    PresetTestProcessor processor;
    InternalPlugin::Preset_Scanner scanner (processor);
    const auto product = scanner.getInstallerFolder().getChildFile ("Preset_Tester");
    const auto pack = product.getChildFile ("Bright");

    // The folder's name ends in a character outside ASCII, so paths below it are built from
    // getInstallerFolder and not spelled out.
    ASSERT_TRUE (scanner.getInstallerFolder().getFileName().endsWithChar (0x2069));

    // Each file's text holds its own path, so two files swapped in the archive would show up in
    // the comparison.
    for (const auto* path : { "Presets/Preset Tester/Bright/Pad.fx", "Downloads/API/Media/1/pad.wav" })
    {
        pack.getChildFile (path).getParentDirectory().createDirectory();
        pack.getChildFile (path).replaceWithText (juce::String ("content of ") + path);
    }

    scanner.zipPackInstallers();

    // The archive lands beside the folder it was made from: Preset_Tester/Bright becomes
    // Preset_Tester/Bright.zip.
    const auto archive = product.getChildFile ("Bright.zip");
    ASSERT_TRUE (archive.existsAsFile());

    const auto installed = userContentFolder().getChildFile ("installed");
    EXPECT_EQ (unpackArchive (archive, installed), 2);
    // The paths match only if the archive's entries start below the pack folder, at "Presets" and
    // "Downloads", with no leading "Bright".
    EXPECT_EQ (contentsBelow (installed), contentsBelow (pack));
}

TEST_F (ContentRescanner, ExportedPacksReproduceTheirPresetsAndMediaWhenInstalled)
{
    PresetTestProcessor processor ("Exporter");
    const auto folder = getUserPresetFolder (processor.getName());
    const auto media = userDownloadsFolder().getChildFile ("API/Media/1");
    std::map<juce::String, juce::MemoryBlock> expected;

    // The pack "~" is a folder like any other: its installer must not land in the home folder.
    for (const auto* path : { "Bright/Pad.fx", "Dark/Bass.fx", "User/Mine.fx", "~/Glass.fx" })
    {
        // The path is joined as text because getChildFile takes a name that starts with "~" for an
        // absolute path and would lead to the home folder.
        const juce::File file (folder.getFullPathName() + "/" + path);
        const auto stem = file.getFileNameWithoutExtension().toLowerCase();
        auto tree = makePresetTree (processor, file.getFileNameWithoutExtension());
        // The mask keeps the id between 0 and 65535, so a negative hash does not give a negative
        // id.
        tree.getChildWithName ("asset").setProperty ("id", (int) stem.hashCode() & 0xffff, nullptr);
        // The link's path repeats the place of the audio below the downloads folder, API/Media/1,
        // and the expected entry has the same tail.
        tree.getChildWithName ("asset").setProperty ("download_link",
                                                     "https://media.example/API/Media/1/" + stem + ".wav", nullptr);
        writePresetFile (file, tree);
        // create also makes the missing parent folders, which the write after it needs.
        media.getChildFile (stem + ".wav").create();
        media.getChildFile (stem + ".wav").replaceWithText ("audio of " + stem);

        // The User folder holds the user's own presets, which are not exported. Mine.fx and its
        // audio therefore stay out of the expected files.
        if (! file.getParentDirectory().getFileName().equalsIgnoreCase ("User"))
        {
            expected["Presets/Exporter/" + juce::String (path)] = bytesOf (file);
            expected["Downloads/API/Media/1/" + stem + ".wav"] = bytesOf (media.getChildFile (stem + ".wav"));
        }
    }

    processor.startPresetScan();
    ASSERT_TRUE (waitUntilSettled (processor));

    processor.startContentRescan (InternalPlugin::Preset_Scanner::exportAllPacksJob);
    // This second scanner only tells where the installer folder is; the export runs in the job
    // started above.
    InternalPlugin::Preset_Scanner probe (processor);
    const auto product = probe.getInstallerFolder().getChildFile ("Exporter");
    const juce::File tildeArchive (product.getFullPathName() + "/~.zip");
    ASSERT_TRUE (waitFor (
        [&] { return product.getChildFile ("Dark.zip").existsAsFile() && tildeArchive.existsAsFile(); }, 30000));
    // The job may still be at work when both archives exist. The extra time lets an unwanted
    // User.zip appear before its absence is checked.
    runMessageLoop (200);

    EXPECT_FALSE (product.getChildFile ("User.zip").exists());

    const auto installed = juce::File::createTempFile ("installed");
    for (const auto& pack : { product.getChildFile ("Bright.zip"), product.getChildFile ("Dark.zip"), tildeArchive })
        EXPECT_GT (unpackArchive (pack, installed), 0) << pack.getFileName();

    // All three archives went into one folder, so this compares their union. A surplus file fails
    // it as well as a missing one.
    EXPECT_EQ (contentsBelow (installed), expected);
    installed.deleteRecursively();

    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    EXPECT_FALSE (home.getChildFile ("Presets").exists());
    EXPECT_FALSE (home.getChildFile ("Downloads").exists());
}

TEST_F (ContentRescanner, TamesAResonantLowPassOfTheSynth)
{
    TarnwickSynthAP synth;
    synth.setFilterType (1, 4);
    MidiParam* resonance = nullptr;

    for (auto* param : synth.getParams())
        if (param != nullptr && param->getName (100) == "Filter Res")
            resonance = param;

    ASSERT_NE (resonance, nullptr);
    resonance->setNormalisedValue (0.8f, false, 0.0);

    InternalPlugin::Preset_Scanner scanner (synth);
    EXPECT_TRUE (scanner.fixupPresetSettings());
    EXPECT_NEAR (resonance->getValue(), 0.4f, 1e-6f);
    EXPECT_EQ (synth.getFilterType(), 1);

    // Each voice has a filter of its own, so the repair has to reach them all and not just the
    // first.
    for (int v = 0; v < synth.getNumVoices(); ++v)
        EXPECT_EQ (synth.getVoice (v)->filter.getOrder(), 2) << v;
}

TEST_F (ContentRescanner, TamesAResonantLowPassThatAStateBrought)
{
    // The type comes with the state only, as from a preset file: the repair reads what the voices play.
    juce::ValueTree state;

    {
        TarnwickSynthAP saved;
        saved.setFilterType (1, 4);
        saved.getParam (TarnwickSynthAP::filterResParam)->setNormalisedValue (0.8f, false, 0.0);
        state = saved.createStateTree (false);
    }

    TarnwickSynthAP synth;
    // Starts from another type, so that type 1 on the voices can only have come from the state.
    synth.setFilterType (3, 1);
    applyState (synth, state);
    ASSERT_EQ (synth.getVoice (0)->filter.getFilterType(), 1);

    InternalPlugin::Preset_Scanner scanner (synth);
    EXPECT_TRUE (scanner.fixupPresetSettings());
    EXPECT_NEAR (synth.getParam (TarnwickSynthAP::filterResParam)->getValue(), 0.4f, 1e-6f);
    EXPECT_EQ (synth.getVoice (0)->filter.getOrder(), 2);
}

TEST_F (ContentRescanner, RepairsOnlyTheListedPresetsThatLoad)
{
    StandInService service;
    PresetTestProcessor processor ("Lister");
    processor.filterFreq.setRange (20.0f, 20000.0f);

    // Three times 0.3 is 0.9, below the two that the repair asks for. Both presets are saved this
    // quiet, so either would change if the job repaired it.
    for (auto* volume : { &processor.v1, &processor.v2, &processor.v3 })
        volume->setNormalisedValue (0.3f, false, 0.0);

    for (const auto* name : { "Quiet", "Current" })
    {
        processor.getMetaTree().setProperty ("name", name, nullptr);
        ASSERT_TRUE (processor.saveUserPreset());
    }

    ASSERT_TRUE (processor.loadPreset ("Current", true));
    ASSERT_TRUE (waitUntilSettled (processor));
    const auto current = findPresetFile (processor.getName(), "Current");
    const auto quiet = findPresetFile (processor.getName(), "Quiet");
    const auto untouched = current.loadFileAsString();

    const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    desktop.createDirectory();
    // The unknown name comes first, while "Current" is still loaded: a job that went on after the
    // failed load would repair and save the wrong preset. The quotes and stray spaces check that
    // names are trimmed.
    desktop.getChildFile ("broken_to_scan.txt").replaceWithText (R"( "Not Anywhere" ,  Quiet )");

    const auto before = quiet.getLastModificationTime();
    processor.startContentRescan (InternalPlugin::Preset_Scanner::refreshAllJob);
    ASSERT_TRUE (waitFor ([&] { return quiet.getLastModificationTime() != before; }, 30000));
    runMessageLoop (500);

    EXPECT_EQ (current.loadFileAsString(), untouched) << "a preset that did not load leaves the current one alone";
    EXPECT_EQ (processor.getPresetName(), "Quiet");
    // Three steps of 1.4 take 0.3 to about 0.82.
    EXPECT_GT (processor.v1.getValue(), 0.6f) << "the listed preset was repaired";
    // One upload for two listed names: the one that did not load sends nothing.
    EXPECT_EQ (service.countRequests ("/presets/upload_preset/"), 1);
}

TEST_F (ContentRescanner, TamesALoudReverbAndACoarseBitCrusherInTheRack)
{
    TarnwickSynthAP synth;
    auto* host = synth.getEffectsHost();
    ASSERT_NE (host, nullptr);

    const auto load = [host] (int slot, int type) {
        host->getSlot (slot)->setPluginDescription (makeInternalPluginDescription (*findInternalPluginType (type)),
                                                    true);
    };
    load (0, InternalPluginType::reverb);
    load (1, InternalPluginType::bitCrusher);
    // The plug-ins are not there as soon as their descriptions are set, and the effects fetched
    // below need both.
    ASSERT_TRUE (tarnwick::testing::waitUntil (
        [host] { return host->getPluginInstance (0) != nullptr && host->getPluginInstance (1) != nullptr; }));

    auto* reverb = host->getEffect (0);
    auto* crusher = host->getEffect (1);
    // Each value lies outside what the repair leaves alone. The first four are moved to 0.4, 5000,
    // 1 and 8, the crusher's 4 thus being raised, and its parameter 0 goes from full to zero.
    reverb->getParam (0)->setNormalisedValue (0.8f, true, 0.0);
    reverb->getParam (8)->setPlainValue (6000.0f);
    reverb->getParam (9)->setPlainValue (8.0f);
    crusher->getParam (3)->setPlainValue (4.0f);
    crusher->getParam (0)->setNormalisedValue (1.0f, true, 0.0);

    InternalPlugin::Preset_Scanner scanner (synth);
    EXPECT_TRUE (scanner.fixupPresetSettings());
    EXPECT_NEAR (reverb->getParam (0)->getValue(), 0.4f, 1e-6f);
    EXPECT_NEAR (reverb->getParam (8)->getPlainValue(), 5000.0f, 1.0f);
    EXPECT_NEAR (reverb->getParam (9)->getPlainValue(), 1.0f, 1e-3f);
    EXPECT_NEAR (crusher->getParam (3)->getPlainValue(), 8.0f, 1e-3f);
    EXPECT_NEAR (crusher->getParam (0)->getValue(), 0.0f, 1e-6f);
}
