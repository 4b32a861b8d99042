#include "PresetFixture.h"

#include "support/ProcessorRig.h"
#include "support/StandInService.h"

using namespace tarnwick;
using namespace tarnwick::test;

namespace
{
using PresetDownloads = PresetTest;

/** A preset document as the service serves it, holding the processor's state with "Level" at that value. */
juce::MemoryBlock servedPreset (PresetTestProcessor& processor, const juce::String& name, float level)
{
    // The level changes only while the state is captured and then goes back. In the first test the
    // document holds 64 while the processor stays at 50, so a later 64 can only come from the
    // download.
    const auto before = processor.level.getPlainValue();
    processor.level.setPlainValue (level);
    const auto text = presetFileText (makePresetTree (processor, name));
    processor.level.setPlainValue (before);
    // The block copies the bytes, so it may outlive the local text; the count leaves out the
    // terminating zero.
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}
} // namespace

TEST_F (PresetDownloads, AMissingPresetIsFetchedRegisteredAndLoaded)
{
    StandInService service;
    PresetTestProcessor processor;
    service.addPreset (
        { 11, "Remote Pad", processor.getName(), -1, {}, servedPreset (processor, "Remote Pad", 64.0f) });

    // False means that nothing could be loaded at once. The same call sets off the download, which
    // the message loop completes.
    EXPECT_FALSE (processor.loadPreset ("remote_pad", false));
    ASSERT_TRUE (waitUntil ([&] { return processor.getPresetName() == "Remote Pad" && ! processor.isBusy(); }));
    ASSERT_TRUE (waitUntilSettled (processor));

    EXPECT_NEAR (processor.level.getPlainValue(), 64.0f, 1e-6f);
    EXPECT_EQ (findPresetFile (processor.getName(), "Remote Pad"),
               getUserPresetFolder (processor.getName()).getChildFile ("User/Remote Pad.fx"))
        << "a preset that came without a pack goes into the user's pack";
    EXPECT_TRUE (processor.copyPresetNames().contains ("Remote Pad"));
}

TEST_F (PresetDownloads, RefreshReplacesThePresetOnlyWithAReadableOne)
{
    StandInService service;
    PresetTestProcessor processor;
    processor.getMetaTree().setProperty ("name", "Lead", nullptr);
    processor.level.setPlainValue (10.0f);
    ASSERT_TRUE (processor.saveUserPreset());
    // Forced, because a load of the preset that is already current is otherwise passed over.
    ASSERT_TRUE (processor.loadPreset ("Lead", true));
    ASSERT_TRUE (waitUntilSettled (processor));
    const auto local = findPresetFile (processor.getName(), "Lead");
    const auto original = local.loadFileAsString();

    // Refused, cut off, or answered with rubbish: the preset, its file and its sound stay.
    service.answerWithStatus ("/presets/download_preset/", 404);
    // No change is expected, so there is no condition to wait for; a fixed time gives the reply a
    // chance to do harm.
    processor.reloadCurrentPreset();
    runMessageLoop (1500);
    service.resetBehaviour();
    service.answerRubbish ("/presets/download_preset/");
    processor.reloadCurrentPreset();
    runMessageLoop (1500);
    service.resetBehaviour();

    ASSERT_TRUE (waitUntilSettled (processor));
    EXPECT_EQ (processor.getPresetName(), "Lead");
    EXPECT_EQ (local.loadFileAsString(), original);
    EXPECT_NEAR (processor.level.getPlainValue(), 10.0f, 1e-6f);

    // A readable document whose state no load can apply costs nothing either, by either road: a refresh,
    // or the service telling of a newer version.
    const juce::String unusable ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Preset name=\"Lead\" "
                                 "preset_name=\"Lead\" product_name=\"Preset Tester\" product_version=\"99.00\" "
                                 "state=\"00 11 22 33\"><asset/></Preset>");
    // Version 99, here and in the extra fields, lies above the 9.09 of a saved preset, so the
    // update request has something newer to find.
    StandInService::Preset newer { 12, "Lead", processor.getName(),
                                   -1, {},     juce::MemoryBlock (unusable.toRawUTF8(), unusable.getNumBytesAsUTF8()) };
    // The var below takes a counted reference to this object and frees it; it must not be deleted
    // by hand.
    auto* fields = new juce::DynamicObject();
    fields->setProperty ("product_name", processor.getName());
    fields->setProperty ("product_version", 99.0);
    newer.extra = juce::var (fields);
    service.addPreset (newer);
    processor.setTopLevel (true); // only the top-level processor asks the service about its preset

    for (const auto* road : { "refresh", "newer version" })
    {
        SCOPED_TRACE (road);
        // Without this, the first road's request would satisfy the count of the second.
        service.clearRequests();

        if (juce::String (road) == "refresh")
            processor.reloadCurrentPreset();
        else
            processor.requestPresetUpdate (false); // its reply tells of version 99

        ASSERT_TRUE (waitUntil ([&] { return service.countRequests ("/presets/download_preset/") >= 1; }));
        // The count shows that the request came in, not that its reply was handled, hence the
        // further wait.
        runMessageLoop (1500);
        ASSERT_TRUE (waitUntilSettled (processor));
        EXPECT_EQ (local.loadFileAsString(), original);
        EXPECT_NEAR (processor.level.getPlainValue(), 10.0f, 1e-6f);
    }

    // The counter-check: the same refresh with a usable document does replace file and sound, so
    // the refusals above were due to the content.
    service.answerOnceWith ("/presets/download_preset/", servedPreset (processor, "Lead", 80.0f).toString(),
                            "text/xml");
    processor.reloadCurrentPreset();
    ASSERT_TRUE (waitUntil ([&] { return local.loadFileAsString() != original; }));
    ASSERT_TRUE (waitUntil ([&] { return std::abs (processor.level.getPlainValue() - 80.0f) < 1e-6f; }));
    EXPECT_EQ (processor.getPresetName(), "Lead");
}

TEST_F (PresetDownloads, AProjectRestoredBeforeTheDefaultPresetArrivesKeepsItsSound)
{
    StandInService service;
    juce::MemoryBlock project;

    {
        // Three levels keep the outcomes apart: 20 is the project, 64 the default preset, 50 a
        // processor that received neither.
        PresetTestProcessor saved;
        saved.level.setPlainValue (20.0f);
        saved.getStateInformation (project);
        service.addPreset ({ 11, "Groovewell", saved.getName(), -1, {}, servedPreset (saved, "Groovewell", 64.0f) });
    }

    // The first blocks ask for the default preset, which takes a while to come.
    service.setDelay (std::chrono::milliseconds (1500));
    PresetTestProcessor processor;
    processor.defaultPresetName = "Groovewell";
    // The fixture's constructor turns this off, so it has to be set before the first block is
    // rendered.
    processor.loadDefaultPresetOnStart = true;
    processor.setTopLevel (true);
    ProcessorRig rig { processor };
    rig.render (std::chrono::milliseconds (100));
    runMessageLoop (100);

    // The host restores its project meanwhile.
    processor.setStateInformation (project.getData(), (int) project.getSize());
    // Proves that the late reply really came; otherwise a level of 20 could just mean that nothing
    // had arrived yet.
    ASSERT_TRUE (waitUntil ([&] { return findPresetFile (processor.getName(), "Groovewell").existsAsFile(); }))
        << "the download arrives";
    // The file may be there before a load that follows it, so such a load gets time to show
    // itself.
    runMessageLoop (300);
    ASSERT_TRUE (waitUntilSettled (processor));
    rig.render (std::chrono::milliseconds (100));

    EXPECT_NEAR (processor.level.getPlainValue(), 20.0f, 1e-4f);
    EXPECT_NE (processor.getPresetName(), "Groovewell");
}
