/*
 * Exercises the object that getSharedData hands out as a shared_ptr: its lifetime, the files it
 * loads when made and writes while in use or when released, and the state it shares between
 * plug-in instances. Tests drop their last handle on purpose, because the next getSharedData then
 * builds a new object from what is on disk. Changes that are announced asynchronously need
 * turnMessageLoop before their effect can be checked. The fixture empties the content folder
 * around each test, so files prepared by one are not seen by the next.
 */
#include "SharedDataFixture.h"

#include "core/platform/AtomicFile.h"

#include <thread>

namespace tarnwick
{
namespace
{
// Path and id are derived from the name, so descriptions with different names count as different
// plug-ins in a juce::KnownPluginList and the same name would count as a duplicate.
juce::PluginDescription describe (const juce::String& name, bool instrument)
{
    juce::PluginDescription description;
    description.name = name;
    description.pluginFormatName = "VST3";
    description.fileOrIdentifier = "/plugins/" + name + ".vst3";
    description.uniqueId = name.hashCode();
    description.isInstrument = instrument;
    return description;
}

/** The names of the hosted plug-ins among the descriptions; the built-in types are always listed too. */
juce::StringArray namesOf (const juce::Array<juce::PluginDescription>& descriptions)
{
    juce::StringArray names;

    for (const auto& description : descriptions)
        if (description.pluginFormatName != "custom")
            names.add (description.name);

    return names;
}

// Plays the host's part: a test edits the position, and syncToHost reads it back through
// getPosition.
struct HostPlayHead final : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> position = PositionInfo();
    juce::Optional<PositionInfo> getPosition() const override { return position; }
};
} // namespace

using SharedData = SharedDataTest;

TEST_F (SharedData, IsOneObjectWhileHeldAndANewOneAfterwards)
{
    auto first = getSharedData();
    EXPECT_EQ (getSharedData(), first);

    // A weak handle does not keep the object alive, so it shows whether reset released the last
    // owner. The temporary handle in the comparison above is already gone by then.
    const std::weak_ptr<MySharedData> old = first;
    first.reset();
    ASSERT_TRUE (old.expired());

    // Many threads asking at once, with none alive, share one new object.
    std::vector<std::shared_ptr<MySharedData>> got (8);
    std::atomic<int> ready { 0 }, done { 0 };
    std::vector<std::thread> threads;

    for (auto& handle : got)
        threads.emplace_back (
            [&]
            {
                // Each thread counts itself in and spins until all eight are here, so that the
                // calls to getSharedData fall as close together as possible.
                ++ready;
                while (ready < (int) got.size())
                    std::this_thread::yield();
                handle = getSharedData();
                ++done;
            });

    // Waiting in join instead would block this thread, and a construction that needs the message
    // thread could then never finish.
    while (done < (int) got.size())
        turnMessageLoop (5); // whatever the construction needs from the message thread

    for (auto& thread : threads)
        thread.join();

    // The handles are read after the joins, so each thread's write to its own slot is complete and
    // visible here.
    for (const auto& handle : got)
        EXPECT_EQ (handle, got.front());

    EXPECT_NE (got.front(), nullptr);
}

TEST_F (SharedData, ANewObjectRereadsTheFiles)
{
    // The temporary handle is the last one, so the object is released at the end of this statement
    // and saves the user file that is read next.
    getSharedData()->getUserData().setProperty ("email", "first@example.invalid", nullptr);

    auto stored = readStoredTree (userFile());
    ASSERT_EQ (stored["email"].toString(), "first@example.invalid");
    stored.setProperty ("email", "edited@example.invalid", nullptr);
    writeStoredTree (userFile(), stored);

    juce::KnownPluginList list;
    list.addType (describe ("Outside", false));
    // No shared object is alive at this point, so nothing can overwrite the two edited files
    // before the next one loads them.
    writeFileAtomically (userContentFolder().getChildFile ("plugins.xml"), list.createXml()->toString());

    const auto shared = getSharedData();
    EXPECT_EQ (shared->getUserEmail(), "edited@example.invalid");
    EXPECT_EQ (namesOf (shared->knownPluginList.getTypes()), juce::StringArray ("Outside"));
}

TEST_F (SharedData, StartsWithItsDefaults)
{
    const auto shared = getSharedData();

    EXPECT_EQ (shared->deviceSetup.sampleRate, 44100.0);
    EXPECT_EQ (shared->deviceSetup.bufferSize, 512);
    EXPECT_EQ (shared->contentDirectory, juce::File::getSpecialLocation (juce::File::userDesktopDirectory));
    EXPECT_FALSE (shared->noAudioProcessing || shared->noGraphPainting || shared->showDebugControl);
    EXPECT_EQ (shared->formatManager.getNumFormats(), 1);
    EXPECT_EQ (shared->getAudioDeviceManager(), shared->getAudioDeviceManager());
    EXPECT_NE (shared->getLibraryManager(), nullptr);
    EXPECT_EQ (shared->sharedPlayHead.getBpm(), 120.0);

    // The ring is full from the start: each slot holds a note-on for channel 1, note 1, velocity
    // 127, rather than being empty.
    for (int slot = 0; slot < MySharedData::numRecentMidiMessages; ++slot)
    {
        const auto message = shared->getRecentMidi (slot);
        ASSERT_TRUE (message.has_value());
        EXPECT_TRUE (message->isNoteOn() && message->getChannel() == 1 && message->getNoteNumber() == 1
                     && message->getVelocity() == 127);
    }
}

TEST_F (SharedData, TheMidiRingOverwritesItsOldestMessage)
{
    const auto shared = getSharedData();

    // The ring has 20 slots, so this sends notes 0 to 22. Notes 20, 21 and 22 replace those in
    // slots 0, 1 and 2, the index comes to rest at 3, and slot 3 still holds note 3.
    for (int note = 0; note < MySharedData::numRecentMidiMessages + 3; ++note)
        shared->recordRecentMidi (juce::MidiMessage::noteOn (2, note, (juce::uint8) 64));

    EXPECT_EQ (shared->recentMidiIndex, 3);
    EXPECT_EQ (shared->getRecentMidi (0).value_or (juce::MidiMessage()).getNoteNumber(), 20);
    EXPECT_EQ (shared->getRecentMidi (3).value_or (juce::MidiMessage()).getNoteNumber(), 3);

    // A longer message leaves its slot empty rather than copying it on the audio thread.
    const juce::uint8 sysex[] = { 0xf0, 1, 2, 3, 0xf7 };
    // The index stood at 3, so this message of five bytes lands in slot 3 and clears the note
    // found there a moment ago.
    shared->recordRecentMidi (juce::MidiMessage (sysex, (int) sizeof (sysex)));
    EXPECT_FALSE (shared->getRecentMidi (3).has_value());

    shared->recentMidiIndex = -2; // a negative index climbs back without writing
    shared->recordRecentMidi (juce::MidiMessage::noteOn (2, 99, (juce::uint8) 64));
    EXPECT_EQ (shared->recentMidiIndex, -1);
}

TEST_F (SharedData, ABarLastsAsLongAsTheSharedTempoAndMetreSay)
{
    struct Case
    {
        double rate, bpm;
        int numerator, samples;
    };

    // A bar is rate * 60 / bpm * numerator samples: 48000 * 60 / 90 * 3 = 96000. The odd rows show
    // the limits: one beat counts as two, 32 beats count as 20, a rate of 0 gives the length that
    // 22050 Hz would, and a tempo of 0 gives the length at 120 bpm.
    for (const auto& c :
         { Case { 44100, 120, 4, 88200 }, Case { 48000, 90, 3, 96000 }, Case { 44100, 120, 1, 44100 },
           Case { 44100, 120, 32, 441000 }, Case { 0, 120, 4, 44100 }, Case { 44100, 0, 4, 88200 },
           // Bars follow no slower tempo than 20 bpm, however slow the host's: a thousandth
           // of a beat a minute would overflow, and the rings a bar long would take gigabytes.
           Case { 96000, 20, 4, 1152000 }, Case { 96000, 2, 4, 1152000 }, Case { 96000, 0.0005, 20, 5760000 } })
    {
        // The handle ends with each pass, so every case starts from a new object with its default
        // tempo instead of the tempo left by the case before.
        const auto shared = getSharedData();
        HostPlayHead host;
        host.position->setBpm (c.bpm);
        host.position->setTimeSignature (juce::AudioPlayHead::TimeSignature { c.numerator, 4 });
        shared->sharedPlayHead.syncToHost (&host);
        shared->deviceSetup.sampleRate = c.rate;

        EXPECT_EQ (shared->getSamplesPerBar(), c.samples) << c.rate << " Hz, " << c.bpm << " bpm, " << c.numerator;
    }

    const auto shared = getSharedData();
    shared->sharedPlayHead.setBpm (0.0f); // a tempo set by hand is not checked, so the bar length checks it
    // The default rate of 44100 Hz with four beats at 120 bpm gives 88200, so a zero tempo is
    // replaced here too instead of being divided by.
    EXPECT_EQ (shared->getSamplesPerBar(), 88200);
}

TEST_F (SharedData, SettingsOfAPluginAreReadOnceAndShared)
{
    // The stored type differs from the plug-in's name on purpose: the tree handed out must carry
    // the name it was asked for, whatever the file says.
    juce::ValueTree stored ("anything");
    stored.setProperty ("UISeedColor", "ff3366cc", nullptr);
    stored.appendChild (juce::ValueTree ("midiMap"), nullptr);
    writeStoredTree (userSettingsFolder().getChildFile ("Tarnwick Synth.settings"), stored);
    // This file lies one level above the settings folder, exactly where the name "../escape" would
    // lead if it were used as a path unchecked.
    writeStoredTree (userContentFolder().getChildFile ("escape.settings"), stored);
    userSettingsFolder().getChildFile ("Broken.settings").replaceWithText ("not a tree");

    const auto shared = getSharedData();
    auto settings = shared->getPluginSettings ("Tarnwick Synth");
    // With the file gone, the later calls can find the colour only in the tree kept in memory.
    userSettingsFolder().getChildFile ("Tarnwick Synth.settings").deleteFile();

    EXPECT_EQ (settings.getType().toString(), "Tarnwick Synth");
    EXPECT_EQ (settings["UISeedColor"].toString(), "ff3366cc");
    EXPECT_TRUE (settings.getChildWithName ("midiMap").isValid());

    // A juce::ValueTree is a handle to shared data, so a property set through this one has to
    // appear in the tree returned by the next call.
    settings.setProperty ("width", 800, nullptr);
    EXPECT_EQ ((int) shared->getPluginSettings ("Tarnwick Synth")["width"], 800);
    EXPECT_EQ (shared->getPluginSettings ("Tarnwick Synth")["UISeedColor"].toString(), "ff3366cc");

    EXPECT_EQ (shared->getPluginSettings ("Broken").getNumProperties(), 0);
    EXPECT_EQ (shared->getPluginSettings ("../escape").getNumProperties(), 0);
    // One entry per name asked for: the synth, the unreadable file and the refused path. Asking
    // again for the synth added none.
    EXPECT_EQ (shared->allSettings.getNumChildren(), 3);
}

TEST_F (SharedData, SettingsAskedForFromManyThreadsAtOnceAreMadeOnce)
{
    const auto shared = getSharedData();
    std::vector<std::thread> threads;

    // Each thread mixes a name that all of them use with one of its own, so looking up an entry
    // races with adding one.
    for (int i = 0; i < 8; ++i)
        threads.emplace_back (
            [&shared, i]
            {
                for (int round = 0; round < 50; ++round)
                {
                    shared->getPluginSettings ("Shared");
                    shared->getPluginSettings ("Own " + juce::String (i));
                }
            });

    for (auto& thread : threads)
        thread.join();

    // One entry for "Shared" and eight for the "Own" names. A lookup and insertion that could
    // interleave would leave duplicates, or lose entries.
    EXPECT_EQ (shared->allSettings.getNumChildren(), 9);
}

TEST_F (SharedData, KeepsOneEntryPerLiveProcessor)
{
    const auto shared = getSharedData();
    // Made-up addresses, so the registry may store and compare these pointers but must not follow
    // them.
    auto* a = reinterpret_cast<InternalPlugin*> (0x1000);
    auto* b = reinterpret_cast<InternalPlugin*> (0x2000);

    shared->addPluginInstance (a);
    // Adding the same pointer twice keeps one entry, so a single removal is enough later. Removing
    // an unknown pointer changes nothing.
    shared->addPluginInstance (a);
    shared->addPluginInstance (b);
    shared->removePluginInstance (reinterpret_cast<InternalPlugin*> (0x3000));
    EXPECT_EQ (shared->liveInstances, juce::Array<InternalPlugin*> ({ a, b }));

    shared->removePluginInstance (a);
    EXPECT_EQ (shared->liveInstances, juce::Array<InternalPlugin*> ({ b }));
}

TEST_F (SharedData, ListsEffectsAndInstrumentsLastKnownFirst)
{
    const auto shared = getSharedData();

    // The known list puts each new description first, so this makes it Keys, A, B, C.
    for (const auto* name : { "C", "B", "A" })
        shared->knownPluginList.addType (describe (name, false));

    shared->knownPluginList.addType (describe ("Keys", true));

    // Both lists run through the known plug-ins from back to front and select by isInstrument:
    // Keys, A, B, C gives the effects C, B, A.
    EXPECT_EQ (namesOf (shared->getEffectPluginList()), juce::StringArray ({ "C", "B", "A" }));
    EXPECT_EQ (namesOf (shared->getInstrumentPluginList()), juce::StringArray ("Keys"));
}

TEST_F (SharedData, WritesThePluginListWhenItChanges)
{
    const auto file = userContentFolder().getChildFile ("plugins.xml");

    {
        const auto shared = getSharedData();
        EXPECT_TRUE (file.existsAsFile());

        shared->knownPluginList.addType (describe ("Echo", false));
        // A juce::KnownPluginList announces changes through the message loop, so the file is not
        // rewritten until the loop has run.
        turnMessageLoop();
        EXPECT_TRUE (file.loadFileAsString().contains ("Echo"));

        shared->resetPluginList();
        turnMessageLoop();
        EXPECT_FALSE (file.loadFileAsString().contains ("Echo"));
        EXPECT_TRUE (juce::parseXML (file)->hasTagName ("KNOWNPLUGINS"));
    }

    // The handle from the block above is gone, so the next object has to read this damaged file.
    // It starts with no hosted plug-ins instead of failing.
    file.replaceWithText ("<not xml");
    EXPECT_TRUE (namesOf (getSharedData()->knownPluginList.getTypes()).isEmpty());
}

TEST_F (SharedData, UnpacksArchivesInTheContentFolderAndEmptiesUpdatesAtEveryStart)
{
    const auto& folder = userContentFolder();
    folder.createDirectory();
    const auto source = folder.getSiblingFile ("pack-source.txt");
    source.replaceWithText ("preset");
    juce::ZipFile::Builder builder;
    builder.addFile (source, 0, "Presets/Pack/one.fx");
    {
        // The inner scope closes the stream, so the archive is complete on disk before its date is
        // changed and it is unpacked.
        juce::FileOutputStream out (folder.getChildFile ("pack.zip"));
        builder.writeToStream (out, nullptr);
    }
    // An hour-old archive must be unpacked as well, so a fresh modification time cannot be what
    // triggers it.
    folder.getChildFile ("pack.zip")
        .setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1));
    const auto installer = userUpdatesFolder().getChildFile ("installer.bin");
    userUpdatesFolder().getChildFile ("kept folder").createDirectory();

    // The second pass shows that the work is repeated at each start: the unpacked file is deleted
    // and the old installer put back, while the archive stays in place.
    for (int start = 0; start < 2; ++start)
    {
        installer.replaceWithText ("old update");
        const auto unpacked = folder.getChildFile ("Presets/Pack/one.fx");
        unpacked.deleteFile();

        // Makes the object and releases it in one statement, which stands for a whole run of the
        // program.
        getSharedData().reset();

        EXPECT_EQ (unpacked.loadFileAsString(), "preset") << "start " << start;
        EXPECT_FALSE (installer.exists());
        EXPECT_TRUE (userUpdatesFolder().getChildFile ("kept folder").isDirectory());
        EXPECT_TRUE (folder.getChildFile ("pack.zip").existsAsFile());
    }

    // The source lies beside the content folder, where the fixture's clean-up does not reach.
    source.deleteFile();
}

TEST_F (SharedData, OffersItsTwoCommands)
{
    const auto shared = getSharedData();
    juce::Array<juce::CommandID> commands;
    shared->getAllCommands (commands);
    EXPECT_EQ (commands, juce::Array<juce::CommandID> ({ 204, 208 }));

    juce::ApplicationCommandInfo manage (204), download (208);
    shared->getCommandInfo (204, manage);
    shared->getCommandInfo (208, download);
    EXPECT_EQ (manage.shortName, "Manage Plugins");
    EXPECT_EQ (manage.description, "Manage the plugin list");
    EXPECT_EQ (download.shortName, "Download Plugins");
    EXPECT_EQ (download.categoryName, "General");

    // An id that is not one of the two commands is reported as not handled, which lets a command
    // manager go on to another target.
    EXPECT_FALSE (shared->perform (juce::ApplicationCommandTarget::InvocationInfo (999)));
    EXPECT_EQ (shared->commandManager.getFirstCommandTarget (204), shared.get());
}

} // namespace tarnwick
