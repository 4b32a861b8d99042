// What a host sees of a top-level processor: its saved state, its MIDI maps and its transport.

#include "core/hosting/EffectsHost.h"
#include "core/hosting/InternalPluginTypes.h"
#include "core/platform/Folders.h"
#include "core/processor/InternalPlugin.h"
#include "core/shared/MySharedData.h"
#include "support/ProcessorRig.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace tarnwick;

namespace
{

/** Stands in for the synth until it exists: named like it, with a "Pan" and a "Cutoff" for the host. */
class SynthStandIn final : public InternalPlugin
{
public:
    SynthStandIn()
        : InternalPlugin (BusesProperties().withOutput ("Tarnwick Synth Out", juce::AudioChannelSet::stereo(), true))
    {
        // Both parameters already exist here, because default member initialisers run before the
        // constructor body. Each range is set before its value, so the value is read against the
        // final range: 0 in -100 to 100 is the normalised 0.5 that the MIDI test expects.
        pan.setRange (-100.0f, 100.0f); // the range that loading gives every "Pan"
        pan.setPlainValue (0.0f);
        cutoff.setRange (20.0f, 20000.0f);
        cutoff.setPlainValue (1000.0f);
        params.addArray ({ &pan, &cutoff });
    }

    // Workers are stopped while this class is still whole. Once this destructor has finished,
    // virtual calls no longer reach the overrides here.
    ~SynthStandIn() override { stopWorkers(); }

    const juce::String getName() const override { return "Tarnwick Synth"; }
    juce::Component* createUI() override { return nullptr; }
    void prepare (double, int) override {}
    void processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override { buffer.clear(); }

    void saveCustomState (juce::ValueTree tree) override
    {
        // Without an effects host nothing is added to the tree, and loading skips it in the same
        // way.
        if (auto* host = getEffectsHost())
            host->saveToTree (tree);
    }

    void loadCustomState (juce::ValueTree tree) override
    {
        if (auto* host = getEffectsHost())
            host->loadFromTree (tree);
    }

    // Registered with the host, which then owns them.
    MidiParam& pan = *new MidiParam ("Pan", { 0.0f, 1.0f });
    MidiParam& cutoff = *new MidiParam ("Cutoff", { 0.0f, 1.0f });
};

// Returns while the first settings load may still be under way. Tests that need a settled
// processor call waitUntilIdle next; the childless-state test deliberately does not.
std::unique_ptr<SynthStandIn> makeTopLevel()
{
    auto synth = std::make_unique<SynthStandIn>();
    synth->setTopLevel (true);
    synth->registerParameters();
    return synth;
}

// The first 50 ms run unconditionally, so that work still queued as a message can start before
// isBusy is asked. The loop then gives up after 200 rounds of 20 ms, about 4 s, without reporting
// a failure, so a timeout shows only in the assertions that follow.
void waitUntilIdle (InternalPlugin& processor)
{
    ProcessorRig::runMessageLoop (50ms);

    for (int i = 0; i < 200 && processor.isBusy(); ++i)
        ProcessorRig::runMessageLoop (20ms);
}

juce::File settingsFile()
{
    return userSettingsFolder().getChildFile ("Tarnwick Synth.settings");
}

} // namespace

TEST (TopLevelProcessor, HostStateHoldsEveryPartAndRestoresEveryParameter)
{
    juce::MemoryBlock blob;
    juce::Array<float> saved;
    {
        auto synth = makeTopLevel();
        waitUntilIdle (*synth);
        // Both values differ from the constructor's, so a restore that did nothing would fail. Pan
        // at 0.2 is (0.2 + 100) / 200 = 0.501 normalised, which is 0.001 from its default and ten
        // times the tolerance used below.
        synth->pan.setPlainValue (0.2f);
        synth->cutoff.setPlainValue (440.0f);
        synth->getStateInformation (blob);

        // Values are stored by index, so the comparison relies on both processors registering
        // their parameters in the same order.
        for (auto* param : synth->getParameters())
            saved.add (param->getValue());
    }

    auto tree = juce::ValueTree::readFromData (blob.getData(), blob.getSize());
    EXPECT_EQ (tree.getType().toString(), "TarnwickSynth");

    for (auto* child : { "session", "inNode", "outNode", "mod0", "effectsChain" })
        EXPECT_TRUE (tree.getChildWithName (child).isValid()) << child;

    EXPECT_TRUE (tree.hasProperty ("numOfMods"));
    // The slot count is part of the state even though this test loads no effect.
    EXPECT_EQ ((int) tree.getChildWithName ("effectsChain")["numOfEffects"], 4);

    auto restored = makeTopLevel();
    waitUntilIdle (*restored);
    restored->setStateInformation (blob.getData(), (int) blob.getSize());

    // A save made straight after the load already holds the received values.
    juce::MemoryBlock early;
    restored->getStateInformation (early);
    auto earlyTree = juce::ValueTree::readFromData (early.getData(), early.getSize());
    EXPECT_TRUE (earlyTree.getChildWithName ("Pan").isEquivalentTo (tree.getChildWithName ("Pan")));

    // No audio runs, and still every host parameter comes back.
    waitUntilIdle (*restored);
    // The sizes must match before the loop, which dereferences a parameter at every saved index.
    ASSERT_EQ (restored->getParameters().size(), saved.size());

    for (int i = 0; i < saved.size(); ++i)
        EXPECT_NEAR (restored->getParameters()[i]->getValue(), saved[i], 1.0e-4f) << i;
}

TEST (TopLevelProcessor, ASaveBeforeTheRestoredSlotsHaveLoadedKeepsTheirEffects)
{
    juce::MemoryBlock blob;
    {
        auto synth = makeTopLevel();
        waitUntilIdle (*synth);
        auto* host = synth->getEffectsHost();
        host->getSlot (1)->setPluginDescription (
            makeInternalPluginDescription (*findInternalPluginType (InternalPluginType::gain)), true);
        // The slot fills asynchronously. Saving before the instance exists would not give the blob
        // of a loaded effect that this test starts from.
        waitUntilIdle (*synth);
        ASSERT_NE (host->getPluginInstance (1), nullptr);
        synth->getStateInformation (blob);
    }

    auto restored = makeTopLevel();
    waitUntilIdle (*restored);
    restored->setStateInformation (blob.getData(), (int) blob.getSize());

    // The apply runs at once and the message thread stands still, so the slot's own reload is still waiting.
    restored->changeListenerCallback (&restored->stateChanged);

    // Sleeping, for at most 500 times 10 ms, lets the background load finish without dispatching
    // messages. Using waitUntilIdle here would let the slot reload and remove the situation under
    // test.
    for (int i = 0; i < 500 && restored->isLoading(); ++i)
        juce::Thread::sleep (10);

    // Proves that the slot is still empty, so the name found in the next save can't have come from
    // a live instance.
    ASSERT_EQ (restored->getEffectsHost()->getPluginInstance (1), nullptr);

    juce::MemoryBlock early;
    restored->getStateInformation (early);
    const auto chain =
        juce::ValueTree::readFromData (early.getData(), early.getSize()).getChildWithName ("effectsChain");
    EXPECT_TRUE (chain.getChildWithName ("effect1")["pluginName"].toString().startsWith ("custom-Gain-"));

    // Running the message loop at last lets the waiting reload create the effect.
    waitUntilIdle (*restored);
    EXPECT_NE (restored->getEffectsHost()->getPluginInstance (1), nullptr);
}

TEST (TopLevelProcessor, MidiMapFromTheSettingsFileDrivesTheParameter)
{
    juce::ValueTree settings ("Tarnwick Synth");
    juce::ValueTree entry ("mapEntry");
    entry.setProperty ("type", "Control", nullptr);
    entry.setProperty ("channel", 2, nullptr);
    entry.setProperty ("number", 7, nullptr);
    // The map sits under two nested "Pan" nodes, and the check at the end walks the same path.
    settings.getOrCreateChildWithName ("Pan", nullptr)
        .getOrCreateChildWithName ("Pan", nullptr)
        .getOrCreateChildWithName ("midiMap", nullptr)
        .addChild (entry, -1, nullptr);
    settings.setProperty ("pluginName", "Tarnwick Synth", nullptr);

    // The output stream creates a missing file but not a missing folder. Its own scope then closes
    // the file before the processor reads it.
    settingsFile().getParentDirectory().createDirectory();
    {
        juce::FileOutputStream out (settingsFile());
        ASSERT_TRUE (out.openedOk());
        settings.writeToStream (out);
    }

    {
        auto synth = makeTopLevel();
        waitUntilIdle (*synth);
        ProcessorRig rig { *synth };

        // If the channel were ignored, this would move the pan to 100 / 127, about 0.787, instead
        // of leaving it at its centre.
        rig.addMidi (juce::MidiMessage::controllerEvent (1, 7, 100));
        rig.render (20ms);
        EXPECT_NEAR (synth->pan.getValue(), 0.5f, 0.001f) << "channel 1 is not mapped";

        rig.addMidi (juce::MidiMessage::controllerEvent (2, 7, 32));
        rig.render (20ms);
        EXPECT_NEAR (synth->pan.getValue(), 32.0f / 127.0f, 0.001f);
    }

    // Read only after the rig and processor are gone, so this checks that the mapping survives a
    // whole session, shutdown included.
    auto stored = juce::ValueTree::readFromStream (*settingsFile().createInputStream());
    auto kept = stored.getChildWithName ("Pan").getChildWithName ("Pan").getChildWithName ("midiMap").getChildWithName (
        "mapEntry");
    EXPECT_EQ (kept["type"].toString(), "Control");
    EXPECT_EQ ((int) kept["channel"], 2);
    EXPECT_EQ ((int) kept["number"], 7);
}

TEST (TopLevelProcessor, KeepsItsSettingsWhenAStateWithoutChildrenArrivesStraightAfterCreation)
{
    {
        auto synth = makeTopLevel();
        waitUntilIdle (*synth);
        synth->getFavourites().set (3, "Warm Pad");
    }

    juce::MemoryOutputStream childless;
    // A valid tree of the right type with nothing in it, so it carries no settings that could
    // replace the stored ones.
    juce::ValueTree ("TarnwickSynth").writeToStream (childless);

    // Repeated because the moment at which the apply interrupts the load can vary. Each run also
    // starts from the file that the previous one left behind.
    for (int run = 0; run < 5; ++run)
    {
        // The state's apply starts at once, as a host's message thread would start it, and stops the settings
        // load that the processor has only just begun.
        auto synth = makeTopLevel();
        synth->setStateInformation (childless.getData(), (int) childless.getDataSize());
        synth->changeListenerCallback (&synth->stateChanged);
        waitUntilIdle (*synth);

        EXPECT_EQ (synth->getFavourites()[3], "Warm Pad") << run;
        EXPECT_TRUE (synth->getSettingsTree().hasProperty ("pluginName"))
            << run << ": this session's learning is saved";
    }
}

TEST (TopLevelProcessor, FollowsTheHostsTempoAndMetre)
{
    auto synth = makeTopLevel();
    synth->oversamplingFactor = 2;
    ProcessorRig rig { *synth };
    rig.getPlayHead().setTempo (90.0);
    rig.getPlayHead().setTimeSignature (3, 4);
    rig.render (50ms);

    auto shared = getSharedData();
    // Three beats at 90 per minute last 3 * 60 / 90 = 2 s, hence two seconds of samples per bar.
    // The shared rate is the oversampled one: a rig at 48000 Hz would give 96000 Hz and 192000
    // samples per bar.
    EXPECT_NEAR (shared->getSamplesPerBar(), 2.0 * shared->deviceSetup.sampleRate, 1.0);
    EXPECT_EQ (shared->deviceSetup.sampleRate, 2.0 * rig.getSampleRate());
}

TEST (TopLevelProcessor, SettingsOutliveTheProcessorEvenWhereAFolderStood)
{
    // The path must not hold a regular file yet, or creating the folder fails. The stray file
    // makes the folder non-empty, so a plain delete or rename can't clear it away.
    ASSERT_TRUE (settingsFile().createDirectory());
    ASSERT_TRUE (settingsFile().getChildFile ("stray").create());

    {
        auto synth = makeTopLevel();
        waitUntilIdle (*synth);
        synth->getFavourites().set (3, "Warm Pad");
        synth->armToRec = true;
    }

    // True only for a regular file, so shutdown must have replaced the folder.
    ASSERT_TRUE (settingsFile().existsAsFile());

    auto synth = makeTopLevel();
    waitUntilIdle (*synth);
    EXPECT_EQ (synth->getFavourites()[3], "Warm Pad");
    // The neighbouring entry stays empty, which shows that favourites return at their own index.
    EXPECT_EQ (synth->getFavourites()[2], "");
    EXPECT_TRUE (synth->armToRec);
}
