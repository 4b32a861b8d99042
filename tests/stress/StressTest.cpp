/*
 * Puts one synth under three loads at once and checks that it still plays afterwards. One thread
 * renders audio with random MIDI, automation and transport changes, a second saves and restores
 * the state, and a timer on the message thread performs random user actions. Each draws its random
 * numbers from generators seeded from one run seed, so the sequences can be repeated, though the
 * interleaving of the threads cannot. The threads report through atomic counters, which the driver
 * watches for a stall and the test reads before they stop. At the end the synth gets its first
 * state back and must sound a note.
 */
#include "synth/SynthRig.h"

#include "core/hosting/EffectsHost.h"
#include "core/hosting/InternalPluginTypes.h"
#include "core/shared/MySharedData.h"
#include "support/StandInService.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <iostream>

using namespace tarnwick;
using namespace std::chrono_literals;

namespace
{
/** How long to abuse the instrument and with which seed. CI runs a few seconds; a longer run is chosen with
    TARNWICK_STRESS_SECONDS and TARNWICK_STRESS_SEED. */
struct StressRun
{
    // The actions use this seed itself; the audio thread, the state thread and the driver's pauses
    // use it plus 1, 2 and 3, so that they do not draw the same sequence.
    juce::int64 seed = 20261229;
    double seconds = 3.0;

    static StressRun fromEnvironment()
    {
        StressRun run;

        if (const char* seed = std::getenv ("TARNWICK_STRESS_SEED"))
            run.seed = juce::String (seed).getLargeIntValue();

        // Limits the time to between half a second and a day: 100000 becomes 86400, and text
        // without a number reads as 0 and becomes 0.5.
        if (const char* seconds = std::getenv ("TARNWICK_STRESS_SECONDS"))
            run.seconds = juce::jlimit (0.5, 24.0 * 3600.0, juce::String (seconds).getDoubleValue());

        return run;
    }
};

constexpr double sampleRate = 48000.0;
constexpr int preparedBlockSize = 512;
constexpr int numSlots = 4;
// At this number addModulator removes one instead, so a long run does not keep adding.
constexpr int mostModulators = 8;

/** Block lengths a host may send: none, odd ones, the prepared one and more than prepared. */
constexpr std::array blockSizes { 0, 1, 7, 64, 128, 333, 512, 512, 512, 1024 };

/** A host's audio thread: blocks of changing lengths paced at real time, with notes, bends, pressure and
    controllers on MPE channels, tempo and metre changes, and parameter automation, as a host delivers them.
    It counts what it rendered and every sample that was not a finite number. */
class HostAudio final : public juce::Thread
{
public:
    // Prepares the processor but does not start the thread; the owner calls startThread once the
    // constructor is done. The processor must outlive this object.
    HostAudio (juce::AudioProcessor& processorToPlay, juce::int64 seed)
        : juce::Thread ("stress audio"), processor (processorToPlay), random (seed)
    {
        transport.setSampleRate (sampleRate);
        // The processor keeps a pointer to this member, which is why the destructor takes it back.
        processor.setPlayHead (&transport);
        processor.setRateAndBufferSizeDetails (sampleRate, preparedBlockSize);
        processor.prepareToPlay (sampleRate, preparedBlockSize);
        // processBlock uses one buffer for input and output, so it needs the larger of the two
        // counts: no inputs and two outputs make two channels.
        numChannels = juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
        // Allocated once, with room for the longest block of 1024 samples, so that rendering only
        // has to point into it.
        storage.setSize (numChannels, 2048);
        midi.ensureSize (4096);
    }

    ~HostAudio() override
    {
        // The thread has to end before the play head is taken away, since its last block still
        // uses it.
        stopThread (10000);
        processor.setPlayHead (nullptr);
    }

    juce::int64 getBlocks() const noexcept { return blocks.load(); }
    juce::int64 getNonFiniteSamples() const noexcept { return nonFinite.load(); }
    float getPeak() const noexcept { return peak.load(); }

private:
    void run() override
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        juce::int64 rendered = 0;

        while (! threadShouldExit())
        {
            // Each entry is equally likely, so 512, which is listed three times, comes up in three
            // blocks out of ten.
            const int numSamples = blockSizes[(size_t) random.nextInt ((int) blockSizes.size())];
            changeTransport();
            addMidi (numSamples);
            automate();
            render (numSamples);
            rendered += numSamples;

            // Paced as a sound card would, a little ahead of the clock at most.
            const double aheadMs = rendered * 1000.0 / sampleRate - (juce::Time::getMillisecondCounterHiRes() - start);

            // After 2400 samples, 50 ms of sound, with 20 ms gone by, the thread is 30 ms ahead
            // and waits 20, which leaves it 10 ahead. When it is behind it does not wait at all
            // and catches up. Stopping the thread ends the wait early.
            if (aheadMs > 20.0)
                wait ((int) aheadMs - 10);
        }

        // Releases whatever is still held, so the synth is not left with hanging notes. The events
        // only reach it through the render call that follows.
        for (int note : heldNotes)
            midi.addEvent (juce::MidiMessage::noteOff (1 + note / 128, note % 128), 0);

        render (preparedBlockSize);
    }

    void changeTransport()
    {
        // About one block in 200 brings a new tempo, from 40 up to 300 beats per minute.
        if (random.nextInt (200) == 0)
            transport.setTempo (40.0 + random.nextDouble() * 260.0);

        if (random.nextInt (500) == 0)
        {
            static constexpr std::array<std::pair<int, int>, 4> metres { { { 4, 4 }, { 3, 4 }, { 7, 8 }, { 5, 16 } } };
            const auto metre = metres[(size_t) random.nextInt ((int) metres.size())];
            transport.setTimeSignature (metre.first, metre.second);
        }

        if (random.nextInt (1000) == 0)
            transport.setPlaying (random.nextBool());
    }

    void addMidi (int numSamples)
    {
        const int numEvents = random.nextInt (4);

        for (int i = 0; i < numEvents; ++i)
        {
            // A block of no samples has no position to draw, and nextInt needs a limit above zero,
            // so its events go to position 0.
            const int at = numSamples > 0 ? random.nextInt (numSamples) : 0;
            const int channel = 1 + random.nextInt (16);

            // Of the eight equal draws, three start a note, two release one, and one each goes to
            // pitch bend, pressure and a controller.
            switch (random.nextInt (8))
            {
                case 0:
                case 1:
                case 2:
                    // With 24 notes held, these draws do nothing until a release makes room.
                    if (heldNotes.size() < 24)
                    {
                        const int note = 24 + random.nextInt (84);
                        // The velocity starts at 1, because MIDI treats a note-on with velocity 0
                        // as a note-off.
                        midi.addEvent (
                            juce::MidiMessage::noteOn (channel, note, (juce::uint8) (1 + random.nextInt (127))), at);
                        // Packs channel and note into one number: channel 3 with note 60 is 2 x
                        // 128 + 60 = 316, and 316 / 128 and 316 % 128 give back 2 and 60. The same
                        // note may be in the list more than once.
                        heldNotes.push_back ((channel - 1) * 128 + note);
                    }
                    break;
                case 3:
                case 4:
                    if (! heldNotes.empty())
                    {
                        // Picks any held note, so notes end in a different order from the one they
                        // began in.
                        const auto index = (size_t) random.nextInt ((int) heldNotes.size());
                        const int held = heldNotes[index];
                        heldNotes.erase (heldNotes.begin() + (std::ptrdiff_t) index);
                        midi.addEvent (juce::MidiMessage::noteOff (1 + held / 128, held % 128), at);
                    }
                    break;
                case 5: midi.addEvent (juce::MidiMessage::pitchWheel (channel, random.nextInt (16384)), at); break;
                case 6:
                    midi.addEvent (juce::MidiMessage::channelPressureChange (channel, random.nextInt (128)), at);
                    break;
                default:
                {
                    static constexpr std::array controllers { 1, 7, 10, 11, 64, 74, 120, 123 };
                    midi.addEvent (juce::MidiMessage::controllerEvent (
                                       channel, controllers[(size_t) random.nextInt ((int) controllers.size())],
                                       random.nextInt (128)),
                                   at);
                    break;
                }
            }
        }
    }

    void automate()
    {
        const auto& parameters = processor.getParameters();

        // Moves a parameter in about one block out of three. The empty check comes first, as
        // nextInt cannot draw from nothing.
        if (parameters.isEmpty() || random.nextInt (3) != 0)
            return;

        auto* parameter = parameters[random.nextInt (parameters.size())];
        // One time in eight the value is exactly 0 or 1. The ends need this, since nextFloat stays
        // below 1 and hardly ever gives 0.
        const float value = random.nextInt (8) == 0 ? (float) random.nextInt (2) : random.nextFloat();
        parameter->setValue (value);
        // Listeners are told from here, so their callbacks run on the audio thread too.
        parameter->sendValueChangedMessageToListeners (value);
    }

    void render (int numSamples)
    {
        // Refers to the samples in storage instead of owning any, so the length can change with
        // each block.
        juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), numChannels, numSamples);

        // Writes faint noise between -0.005 and 0.005 as input, over whatever the last block left
        // in the storage.
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numSamples; ++i)
                block.setSample (c, i, 0.01f * (random.nextFloat() - 0.5f));

        {
            // JUCE hosts hold this lock around processBlock, and code that must keep the audio
            // callback out takes the same one. It is released before the samples are checked, so
            // others wait no longer than they must.
            const juce::ScopedLock lock (processor.getCallbackLock());
            processor.processBlock (block, midi);
        }

        // Without this, the same events, and any the processor added, would be sent again with the
        // next block.
        midi.clear();
        // Only this thread writes the peak, so a plain load and a later store are enough. Samples
        // that are not finite are counted and kept out of it.
        float blockPeak = peak.load();

        for (int c = 0; c < numChannels; ++c)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                const float sample = block.getSample (c, i);

                if (! std::isfinite (sample))
                    nonFinite.fetch_add (1);
                else
                    blockPeak = std::max (blockPeak, std::abs (sample));
            }
        }

        peak = blockPeak;
        // Moves on only after the block, so that the processor sees the position at which the
        // block starts.
        transport.advance (numSamples);
        // Counted last, so a processBlock that never returns adds nothing and the driver can see
        // the stall.
        blocks.fetch_add (1);
    }

    juce::AudioProcessor& processor;
    juce::Random random;
    TransportPlayHead transport;
    int numChannels = 2;
    juce::AudioBuffer<float> storage;
    juce::MidiBuffer midi;
    std::vector<int> heldNotes; // (channel - 1) x 128 + note
    std::atomic<juce::int64> blocks { 0 }, nonFinite { 0 };
    std::atomic<float> peak { 0.0f };
};

/** A host's background thread that saves the state now and then and restores an earlier one, as some hosts
    do while they autosave or undo. */
class HostStateKeeper final : public juce::Thread
{
public:
    // Starts its thread at once, unlike HostAudio, so the processor must be ready for use when
    // this is made.
    HostStateKeeper (juce::AudioProcessor& processorToKeep, juce::int64 seed)
        : juce::Thread ("stress state"), processor (processorToKeep), random (seed)
    {
        startThread();
    }

    // Allows 30 s, since a save or a restore may be under way and has to finish first.
    ~HostStateKeeper() override { stopThread (30000); }

    int getSaves() const noexcept { return saves.load(); }

private:
    void run() override
    {
        juce::MemoryBlock earlier;

        while (! threadShouldExit())
        {
            juce::MemoryBlock now;
            processor.getStateInformation (now);
            saves.fetch_add (1);

            // The first pass has nothing earlier and just keeps its save. After that, about one
            // pass in four restores the kept state and leaves it in place; the others replace it
            // with the newest save.
            if (! earlier.isEmpty() && random.nextInt (4) == 0)
                processor.setStateInformation (earlier.getData(), (int) earlier.getSize());
            else if (! now.isEmpty())
                earlier = now;

            // Pauses for 20 to 219 ms, so saves fall at changing moments of the other threads'
            // work.
            wait (20 + random.nextInt (200));
        }
    }

    juce::AudioProcessor& processor;
    juce::Random random;
    std::atomic<int> saves { 0 };
};

/** What a user and the host's message thread do meanwhile, one seeded action at a time. The last actions are
    kept, so that a failure says what led to it. */
class MessageThreadActions
{
public:
    MessageThreadActions (TarnwickSynthAP& synthToUse, juce::int64 seed, juce::StringArray presetNamesToLoad)
        : synth (synthToUse), random (seed), presetNames (std::move (presetNamesToLoad))
    {
        // Collects the effects that putEffectInSlot draws from: types the factory makes, and of
        // those only the ones with a list name that is not empty.
        for (const auto& type : getInternalPluginTypes())
            if (type.madeByFactory && *type.listName != 0)
                effects.push_back (makeInternalPluginDescription (type));
    }

    // An editor must be gone before its processor. The synth is only referred to here, so its
    // owner has to destroy this object first.
    ~MessageThreadActions() { editor.reset(); }

    void closeEditor() { editor.reset(); }

    void actOnce()
    {
        using Step = void (MessageThreadActions::*)();
        // Listing a step more than once makes it likelier: moving a parameter has 3 chances in 14,
        // filling a slot 2, and each other step 1.
        static constexpr std::array<Step, 14> steps {
            &MessageThreadActions::moveParameter,       &MessageThreadActions::moveParameter,
            &MessageThreadActions::moveParameter,       &MessageThreadActions::loadPreset,
            &MessageThreadActions::savePreset,          &MessageThreadActions::restoreHostState,
            &MessageThreadActions::putEffectInSlot,     &MessageThreadActions::putEffectInSlot,
            &MessageThreadActions::emptySlot,           &MessageThreadActions::addModulator,
            &MessageThreadActions::removeModulator,     &MessageThreadActions::connectModulator,
            &MessageThreadActions::changeModulatorKind, &MessageThreadActions::toggleEditor
        };

        (this->*steps[(size_t) random.nextInt ((int) steps.size())])();
    }

    juce::String describeLastActions() const { return lastActions.joinIntoString ("\n"); }

    int getNumActions() const noexcept { return numActions; }

private:
    // Called before the action itself, so that an action which hangs or fails is already the last
    // line of the list. Steps that return early because there is nothing to act on are not
    // counted.
    void note (const juce::String& action)
    {
        ++numActions;
        lastActions.add (action);

        if (lastActions.size() > 30)
            lastActions.remove (0);
    }

    void moveParameter()
    {
        const auto& parameters = synth.getParameters();
        auto* parameter = parameters[random.nextInt (parameters.size())];
        const float value = random.nextFloat();
        note ("user moves " + parameter->getName (40) + " to " + juce::String (value));
        // JUCE expects a user's change to lie between the begin and the end of a gesture, as a
        // mouse drag would have it.
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (value);
        parameter->endChangeGesture();
    }

    void loadPreset()
    {
        // Needs at least one name, which the test makes sure of before it builds this object.
        const auto& name = presetNames[random.nextInt (presetNames.size())];
        note ("load preset " + name);
        synth.loadPreset (name, true);
    }

    void savePreset()
    {
        note ("save preset");
        synth.saveUserPreset();
    }

    void restoreHostState()
    {
        // The first call always saves, as there is nothing to restore yet; later calls save or
        // restore with equal chance.
        if (random.nextBool() || savedState.isEmpty())
        {
            note ("host saves its state");
            synth.getStateInformation (savedState);
        }
        else
        {
            note ("host restores its state");
            synth.setStateInformation (savedState.getData(), (int) savedState.getSize());
        }
    }

    void putEffectInSlot()
    {
        const int slot = random.nextInt (numSlots);
        const auto& effect = effects[(size_t) random.nextInt ((int) effects.size())];
        note ("slot " + juce::String (slot) + " takes " + effect.name);

        // Either the host or the slot may be null, in which case the action is noted but changes
        // nothing.
        if (auto* host = synth.getEffectsHost())
            if (auto referencer = host->getSlot (slot))
                referencer->setPluginDescription (effect, true);
    }

    void emptySlot()
    {
        const int slot = random.nextInt (numSlots);
        note ("slot " + juce::String (slot) + " emptied");

        if (auto* host = synth.getEffectsHost())
            if (auto referencer = host->getSlot (slot))
                referencer->removePlugin();
    }

    // Gives 1 to numberOfTypes - 1, so kind 0 is never asked for.
    int anyModulatorKind() { return 1 + random.nextInt (AutoMod::numberOfTypes - 1); }

    void addModulator()
    {
        if (synth.getNumModulators() >= mostModulators)
            return removeModulator();

        const int kind = anyModulatorKind();
        note ("add modulator of kind " + juce::String (kind));
        synth.addModulator (kind);
    }

    void removeModulator()
    {
        if (synth.getNumModulators() == 0)
            return;

        const int index = random.nextInt (synth.getNumModulators());
        note ("remove modulator " + juce::String (index));
        synth.removeModulator (index);
    }

    void connectModulator()
    {
        if (synth.getNumModulators() == 0 || synth.getNumParams() == 0)
            return;

        const int index = random.nextInt (synth.getNumModulators());
        const int target = random.nextInt (synth.getNumParams());
        // One connection in four gets depth 0; the others lie between -1 and 1, so modulators pull
        // both ways.
        const float depth = random.nextInt (4) == 0 ? 0.0f : random.nextFloat() * 2.0f - 1.0f;

        if (auto* param = synth.getParam (target))
        {
            note ("modulator " + juce::String (index) + " drives " + param->getName (40) + " by "
                  + juce::String (depth));
            param->getValueObject()->setModScalar (index, depth);
        }
    }

    void changeModulatorKind()
    {
        if (synth.getNumModulators() == 0)
            return;

        const int index = random.nextInt (synth.getNumModulators());
        const int kind = anyModulatorKind();
        note ("modulator " + juce::String (index) + " becomes kind " + juce::String (kind));
        synth.setModulatorType (index, kind);
    }

    void toggleEditor()
    {
        if (editor != nullptr)
        {
            note ("close the editor");
            editor.reset();
            return;
        }

        note ("open the editor");
        // The caller owns the editor that JUCE returns, hence the unique_ptr. It may be null,
        // which the next check allows for.
        editor.reset (synth.createEditorIfNeeded());

        if (editor != nullptr)
        {
            // Gives the editor a window of its own, as it has no parent component to be shown in.
            editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
            editor->setVisible (true);
        }
    }

    TarnwickSynthAP& synth;
    juce::Random random;
    juce::StringArray presetNames;
    std::vector<juce::PluginDescription> effects;
    juce::MemoryBlock savedState;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::StringArray lastActions;
    int numActions = 0;
};

/** Acts on the message thread from a timer, at random pauses, until the run's time is up, and watches the audio
    thread meanwhile. JUCE's Linux message loop hands out messages until its queue is empty, and under the
    sanitizers an open editor's repaints and timers keep it from ever emptying: a loop that acted only between
    calls of runDispatchLoopUntil would never act again. Acting from a timer keeps the pace whatever the loop
    does, and closing the editor at the end lets the queue empty. */
class MessageThreadDriver final : private juce::Timer
{
public:
    MessageThreadDriver (MessageThreadActions& actionsToTake, const HostAudio& audioToWatch,
                         const HostStateKeeper& keeperToReport, const StressRun& run)
        : actions (actionsToTake),
          audio (audioToWatch),
          keeper (keeperToReport),
          pauses (run.seed + 3),
          start (juce::Time::getMillisecondCounterHiRes()),
          end (start + run.seconds * 1000.0),
          lastReport (start),
          lastProgress (start),
          lastBlocks (audio.getBlocks())
    {
        // Timer callbacks come on the message thread, so nothing happens until the test runs its
        // message loop.
        startTimer (1);
    }

    ~MessageThreadDriver() override { stopTimer(); }

    bool isDone() const noexcept { return done; }
    const juce::String& getStall() const noexcept { return stall; }

private:
    void timerCallback() override
    {
        // Acts before reading the clock, so the time that the action took counts towards the
        // checks below.
        actions.actOnce();
        const auto now = juce::Time::getMillisecondCounterHiRes();

        // A long run says how far it is, so that a slow one can be told from one that stopped moving.
        if (now - lastReport >= 30000.0)
        {
            lastReport = now;
            std::cout << "stress run: " << juce::roundToInt ((now - start) / 1000.0) << " s, "
                      << actions.getNumActions() << " actions, " << audio.getBlocks() << " blocks, "
                      << keeper.getSaves() << " background saves" << std::endl;
        }

        // The audio thread must never wait on what the message thread does.
        if (audio.getBlocks() != lastBlocks)
        {
            // A long action is not mistaken for a stall: if the audio went on meanwhile, the count
            // has changed by the time the action returns and the 20 s begin again.
            lastBlocks = audio.getBlocks();
            lastProgress = now;
        }
        else if (now - lastProgress >= 20000.0)
        {
            stall = "the audio thread stalled after\n" + actions.describeLastActions();
        }

        if (now >= end || stall.isNotEmpty())
        {
            // The order matters to the waiting test: the timer and the editor are finished with
            // before done lets its loop end.
            stopTimer();
            actions.closeEditor();
            done = true;
            return;
        }

        // Restarting the timer replaces its interval, so each action follows a fresh pause of 1 to
        // 40 ms.
        startTimer (1 + pauses.nextInt (40));
    }

    MessageThreadActions& actions;
    const HostAudio& audio;
    const HostStateKeeper& keeper;
    juce::Random pauses;
    // Members are initialised in the order of their declaration, so start has to stay ahead of
    // end, lastReport and lastProgress, which take their values from it.
    const double start, end;
    double lastReport, lastProgress;
    juce::int64 lastBlocks;
    juce::String stall;
    bool done = false;
};

std::unique_ptr<TarnwickSynthAP> makeSynthAsTheEntryDoes()
{
    auto synth = std::make_unique<TarnwickSynthAP>();
    synth->setTopLevel (true);
    synth->registerParameters();
    // Waits for the synth to be idle, so that the presets and the first state are not saved while
    // it is still loading.
    SynthRig::waitUntilIdle (*synth);
    return synth;
}

/** Saves a few user presets of distinct sounds for the run to load. */
juce::StringArray savePresets (TarnwickSynthAP& synth)
{
    juce::StringArray names;

    for (int i = 0; i < 3; ++i)
    {
        const auto name = "Stress Sound " + juce::String (i + 1);
        auto* cutoff = synth.getParam (TarnwickSynthAP::filterFreqParam);
        // Sets the cutoff to 0.3, 0.5 and 0.7 in turn. The synth is left with the third sound,
        // which is therefore the one in the start state that the test takes next.
        cutoff->setValueNotifyingHost (0.3f + 0.2f * (float) i);
        synth.getMetaTree().setProperty ("name", name, nullptr);

        // Only names that were really saved are returned, so the caller can tell from their number
        // whether a save failed.
        if (synth.saveUserPreset())
            names.add (name);
    }

    return names;
}

bool settles (InternalPlugin& processor)
{
    return tarnwick::waitUntil ([&] { return ! processor.isBusy() && ! processor.isApplyingReceivedState(); }, 60s);
}
} // namespace

TEST (Stress, NotesAutomationPresetsSlotsModulatorsAndEditorsAtOnceLeaveAPlayableSynth)
{
    const auto run = StressRun::fromEnvironment();
    std::cout << "stress run: seed " << run.seed << ", " << run.seconds << " s" << std::endl;

    auto synth = makeSynthAsTheEntryDoes();
    const auto presetNames = savePresets (*synth);
    // Stops here if a save failed, because the actions draw from these names.
    ASSERT_EQ (presetNames.size(), 3);

    juce::MemoryBlock startState;
    synth->getStateInformation (startState);

    // Made outside the block below, since its list of last actions is still needed for the
    // messages after the threads have ended.
    MessageThreadActions actions (*synth, run.seed, presetNames);
    juce::int64 blocksPlayed = 0, nonFiniteSamples = 0;
    int stateSaves = 0;

    {
        // At the end of this block the objects go in reverse order: the driver's timer first, then
        // the state thread, and the audio thread last. The same happens when the assertion inside
        // leaves the test early.
        HostAudio audio (*synth, run.seed + 1);
        audio.startThread (juce::Thread::Priority::high);
        HostStateKeeper keeper (*synth, run.seed + 2);

        MessageThreadDriver driver (actions, audio, keeper, run);

        while (! driver.isDone())
            ProcessorRig::runMessageLoop (100ms);

        ASSERT_TRUE (driver.getStall().isEmpty()) << driver.getStall();
        // The counters are copied out here because the objects that hold them end with the block.
        stateSaves = keeper.getSaves();
        blocksPlayed = audio.getBlocks();
        nonFiniteSamples = audio.getNonFiniteSamples();
    }

    std::cout << "stress run: " << actions.getNumActions() << " actions, " << blocksPlayed << " blocks, " << stateSaves
              << " background saves" << std::endl;

    EXPECT_EQ (nonFiniteSamples, 0) << actions.describeLastActions();
    // Shows that the audio really ran. The block lengths average about 309 samples, so the default
    // 3 s come to some 465 blocks when the thread keeps pace.
    EXPECT_GT (blocksPlayed, 100);
    ASSERT_TRUE (settles (*synth)) << "still loading after\n" << actions.describeLastActions();

    // Afterwards the synth takes its first state back and plays it as before.
    synth->setStateInformation (startState.getData(), (int) startState.getSize());
    // Gives work that the restore has posted time to begin, so that settles does not look before
    // there is anything to wait for.
    ProcessorRig::runMessageLoop (50ms);
    ASSERT_TRUE (settles (*synth));

    // Drives the same synth, which is only right now that HostAudio has gone and no other thread
    // renders it.
    ProcessorRig rig (*synth, sampleRate, preparedBlockSize);
    // The result is dropped, so that sound still ringing from the run has time to fade before the
    // note is measured.
    rig.render (200ms);
    const auto heard = rig.hold (60, 500ms);
    // A synth that survived but fell silent fails here, which the checks for finite samples would
    // not notice.
    EXPECT_GT (peakDb (heard), -30.0) << actions.describeLastActions();
}
