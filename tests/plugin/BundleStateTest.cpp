#include "core/hosting/EffectsHost.h"
#include "core/hosting/InternalPluginTypes.h"
#include "core/platform/SafePath.h"
#include "effects/time/RookvaleProcessor.h"
#include "support/HostProcess.h"
#include "support/StandInService.h"
#include "support/StateDifference.h"
#include "support/Vst3Bundle.h"
#include "synth/SynthRig.h"
#include "ui/effects/RookvaleUI.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using namespace std::chrono_literals;
using P = TarnwickSynthAP;

namespace
{

constexpr double rate = 48000.0;
constexpr int blockSize = 512;

/** Notes of several velocities and lengths at 120 bpm, which the velocity routing and the envelopes
    shape, followed by silence that the delay and the reverb fill. */
juce::MidiMessageSequence phrase()
{
    juce::MidiMessageSequence notes;
    const int pitches[] = { 48, 55, 60, 64, 67, 72 };

    for (int i = 0; i < 6; ++i)
    {
        const double start = 0.25 * i;
        notes.addEvent (juce::MidiMessage::noteOn (1, pitches[i], (juce::uint8) (40 + 16 * i)).withTimeStamp (start));
        notes.addEvent (juce::MidiMessage::noteOff (1, pitches[i]).withTimeStamp (start + 0.2 + 0.1 * i));
    }

    notes.sort();
    notes.updateMatchedPairs();
    return notes;
}

void writeMidiFile (const juce::MidiMessageSequence& notes, const juce::File& file)
{
    // 960 ticks to a quarter note at 120 bpm: a tick is 1/1920 s, so every time above is a whole tick.
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::tempoMetaEvent (500000));

    for (const auto* event : notes)
        track.addEvent (juce::MidiMessage (event->message).withTimeStamp (event->message.getTimeStamp() * 1920.0));

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (960);
    midi.addTrack (track);
    file.deleteFile();
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk());
    midi.writeTo (stream);
}

/** Delay, chorus, compressor and reverb in the four slots; a wave, an envelope and a step modulator
    beside the filter LFO; velocity routed to the filter and aftertouch to a pitch. */
void buildSound (SynthRig& s)
{
    auto* host = s.synth.getEffectsHost();
    const int effects[] = { InternalPluginType::delay, InternalPluginType::chorus, InternalPluginType::compressor,
                            InternalPluginType::reverb };

    for (int slot = 0; slot < 4; ++slot)
        host->getSlot (slot)->setPluginDescription (
            makeInternalPluginDescription (*findInternalPluginType (effects[slot])), true);

    ASSERT_TRUE (tarnwick::waitUntil (
        [&]
        {
            for (int slot = 0; slot < 4; ++slot)
                if (host->getPluginInstance (slot) == nullptr)
                    return false;

            return ! host->isLoading();
        }));

    const std::tuple<int, int, float> modulators[] = { { AutoMod::waveGeneratorType, P::oscPanParam + 1, 0.6f },
                                                       { AutoMod::envelopeType, P::filterResParam, 0.4f },
                                                       { AutoMod::sequencerType, P::oscVolumeParam, 0.5f } };

    for (const auto& [type, target, depth] : modulators)
    {
        ASSERT_NE (s.synth.addModulator (type), nullptr);
        s.synth.getParam (target)->getValueObject()->setModScalar (s.synth.getNumModulators() - 1, depth);
    }

    s.synth.addModSourceTarget (velocitySource, P::filterFreqParam);
    s.synth.setModSourceAmount (velocitySource, s.synth.getModSourceList (velocitySource)->size() - 1, 0.6f);
    s.synth.addModSourceTarget (aftertouchSource, P::oscPitchParam + 2);

    s.setPlain (P::filterFreqParam, 1500.0f);
    s.setPlain (P::releaseParam, 250.0f);
    s.setPlain (P::oscPitchParam + 1, 7.0f);
    SynthRig::waitUntilIdle (s.synth);
}

/** RMS in dB over windows of 50 ms. */
std::vector<double> windowLevels (const Signal& signal)
{
    std::vector<double> levels;
    const double window = 0.05;

    for (double start = 0.0; start + window <= signal.getLengthSeconds(); start += window)
        levels.push_back (rmsDb (signal.section (start, window)));

    return levels;
}

/** The largest difference in level, over the windows where the reference is above -60 dB. */
double largestDifferenceDb (const Signal& reference, const Signal& other)
{
    const auto a = windowLevels (reference), b = windowLevels (other);
    double largest = 0.0;

    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        if (a[i] > -60.0)
            largest = std::max (largest, std::abs (a[i] - b[i]));

    return largest;
}

int windowsAbove (const Signal& signal, double levelDb)
{
    int count = 0;

    for (auto level : windowLevels (signal))
        count += level > levelDb ? 1 : 0;

    return count;
}

/** The built sound, and what it sounds like here with its state applied in the time that takes. */
struct BuiltSound
{
    juce::MemoryBlock state;
    Signal heard;

    BuiltSound()
    {
        {
            SynthRig s { rate, blockSize };
            buildSound (s);
            s.synth.getStateInformation (state);
        }

        SynthRig reference { rate, blockSize };
        reference.setState (juce::ValueTree::readFromData (state.getData(), state.getSize()));
        reference.rig.addMidi (phrase());
        heard = reference.rig.render (renderLength());
    }

    static Seconds renderLength() { return juce::MidiMessageSequence (phrase()).getEndTime() * 1s + 2s; }
};

juce::ValueTree treeOfHostState (const juce::MemoryBlock& hostState)
{
    const auto state = fromVst3HostState (hostState);
    return juce::ValueTree::readFromData (state.getData(), state.getSize());
}

/** An impulse response of a click and its echo half a second later. */
juce::File writeEchoResponse (const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::AudioBuffer<float> samples (1, (int) rate / 2 + 1);
    samples.clear();
    samples.setSample (0, 0, 1.0f);
    samples.setSample (0, samples.getNumSamples() - 1, 1.0f);

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), rate, 1, 24, {}, 0));
    writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
    return file;
}

/** Hands the state of every effect in a synth state that names a response file (a slot keeps its effect's
    state as hexadecimal text) to the edit, and keeps what it made of it; gives how many there were. */
int editResponseStates (juce::ValueTree tree, const std::function<void (juce::ValueTree&)>& edit)
{
    int count = 0;

    if (juce::MemoryBlock data; tree.hasProperty ("state"))
    {
        data.loadFromHexString (tree["state"].toString());

        if (auto effect = juce::ValueTree::readFromData (data.getData(), data.getSize());
            effect.hasProperty ("convFile"))
        {
            edit (effect);
            data.reset();
            juce::MemoryOutputStream stream (data, false);
            effect.writeToStream (stream);
            stream.flush();
            tree.setProperty ("state", juce::String::toHexString (data.getData(), (int) data.getSize(), 1), nullptr);
            ++count;
        }
    }

    for (auto child : tree)
        count += editResponseStates (child, edit);

    return count;
}

struct NewProcess
{
    Signal heard;
    juce::ValueTree saved; // the synth's state as that process saved it after the render
};

/** Where the two notes begin: one from the very first block, while the convolution may still be building the
    response that the restore named, and one well after it. */
constexpr double noteStarts[] = { 0.0, 1.5 };

/** The stand-in host, a process of its own, restores a synth state, renders two short notes and saves. */
NewProcess renderNoteInNewProcess (const juce::ValueTree& synthState)
{
    juce::TemporaryFile state, saved, midi (".mid"), wav (".wav");
    juce::MemoryBlock plain;
    {
        juce::MemoryOutputStream stream (plain, false);
        synthState.writeToStream (stream);
    }
    const auto forHost = toVst3HostState (plain);
    state.getFile().replaceWithData (forHost.getData(), forHost.getSize());

    juce::MidiMessageSequence note;

    for (const auto start : noteStarts)
    {
        note.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100).withTimeStamp (start));
        note.addEvent (juce::MidiMessage::noteOff (1, 60).withTimeStamp (start + 0.1));
    }

    note.updateMatchedPairs();
    writeMidiFile (note, midi.getFile());

    const auto outcome =
        runHost ({ "--state", state.getFile().getFullPathName(), "--save-state", saved.getFile().getFullPathName(),
                   "--render", wav.getFile().getFullPathName(), midi.getFile().getFullPathName() });
    EXPECT_EQ (outcome.exitCode, 0) << outcome.lines.joinIntoString ("\n");

    juce::MemoryBlock savedState;
    saved.getFile().loadFileAsData (savedState);
    return { readWav (wav.getFile()), treeOfHostState (savedState) };
}

double noteLevel (const Signal& heard, double start)
{
    return rmsDb (heard.section (start, 0.1));
}

/** The level of what follows a note by half a second, in dB. */
double echoLevel (const Signal& heard, double start)
{
    return rmsDb (heard.section (start + 0.5, 0.1));
}

} // namespace

TEST (BundleState, AFullSoundPlaysTheSameThroughTheBundleAndComesBackWholeInANewProcess)
{
    const BuiltSound sound;
    ASSERT_GT (windowsAbove (sound.heard, -40.0), 30); // loud for most of its length

    // The bundle given the sound as a host gives a saved project, before it starts its audio.
    auto instance = loadVst3Bundle (TARNWICK_VST3_BUNDLE, rate, blockSize);
    ASSERT_NE (instance, nullptr);
    const auto forHost = toVst3HostState (sound.state);
    instance->setStateInformation (forHost.getData(), (int) forHost.getSize());
    ProcessorRig::runMessageLoop (bundleSettleTime);
    ProcessorRig rig { *instance, rate, blockSize };
    ProcessorRig::runMessageLoop (bundleSettleTime);
    rig.addMidi (phrase());
    EXPECT_LT (largestDifferenceDb (sound.heard, rig.render (BuiltSound::renderLength())), 0.1);

    // What the bundle saves, another process restores and saves again: the four effects, the filter LFO and
    // three modulators, the routing and every parameter's value.
    juce::TemporaryFile saved, again, wav (".wav");
    juce::MemoryBlock hostState;
    instance->getStateInformation (hostState);
    ASSERT_TRUE (saved.getFile().replaceWithData (hostState.getData(), hostState.getSize()));
    const auto outcome = runHost ({ "--state", saved.getFile().getFullPathName(), "--save-state",
                                    again.getFile().getFullPathName(), "--render", wav.getFile().getFullPathName() });
    ASSERT_EQ (outcome.exitCode, 0) << outcome.lines.joinIntoString ("\n");

    juce::MemoryBlock againState;
    ASSERT_TRUE (again.getFile().loadFileAsData (againState));
    const auto before = treeOfHostState (hostState), after = treeOfHostState (againState);
    EXPECT_EQ ((int) after["numOfMods"], 4);

    for (const auto* list : { "VelocityMods", "AftertouchMods" })
        EXPECT_TRUE (after.getChildWithName (list).isEquivalentTo (before.getChildWithName (list))) << list;

    const auto chainBefore = before.getChildWithName ("effectsChain"),
               chainAfter = after.getChildWithName ("effectsChain");
    ASSERT_EQ (chainAfter.getNumChildren(), 4);

    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ (chainAfter.getChild (slot)["pluginName"].toString(),
                   chainBefore.getChild (slot)["pluginName"].toString());

    for (int i = 0; i < after.getNumChildren(); ++i)
    {
        if (const auto child = after.getChild (i); child.hasProperty ("value"))
        {
            EXPECT_TRUE (sameValue (child["value"], before.getChildWithName (child.getType())["value"]))
                << child.getType().toString();
        }
    }
}

TEST (BundleState, AFastRenderRightAfterARestoreHasTheRestoredSoundFromItsFirstNote)
{
    const BuiltSound sound;
    juce::TemporaryFile state, midi (".mid"), wav (".wav");
    const auto forHost = toVst3HostState (sound.state);
    ASSERT_TRUE (state.getFile().replaceWithData (forHost.getData(), forHost.getSize()));
    writeMidiFile (phrase(), midi.getFile());

    const auto outcome = runHost ({ "--state", state.getFile().getFullPathName(), "--render",
                                    wav.getFile().getFullPathName(), midi.getFile().getFullPathName() });
    ASSERT_EQ (outcome.exitCode, 0) << outcome.lines.joinIntoString ("\n");
    EXPECT_LT (largestDifferenceDb (sound.heard, readWav (wav.getFile())), 0.1);
}

TEST (BundleState, AResponseTheUserPickedComesBackWithTheProjectInANewProcessButNotWithAPresetNamingIt)
{
    // The user's own recordings, outside the content folders.
    const auto recordings = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Recordings");
    const auto picked = writeEchoResponse (recordings.getChildFile ("Cellar.wav"));
    const auto other = writeEchoResponse (recordings.getChildFile ("Vault.wav"));
    ASSERT_FALSE (liesInsideContentFolders (picked));

    juce::ValueTree project;
    {
        SynthRig s { rate, blockSize };
        s.setPlain (P::releaseParam, 20.0f);
        auto& slot = *s.synth.getEffectsHost()->getSlot (0);
        slot.setPluginDescription (
            makeInternalPluginDescription (*findInternalPluginType (InternalPluginType::rookvale)), true);
        ASSERT_TRUE (tarnwick::waitUntil ([&] { return slot.getEffect().getInternalPlugin() != nullptr; }));
        auto* reverb = dynamic_cast<RookvaleProcessor*> (slot.getEffect().getInternalPlugin());
        ASSERT_NE (reverb, nullptr);

        // The file dialog of the reverb's editor hands the pick to this.
        const std::unique_ptr<juce::Component> editor (reverb->createUI());
        dynamic_cast<RookvaleUI&> (*editor).onImpulseResponsePicked (picked);
        ASSERT_EQ (reverb->convolution.impulseResponsePath, picked.getFullPathName());
        SynthRig::waitUntilIdle (s.synth);
        juce::MemoryBlock state;
        s.synth.getStateInformation (state);
        project = juce::ValueTree::readFromData (state.getData(), state.getSize());
    }

    // The project reopened after a restart, and exported at once: each note, then its echo from the picked
    // response, the first note and its echo as loud as the later ones. Saved there, it brings the response back
    // after the next restart too.
    const auto reopened = renderNoteInNewProcess (project);
    ASSERT_GT (reopened.heard.getLengthSeconds(), noteStarts[1] + 1.0);

    for (const auto start : noteStarts)
    {
        EXPECT_GT (noteLevel (reopened.heard, start), -40.0) << start;
        EXPECT_GT (echoLevel (reopened.heard, start) - noteLevel (reopened.heard, start), -12.0) << start;
    }

    EXPECT_NEAR (noteLevel (reopened.heard, noteStarts[0]), noteLevel (reopened.heard, noteStarts[1]), 0.5);
    EXPECT_NEAR (echoLevel (reopened.heard, noteStarts[0]), echoLevel (reopened.heard, noteStarts[1]), 0.5);

    const auto again = renderNoteInNewProcess (reopened.saved);
    EXPECT_NEAR (echoLevel (again.heard, noteStarts[0]), echoLevel (again.heard, noteStarts[1]), 0.5);
    EXPECT_GT (echoLevel (again.heard, noteStarts[0]) - noteLevel (again.heard, noteStarts[0]), -12.0);

    // Presets from outside that name the user's files: the picked one without the token its pick was given,
    // and another one with that token. Each plays the notes without an echo.
    const std::function<void (juce::ValueTree&)> presets[] = {
        [] (juce::ValueTree& reverb) { reverb.removeProperty ("convFileToken", nullptr); },
        [&] (juce::ValueTree& reverb) { reverb.setProperty ("convFile", other.getFullPathName(), nullptr); },
    };

    for (const auto& edit : presets)
    {
        auto preset = project.createCopy();
        ASSERT_EQ (editResponseStates (preset, edit), 1);
        const auto refused = renderNoteInNewProcess (preset);
        ASSERT_GT (refused.heard.getLengthSeconds(), noteStarts[1] + 1.0);

        for (const auto start : noteStarts)
        {
            EXPECT_GT (noteLevel (refused.heard, start), -40.0) << start;
            EXPECT_LT (echoLevel (refused.heard, start) - noteLevel (refused.heard, start), -60.0) << start;
        }
    }

    recordings.deleteRecursively();
}
