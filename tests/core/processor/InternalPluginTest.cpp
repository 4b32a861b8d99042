/*
 * Checks the base class of the processors through TestProcessor, the smallest one possible, which
 * outputs a constant and can be held inside its audio step or inside a state apply. Rig stands in
 * for the host: it gives a play head, prepares the processor and sends blocks. A received state is
 * applied by a load/save thread, after the audio has faded out or no block has come for a while,
 * so tests give a state, turn the message loop with or without audio, and then compare. The rest
 * covers layouts, oversampling, clipping, mixing, modulators, live mode and presets.
 */
#include "core/processor/InternalPlugin.h"
#include "core/modulation/ADSRMod.h"
#include "core/presets/PresetFiles.h"
#include "core/shared/MySharedData.h"
#include "support/StandInService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace tarnwick;

namespace
{

/** A play head at a fixed tempo and time signature, as a host gives it. */
class HostPlayHead final : public juce::AudioPlayHead
{
public:
    HostPlayHead (double bpm = 120.0, int numerator = 4)
    {
        position.setBpm (bpm);
        position.setTimeSignature (juce::AudioPlayHead::TimeSignature { numerator, 4 });
        // The position stays at 0 however many blocks are played, as nothing here moves it on.
        position.setPpqPosition (0.0);
        position.setIsPlaying (true);
    }

    juce::Optional<PositionInfo> getPosition() const override { return position; }

    PositionInfo position;
};

/** Owns a processor's parameter that was never registered, and so never handed to the host processor. As a
    base before the processor it goes after it, as a registered one would. */
struct UnregisteredParameter
{
    std::unique_ptr<MidiParam> parameter;
};

/** The smallest processor: a linear 0..100 parameter, and a steady output of 0.5 from its own step. */
class TestProcessor : private UnregisteredParameter, public InternalPlugin
{
public:
    explicit TestProcessor (juce::String nameToUse = "Test Processor")
        : InternalPlugin (BusesProperties()
                              .withInput ("In", juce::AudioChannelSet::stereo(), true)
                              .withOutput ("Out", juce::AudioChannelSet::stereo(), true)),
          name (std::move (nameToUse))
    {
        // The parameter is put on the list here but not registered with the host processor. That
        // happens only in a test that calls registerParameters().
        params.add (&level);
        level.setRange (0.0f, 100.0f);
        level.setPlainValue (50.0f);
    }

    ~TestProcessor() override
    {
        // Has to come first and in this class: the load/save thread calls loadCustomState(), which
        // uses members that are gone once this destructor has ended.
        stopWorkers();

        // A registered parameter belongs to the host processor, which deletes it. Otherwise it
        // passes to the base above, so that it is deleted exactly once and only after
        // InternalPlugin is done with it.
        if (! getParameters().contains (&level))
            parameter.reset (&level);
    }

    const juce::String getName() const override { return name; }

    void prepare (double rate, int blockLength) override
    {
        preparedRate = rate;
        preparedBlock = blockLength;
    }

    void processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        inStep = true;

        // The exchange clears the request, so only one step is held and later blocks run through.
        if (holdStep.exchange (false))
        {
            stepEntered.signal();
            // Limited to five seconds, so that a test that fails before releasing the step does
            // not hang for good.
            stepReleased.wait (5000);
        }

        lastBlockLength = buffer.getNumSamples();

        for (int c = 0; c < buffer.getNumChannels(); ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), output, buffer.getNumSamples());

        inStep = false;
    }

    juce::Component* createUI() override { return nullptr; }

    void saveCustomState (juce::ValueTree tree) override { tree.setProperty ("custom", customValue, nullptr); }

    void loadCustomState (juce::ValueTree tree) override
    {
        // Holds the apply on the thread it runs on until a test signals, for at most five seconds.
        if (holdApply)
            released.wait (5000);

        // Once true it stays true, so a single apply inside a step is still seen at the end of a
        // test.
        appliedInsideStep = appliedInsideStep || inStep;

        customValue = tree.getProperty ("custom", 0);
    }

    void setMetaForTest (juce::ValueTree entry) { meta = entry; }
    juce::ValueTree getPresetTreeForTest() const { return preset; }

    void setModulator (int index, AutoMod* modulator)
    {
        // The lock keeps the list from changing while other code goes through it.
        const juce::ScopedLock sl (modsLock);
        modulators.set (index, modulator);
    }

    juce::String name;
    // Made with new and held by reference because a registered parameter is deleted by the host
    // processor. A plain member would be destroyed a second time.
    MidiParam& level = *new MidiParam ("Level", { 0.0f, 1.0f });
    float output = 0.5f;
    double preparedRate = 0.0;
    int preparedBlock = 0, lastBlockLength = 0;
    int customValue = 0;
    std::atomic<bool> holdApply { false };
    juce::WaitableEvent released;
    // Atomic because the test sets or reads these flags while the audio or load/save thread uses
    // them.
    std::atomic<bool> holdStep { false }, inStep { false }, appliedInsideStep { false };
    juce::WaitableEvent stepEntered, stepReleased;
};

/** A modulator whose output is a constant. */
class ConstantModulator final : public AutoMod
{
public:
    // The type has to be something other than plain, since a plain modulator contributes nothing.
    explicit ConstantModulator (float valueToUse) : value (valueToUse) { modType = AutoMod::waveGeneratorType; }

    void process (const ModState::Ptr& modState) override { modState->value = value; }

    float value;
};

void runMessageLoop (int milliseconds)
{
    // Callbacks posted to the message thread are delivered only while this loop turns, so a test
    // that merely slept would wait for them in vain.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Turns the message loop until the processor has applied what it was given, without audio. */
void waitUntilIdle (InternalPlugin& processor)
{
    // Gives work that is started from the message loop the time to begin before isBusy() is asked.
    // After that it waits for about four seconds at most, and the caller's checks tell whether the
    // work was done.
    runMessageLoop (50);

    for (int i = 0; i < 200 && processor.isBusy(); ++i)
        runMessageLoop (20);
}

// Stands in for the host. The processor must outlive the last use of the rig, and since it is
// given a pointer to the rig's play head, no block may be played once the rig is gone.
struct Rig
{
    explicit Rig (InternalPlugin& p, double rate = 48000.0, int block = 480) : processor (p), blockSize (block)
    {
        processor.setPlayHead (&playHead);
        // Preparing happens in the constructor, so oversampling and top level have to be set
        // before a rig is made.
        processor.prepareToPlay (rate, blockSize);
    }

    juce::AudioBuffer<float> process (float input = 0.0f, int blocks = 1)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);

        for (int b = 0; b < blocks; ++b)
        {
            // The block is processed in place, so the input is written again for every block. The
            // buffer returned holds the output of the last one.
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (c), input, blockSize);

            juce::MidiBuffer midi;
            processor.processBlock (buffer, midi);
        }

        return buffer;
    }

    /** Plays blocks until the load/save thread has applied what it was given. */
    void settle()
    {
        runMessageLoop (50);

        for (int i = 0; i < 200 && processor.isBusy(); ++i)
        {
            // Blocks are played between the waits because an apply waits for the fade, which moves
            // on only with audio. waitUntilIdle() covers the case without any.
            process();
            runMessageLoop (20);
        }
    }

    InternalPlugin& processor;
    HostPlayHead playHead;
    int blockSize;
};

} // namespace

TEST (InternalPlugin, DescribesItselfAsANativePlugin)
{
    TestProcessor processor;
    juce::PluginDescription description;
    processor.fillInPluginDescription (description);

    EXPECT_EQ (description.category, "Native");
    EXPECT_EQ (description.pluginFormatName, "custom");
    EXPECT_EQ (description.version, "9.0.9");
    EXPECT_EQ (description.manufacturerName, "Bellmoor Software");
    EXPECT_EQ (description.uniqueId, -1);
    EXPECT_FALSE (description.isInstrument);
}

TEST (InternalPlugin, TheRecorderLengthPutsOneBarAtTheMiddleOfItsTravel)
{
    TestProcessor processor;
    auto& length = processor.recordLength;
    EXPECT_EQ (length.getPlainValue(), 1.0f);
    // One bar is four times 0.25 and a quarter of 4, so the middle of the travel is the middle in
    // ratio. On a straight line one bar would sit at 0.75 / 3.75 = 0.2.
    EXPECT_NEAR (length.getNormalisableRange().convertTo0to1 (1.0f), 0.5f, 1e-4f);

    const std::pair<float, float> travel[] { { 0.0f, 0.25f }, { 0.5f, 1.0f }, { 1.0f, 4.0f } };

    for (const auto& [position, bars] : travel)
    {
        length.setNormalisedValue (position, false, 0.0);
        EXPECT_NEAR (length.getPlainValue(), bars, 1e-4f) << position;
    }
}

TEST (InternalPlugin, AcceptsOnlyMatchingMonoOrStereoLayouts)
{
    TestProcessor processor;
    const auto mono = juce::AudioChannelSet::mono(), stereo = juce::AudioChannelSet::stereo();

    struct Case
    {
        juce::AudioChannelSet in, out;
        bool accepted;
    };

    // Equal input and output are not enough: three channels and disabled buses match too and are
    // refused.
    for (const auto& c : { Case { mono, mono, true }, Case { stereo, stereo, true }, Case { mono, stereo, false },
                           Case { juce::AudioChannelSet::createLCR(), juce::AudioChannelSet::createLCR(), false },
                           Case { juce::AudioChannelSet::disabled(), juce::AudioChannelSet::disabled(), false } })
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.accepted) << c.in.getDescription();
    }

    // A layout with no input bus at all is accepted, as an instrument has.
    juce::AudioProcessor::BusesLayout instrument;
    instrument.outputBuses.add (stereo);
    EXPECT_TRUE (processor.isBusesLayoutSupported (instrument));
}

TEST (InternalPlugin, PassesBlocksUnchangedUntilPrepared)
{
    TestProcessor processor;
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    buffer.setSample (0, 10, 0.25f);
    juce::MidiBuffer midi;

    processor.processBlock (buffer, midi);

    EXPECT_EQ (buffer.getSample (0, 10), 0.25f);
    // The length is recorded by the processor's own step, so zero shows that the step never ran.
    EXPECT_EQ (processor.lastBlockLength, 0);
}

TEST (InternalPlugin, TopLevelOutputRunsOversampledAndThroughTheSoftClipper)
{
    TestProcessor processor;
    processor.oversamplingFactor = 2;
    processor.setTopLevel (true);
    Rig rig (processor, 48000.0, 256);

    // The processor's own step sees the oversampled side: 48000 * 2 = 96000 Hz and 256 * 2 = 512
    // samples, while the host's block stays at 256.
    EXPECT_EQ (processor.preparedRate, 96000.0);
    EXPECT_EQ (processor.preparedBlock, 512);

    processor.output = 3.0f;
    // 20 blocks of 256 are 5120 samples, just beyond the 4800 of the fade-in, so the last block is
    // at full level.
    auto buffer = rig.process (0.0f, 20);

    EXPECT_EQ (processor.lastBlockLength, 512);
    EXPECT_EQ (buffer.getNumSamples(), 256);
    // The steady 3.0 is far beyond the clipper's range and comes out at its ceiling of 1.25. The
    // wide tolerance leaves room for the resampling.
    EXPECT_NEAR (buffer.getSample (0, 200), 1.25f, 0.01f);
}

TEST (InternalPlugin, SoftClipperShape)
{
    struct Case
    {
        float in, out;
    };

    // Up to 1 the sample passes unchanged, and from 1.5 on it stays at 1.25. The value between
    // fits 1.25 - (1.5 - x)^2: for 1.25 that is 1.25 - 0.0625 = 1.1875, and the curve meets both
    // ends without a step.
    for (const auto& c : { Case { 1.0f, 1.0f }, Case { -1.0f, -1.0f }, Case { 0.5f, 0.5f }, Case { 1.25f, 1.1875f },
                           Case { 1.5f, 1.25f }, Case { 7.0f, 1.25f }, Case { -3.0f, -1.25f },
                           // What is not a number, or infinite, becomes silence rather than an offset.
                           Case { std::numeric_limits<float>::quiet_NaN(), 0.0f },
                           Case { std::numeric_limits<float>::infinity(), 0.0f },
                           Case { -std::numeric_limits<float>::infinity(), 0.0f } })
        EXPECT_FLOAT_EQ (softClipSample (c.in), c.out) << c.in;
}

TEST (InternalPlugin, LongBlocksAreProcessedInPieces)
{
    TestProcessor processor;
    Rig rig (processor, 48000.0, 128);
    // Raised after preparing, so the host now sends far more than the 128 samples it announced.
    rig.blockSize = 1000;
    auto buffer = rig.process (0.0f, 10);

    // Seven pieces of 128 make 896, and the last piece holds the remaining 104. The check of
    // sample 999 shows that the tail was processed as well.
    EXPECT_EQ (processor.lastBlockLength, 1000 - 7 * 128);
    EXPECT_NEAR (buffer.getSample (1, 999), 0.5f, 1.0e-6f);
}

TEST (InternalPlugin, MixesHalfProcessedHalfDryAndDisabledGoesDry)
{
    TestProcessor processor;
    processor.setTopLevel (true);
    Rig rig (processor);
    processor.mixParam.setPlainValue (50.0f);

    // The nodes fade in over 100 ms after construction.
    auto buffer = rig.process (0.1f, 20);
    // Half of the processed 0.5 and half of the dry 0.1 make 0.25 + 0.05 = 0.3.
    EXPECT_NEAR (buffer.getSample (0, 100), 0.5f * 0.5f + 0.5f * 0.1f, 1.0e-4f);

    processor.enabledParam.setPlainValue (0.0f);
    // Disabling fades as well, so two blocks are played and only the last sample is compared with
    // the input.
    buffer = rig.process (0.1f, 2);
    EXPECT_NEAR (buffer.getSample (0, 479), 0.1f, 1.0e-4f);
}

TEST (InternalPlugin, ModulatorsMoveAParameterWithoutChangingItsHostValue)
{
    TestProcessor processor;
    processor.setTopLevel (true);
    processor.setNumModulators (3);

    auto* valueObject = processor.level.getValueObject();
    valueObject->setModScalar (0, 0.5f);
    valueObject->setModScalar (1, 1.0f);

    // Modulators with known outputs; the plain one left at index 2 contributes nothing, even with a depth.
    processor.setModulator (0, new ConstantModulator (0.8f));
    processor.setModulator (1, new ConstantModulator (-0.2f));
    valueObject->setModScalar (2, 1.0f);

    Rig rig (processor);
    rig.process();

    // The depths scale the outputs and the sum is added to the normalised value: 0.5 + 0.5 * 0.8 +
    // 1.0 * -0.2 = 0.7, which is 70 on the range of 0 to 100. The host still reads the unmodulated
    // 0.5.
    EXPECT_NEAR (processor.level.getPlainValue(), 70.0f, 0.01f);
    EXPECT_NEAR (processor.level.getValue(), 0.5f, 1.0e-6f);
}

TEST (InternalPlugin, RemovingAModulatorMovesDepthsDown)
{
    TestProcessor processor;
    processor.setNumModulators (3);
    auto* valueObject = processor.level.getValueObject();
    valueObject->setModScalar (1, 0.25f);
    valueObject->setModScalar (2, 0.75f);

    // Depths are stored by modulator index. If they stayed put, the former modulator 2, now at
    // index 1, would play with the removed one's 0.25.
    processor.removeModulator (1);

    EXPECT_EQ (processor.getNumModulators(), 2);
    EXPECT_FLOAT_EQ (valueObject->getModScalar (1), 0.75f);
    // The slot that became free is cleared, so a modulator added later starts without a depth.
    EXPECT_FLOAT_EQ (valueObject->getModScalar (2), 0.0f);
}

TEST (InternalPlugin, RefusesUnknownModulatorTypes)
{
    TestProcessor processor;
    EXPECT_EQ (processor.addModulator (6), nullptr);
    EXPECT_EQ (processor.addModulator (-1), nullptr);
    // Still the one modulator that a new processor has, so a refused type leaves no empty place in
    // the list.
    EXPECT_EQ (processor.getNumModulators(), 1);
}

TEST (InternalPlugin, HostStateHoldsTheTreeAndRestoresWithoutAudio)
{
    // Only these bytes pass from the saving processor to the restored one, which is built after
    // the first is gone.
    juce::MemoryBlock blob;
    {
        TestProcessor processor ("Tarnwick-Synth Test");
        processor.level.setPlainValue (12.5f);
        processor.customValue = 7;
        // Ten modulators with a depth on the last check that a state is not limited to the first
        // few.
        processor.setNumModulators (10);
        processor.level.getValueObject()->setModScalar (9, 0.3f);
        processor.getStateInformation (blob);

        auto tree = juce::ValueTree::readFromData (blob.getData(), blob.getSize());
        // The hyphen and the space are dropped from the name to form the type. Other tests ask
        // getStateType() for it instead of building it.
        EXPECT_EQ (tree.getType().toString(), "TarnwickSynthTest");

        for (auto* key : { "session", "inNode", "outNode", "mod0", "mod9", "Level", "intPlugEnabled" })
            EXPECT_TRUE (tree.getChildWithName (key).isValid()) << key;

        EXPECT_EQ ((int) tree["numOfMods"], 10);
    }

    TestProcessor restored ("Tarnwick-Synth Test");
    EXPECT_EQ (restored.lastStateTime.load(), 0u);
    const auto before = juce::Time::getMillisecondCounter();
    restored.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_GE (restored.lastStateTime.load(), before) << "the time the state arrived";
    EXPECT_LE (restored.lastStateTime.load(), juce::Time::getMillisecondCounter());

    // A save made straight away holds what was received, even before it is applied.
    juce::MemoryBlock again;
    // The state is still waiting to be applied here. A save of the live values would give the
    // initial 0 for "custom" and lose what the host has just sent.
    restored.getStateInformation (again);
    auto saved = juce::ValueTree::readFromData (again.getData(), again.getSize());
    EXPECT_EQ ((int) saved["custom"], 7);

    // No audio runs: the apply goes ahead once no block has arrived for a while.
    waitUntilIdle (restored);

    EXPECT_FALSE (restored.isBusy());
    EXPECT_NEAR (restored.level.getPlainValue(), 12.5f, 1.0e-3f);
    EXPECT_EQ (restored.customValue, 7);
    EXPECT_EQ (restored.getNumModulators(), 10);
    EXPECT_NEAR (restored.level.getValueObject()->getModScalar (9), 0.3f, 1.0e-4f);
}

TEST (InternalPlugin, InLiveModeEnabledFollowsWhetherAControlIsHeld)
{
    const auto enabledBecomes = [] (TestProcessor& p, float value)
    {
        // The change arrives through the message loop, so it is polled for up to about a second.
        for (int i = 0; i < 100 && ! juce::exactlyEqual (p.enabledParam.getPlainValue(), value); ++i)
            runMessageLoop (10);

        return juce::exactlyEqual (p.enabledParam.getPlainValue(), value);
    };

    TestProcessor processor;
    // Gestures reach a processor only through a parameter that is registered with it.
    processor.registerParameters();
    processor.setLiveMode (true);

    // The gestures reach the processor as a host's parameter listener hears them.
    processor.level.beginGesture();
    EXPECT_TRUE (enabledBecomes (processor, 1.0f));
    processor.level.endGesture();
    EXPECT_TRUE (enabledBecomes (processor, 0.0f)) << "releasing the last control switches the processor off";
    processor.level.beginGesture();
    EXPECT_TRUE (enabledBecomes (processor, 1.0f)) << "grabbing one switches it on";
    processor.level.endGesture();
    EXPECT_TRUE (enabledBecomes (processor, 0.0f));

    // Out of live mode the gestures leave it alone.
    processor.setLiveMode (false);
    processor.level.beginGesture();
    // Waits for a change that must not come. The value is still 0 from the release above.
    runMessageLoop (100);
    EXPECT_EQ (processor.enabledParam.getPlainValue(), 0.0f);
    processor.level.endGesture();
    // Tried from the other side too: with the processor on, a full grab and release would switch
    // it off if live mode were still in force.
    processor.enabledParam.setPlainValue (1.0f);
    processor.level.beginGesture();
    processor.level.endGesture();
    runMessageLoop (100);
    EXPECT_EQ (processor.enabledParam.getPlainValue(), 1.0f);
}

/** A processor that holds another inside, as a delay holds its taps' filters, and hands it its part of each
    state that it applies. */
class ProcessorWithNested final : public TestProcessor
{
public:
    // The nested processor is a member here and is destroyed before the base destructor runs. The
    // thread that hands it state has to be stopped while it still exists.
    ~ProcessorWithNested() override { stopWorkers(); }

    void saveCustomState (juce::ValueTree tree) override
    {
        TestProcessor::saveCustomState (tree);
        nested.writeNestedState (tree);
    }

    void loadCustomState (juce::ValueTree tree) override
    {
        TestProcessor::loadCustomState (tree);
        // Only hands the part over. The nested processor applies it later on its own thread, so
        // this apply can end before the nested one does.
        nested.readNestedState (tree);
    }

    TestProcessor nested { "Nested" };
};

TEST (InternalPlugin, AStateCountsAsAppliedOnlyOnceTheProcessorsNestedInsideHaveAppliedTheirParts)
{
    ProcessorWithNested processor;
    processor.nested.customValue = 9;
    const auto state = processor.createStateTree (false);
    // The state already holds the 9, so finding it again at the end can only come from the apply.
    processor.nested.customValue = 0;

    // The nested processor applies its part on a thread of its own, after the outer apply has ended: an offline
    // render or a save must not take the state for applied meanwhile.
    processor.nested.holdApply = true;
    processor.setStateTree (state, false);
    // The moment that matters: the outer apply has ended and the nested one is still held. A flag
    // that looked only at the outer processor would already report the state as applied.
    ASSERT_TRUE (waitUntil ([&] { return processor.nested.isLoading() && ! processor.isLoading(); }));
    EXPECT_TRUE (processor.isApplyingReceivedState());

    processor.nested.holdApply = false;
    processor.nested.released.signal();
    ASSERT_TRUE (waitUntil ([&] { return ! processor.isApplyingReceivedState(); }));
    EXPECT_EQ (processor.nested.customValue, 9);
}

TEST (InternalPlugin, StateWithoutModulatorCountMakesFourAndHugeCountsAreBounded)
{
    struct Case
    {
        juce::var count;
        int expected;
    };

    // A missing count gives four, a negative one gives none, and a huge one stops at 256 instead
    // of making a hundred million modulators.
    for (const auto& c : { Case { juce::var(), 4 }, Case { -3, 0 }, Case { 100000000, 256 } })
    {
        TestProcessor processor;
        juce::ValueTree tree (processor.getStateType());
        tree.getOrCreateChildWithName ("Level", nullptr);

        if (! c.count.isVoid())
            tree.setProperty ("numOfMods", c.count, nullptr);

        processor.setStateTree (tree, false);
        Rig rig (processor);
        rig.settle();

        EXPECT_EQ (processor.getNumModulators(), c.expected) << c.count.toString();
    }
}

TEST (InternalPlugin, AModulatorSavedWithoutItsTypeIsKnownByItsParameters)
{
    TestProcessor processor;
    juce::ValueTree tree (processor.getStateType());
    tree.getOrCreateChildWithName ("Level", nullptr);
    tree.setProperty ("numOfMods", 2, nullptr);
    auto saved = tree.getOrCreateChildWithName ("mod1", nullptr);
    // An attack time is the only hint in "mod1" to what it was. "mod0" has no saved part at all
    // and becomes a plain modulator.
    saved.getOrCreateChildWithName ("Attack", nullptr).setProperty ("value", 250.0, nullptr);

    processor.setStateTree (tree, false);
    Rig rig (processor);
    rig.settle();

    ASSERT_EQ (processor.getNumModulators(), 2);
    EXPECT_EQ (processor.getModulator (0)->modType, AutoMod::plainType);
    auto envelope = processor.getModulator (1);
    EXPECT_EQ (envelope->modType, AutoMod::envelopeType);
    auto* adsr = dynamic_cast<ADSRMod*> (envelope.get());
    ASSERT_NE (adsr, nullptr);
    EXPECT_NEAR (adsr->attack.getPlainValue(), 250.0f, 0.01f) << "and loaded as one";
}

TEST (InternalPlugin, TopLevelIgnoresSavedEnabledButANestedProcessorRestoresIt)
{
    for (bool topLevel : { true, false })
    {
        TestProcessor processor;
        processor.setTopLevel (topLevel);
        auto tree = processor.createStateTree (true);
        // The saved state says off while the live value is then set to on, so the result shows
        // which of the two won.
        tree.getChildWithName ("intPlugEnabled").setProperty ("value", 0.0f, nullptr);
        processor.enabledParam.setPlainValue (1.0f);

        processor.setStateTree (tree, true);
        Rig rig (processor);
        rig.settle();

        EXPECT_EQ (processor.enabledParam.getPlainValue(), topLevel ? 1.0f : 0.0f) << topLevel;
    }
}

TEST (InternalPlugin, IgnoresDataThatIsNoState)
{
    TestProcessor processor;
    processor.level.setPlainValue (33.0f);

    // The fixed seed gives the same junk in every run, so a failure can be repeated.
    juce::Random random (42);

    for (int size : { 1, 7, 64, 4096 })
    {
        juce::MemoryBlock junk ((size_t) size);

        for (size_t i = 0; i < junk.getSize(); ++i)
            junk[i] = (char) random.nextInt (256);

        processor.setStateInformation (junk.getData(), (int) junk.getSize());
    }

    juce::MemoryBlock good;
    processor.getStateInformation (good);
    // Half of a real state begins exactly like a valid one, so a look at its first bytes would not
    // reveal that it is cut short.
    processor.setStateInformation (good.getData(), (int) good.getSize() / 2);

    Rig rig (processor);
    rig.settle();
    EXPECT_NEAR (processor.level.getPlainValue(), 33.0f, 1.0e-3f);
}

TEST (InternalPlugin, AStateClaimingABillionPropertiesIsRefusedWithoutReadingThem)
{
    // As a nested effect's state reads when a digit of its hexadecimal text is lost: the counts that
    // follow are any numbers at all.
    TestProcessor processor;
    processor.level.setPlainValue (33.0f);
    juce::MemoryOutputStream damaged;
    damaged.writeString (processor.getStateType());
    // A stored tree begins with its type, followed by the number of properties. This one claims a
    // billion and then ends after a single name.
    damaged.writeCompressedInt (1'000'000'000);
    damaged.writeString ("Level");

    const auto started = std::chrono::steady_clock::now();
    processor.setStateInformation (damaged.getData(), (int) damaged.getDataSize());

    EXPECT_FALSE (processor.isApplyingReceivedState()) << "nothing was taken for a state";
    // Working through a billion claimed properties would take far longer than five seconds, so the
    // limit shows that the count was refused first.
    EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::seconds (5));
    Rig rig (processor);
    rig.settle();
    EXPECT_NEAR (processor.level.getPlainValue(), 33.0f, 1.0e-3f);
}

TEST (InternalPlugin, AHostStateFollowedByMoreBytesStillRestores)
{
    juce::MemoryBlock blob;
    {
        TestProcessor saved;
        saved.level.setPlainValue (12.5f);
        saved.getStateInformation (blob);
    }

    blob.append ("host's own bytes", 16);
    TestProcessor restored;
    // The size passed includes the 16 extra bytes, so reading must stop at the end of the tree and
    // not insist that all the data is used.
    restored.setStateInformation (blob.getData(), (int) blob.getSize());
    Rig rig (restored);
    rig.settle();
    EXPECT_NEAR (restored.level.getPlainValue(), 12.5f, 1.0e-3f);
}

TEST (InternalPlugin, FadesToDryWhileAStateIsApplied)
{
    TestProcessor processor;
    processor.setTopLevel (true);
    Rig rig (processor);
    // Ten blocks of 480 are the 4800 samples of the fade-in, so the processor is heard in full
    // before the state arrives.
    rig.process (0.1f, 10);

    processor.holdApply = true;
    processor.setStateTree (processor.createStateTree (false), false);
    runMessageLoop (10);

    // The apply is still held, so the last sample has to equal the input of 0.1: the processor has
    // faded out and passes the dry signal instead of its 0.5.
    auto buffer = rig.process (0.1f, 2);
    EXPECT_TRUE (processor.isLoading());
    EXPECT_NEAR (buffer.getSample (0, 479), 0.1f, 1.0e-4f);

    processor.holdApply = false;
    processor.released.signal();
    rig.settle();
    buffer = rig.process (0.1f, 2);
    EXPECT_NEAR (buffer.getSample (0, 479), 0.5f, 1.0e-4f);
}

TEST (InternalPlugin, AStateSentDuringTheProcessorsOwnStepIsNeverAppliedInsideIt)
{
    // Sent in the first block after a prepare, and in a step that runs longer than the apply waits for a host
    // that has stopped sending blocks.
    for (int heldMs : { 50, 800 })
    {
        SCOPED_TRACE ("own step held for " + juce::String (heldMs) + " ms");
        TestProcessor processor;
        Rig rig (processor);

        // The longer case starts from a processor already heard, so the apply has a fade to wait
        // for. The shorter one sends the state in the very first block.
        if (heldMs > 500)
            rig.process (0.1f, 10); // heard: the fade stands at full

        std::atomic<bool> playing { true };
        // Set before the thread starts, so that its first step is the one held.
        processor.holdStep = true;
        std::thread audio (
            [&]
            {
                while (playing)
                {
                    rig.process (0.1f);
                    juce::Thread::sleep (2);
                }
            });

        ASSERT_TRUE (processor.stepEntered.wait (5000));
        auto tree = processor.createStateTree (true);
        // A value other than the initial 0 makes the moment of the apply visible in customValue.
        tree.setProperty ("custom", 3, nullptr);
        processor.setStateTree (tree, true);
        // The step is held all this time. In the 800 ms case the silence outlasts the wait for a
        // host that has stopped, yet the processor is still inside its step and the apply has to
        // hold back.
        runMessageLoop (heldMs); // the load/save thread starts meanwhile
        processor.stepReleased.signal();

        for (int i = 0; i < 200 && processor.customValue != 3; ++i)
            runMessageLoop (10);

        playing = false;
        audio.join();
        EXPECT_EQ (processor.customValue, 3);
        EXPECT_FALSE (processor.appliedInsideStep);
    }
}

TEST (InternalPlugin, BlocksOfNoSamplesAloneStillLetAReceivedStateApplyWithinASecond)
{
    TestProcessor processor;
    Rig rig (processor);
    rig.process (0.1f, 10);

    auto tree = processor.createStateTree (true);
    tree.setProperty ("custom", 4, nullptr);
    processor.setStateTree (tree, true);

    // A host that flushes parameters sends blocks without samples, here every 10 ms.
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    const auto start = juce::Time::getMillisecondCounter();

    // The loop may run for three seconds so that it ends in any case, while the check after it
    // demands less than one.
    while (processor.customValue != 4 && juce::Time::getMillisecondCounter() - start < 3000)
    {
        processor.processBlock (empty, midi);
        runMessageLoop (10);
    }

    EXPECT_EQ (processor.customValue, 4);
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 1000u);

    // Blocks with samples bring the processor back in.
    rig.process (0.1f, 2);
    EXPECT_NEAR (rig.process (0.1f).getSample (0, 479), 0.5f, 1.0e-4f);
}

TEST (InternalPlugin, AnApplyCutShortByAPresetLoadNoLongerStandsInForLaterSaves)
{
    TestProcessor processor;
    Rig rig (processor);
    rig.process (0.1f, 10); // the processor is heard, so an apply first waits for its fade
    processor.level.setPlainValue (20.0f);
    const auto received = processor.createStateTree (true);

    processor.setStateTree (received, true);
    // Called directly, so the apply starts now and not at some later turn of the message loop.
    processor.changeListenerCallback (&processor.stateChanged);
    // No block is played from here on, so the apply is still waiting for its fade when the preset
    // is asked for.
    ASSERT_TRUE (processor.isLoading());

    // Asking for a preset that is not here stops the apply and applies nothing in its place.
    EXPECT_FALSE (processor.loadPreset ("Not Here At All", false));
    ASSERT_FALSE (processor.isLoading());

    processor.level.setPlainValue (77.0f);
    const auto saved = processor.createStateTree (true);
    // While an apply is pending, a save gives the received state, here with a level of 20. If that
    // state were still held after the apply was stopped, 20 would be saved instead of 77.
    EXPECT_NEAR ((float) saved.getChildWithName ("Level")["value"], 77.0f, 1.0e-3f)
        << "a save holds what the processor now plays, not the state that was never applied";
}

TEST (InternalPlugin, FreeRunningTransportKeepsTimeWhenOversampled)
{
    for (int factor : { 1, 2 })
    {
        TestProcessor processor;
        processor.oversamplingFactor = factor;
        processor.setTopLevel (true);
        processor.useHostTransport = false;
        Rig rig (processor, 48000.0, 480);

        auto& playHead = getSharedData()->sharedPlayHead;
        // The play head is shared and keeps its position from earlier runs, so only the distance
        // covered is compared.
        const double start = playHead.getPosition()->getPpqPosition().orFallback (0.0);
        // 100 blocks of 480 are one second at 48 kHz, which is two quarters at 120 bpm. Counting
        // oversampled samples at the host's rate would give four for a factor of 2.
        rig.process (0.0f, 100);

        EXPECT_NEAR (*playHead.getPosition()->getPpqPosition() - start, 2.0, 0.001) << factor;
    }
}

TEST (InternalPlugin, DestroyingDuringAStateApplyIsSafe)
{
    // Repeated because the moment at which the destructor meets the apply differs from run to run.
    for (int i = 0; i < 5; ++i)
    {
        auto processor = std::make_unique<TestProcessor>();
        Rig rig (*processor);
        processor->setStateTree (processor->createStateTree (true), true);
        runMessageLoop (5);
        // Destroyed while the rig still exists. The rig only refers to the processor and plays
        // nothing afterwards.
        processor.reset();
    }
}

TEST (InternalPlugin, AStateNamingAPresetTakesThePresetFilesDescriptionAndItsOneAsset)
{
    TestProcessor processor;
    auto presetState = processor.createStateTree (false);
    // Sets the state in the file apart from the one received later, which holds 0 here, so the
    // last check can tell where the preset tree came from.
    presetState.setProperty ("custom", 5, nullptr);
    juce::MemoryOutputStream bytes;
    presetState.writeToStream (bytes);

    juce::XmlElement file ("Preset");
    file.setAttribute ("name", "Warm Pad");
    file.setAttribute ("pack", "Core");
    file.setAttribute ("state", juce::String::toHexString (bytes.getData(), (int) bytes.getDataSize(), 0));
    file.createNewChildElement ("asset")->setAttribute ("id", 12);
    const auto presetFile = getUserPresetFolder (processor.getName()).getChildFile ("Warm Pad.fx");
    ASSERT_TRUE (presetFile.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.writeTo (presetFile));

    // "meta" starts as another preset's entry in the library, which must stay as it was.
    juce::ValueTree library ("presets");
    juce::ValueTree otherEntry ("Preset");
    otherEntry.setProperty ("name", "Other", nullptr);
    library.appendChild (otherEntry, nullptr);
    // The meta tree is now the library's own entry. Writing the new description into it, instead
    // of into a tree of its own, would rename "Other" in the library.
    processor.setMetaForTest (otherEntry);

    auto received = processor.createStateTree (true);
    received.setProperty ("loaded_preset", "Warm Pad", nullptr);

    // Given twice, since a second state must not add the asset again beside the first.
    for (int i = 0; i < 2; ++i)
        processor.setStateTree (received, true);

    auto meta = processor.getMetaTree();
    EXPECT_EQ (meta["name"].toString(), "Warm Pad");
    EXPECT_EQ (meta["pack"].toString(), "Core");
    // The file's whole state is kept out of the description. It is decoded into the preset tree,
    // which is checked last.
    EXPECT_FALSE (meta.hasProperty ("state"));
    EXPECT_EQ ((int) meta.getChildWithName ("asset")["id"], 12);

    int assets = 0;

    for (const auto& child : meta)
        assets += child.hasType ("asset") ? 1 : 0;

    EXPECT_EQ (assets, 1);
    EXPECT_EQ (otherEntry["name"].toString(), "Other");
    EXPECT_EQ ((int) processor.getPresetTreeForTest()["custom"], 5) << "the file's state is hexadecimal";
}

TEST (InternalPlugin, NestedStateKeepsTheParentsOwnKeysAndOneAsset)
{
    TestProcessor nested;
    nested.getMetaTree().setProperty ("name", "Bright", nullptr);
    // The same key with another value in the parent: the nested 1 must not replace the parent's 6,
    // while "name", which the parent lacks, is copied.
    nested.getMetaTree().setProperty ("numOfMods", 1, nullptr);
    nested.getMetaTree().getOrCreateChildWithName ("asset", nullptr).setProperty ("id", 3, nullptr);

    juce::ValueTree parent ("Parent");
    parent.setProperty ("numOfMods", 6, nullptr);

    // Written three times into the same tree, as repeated saves would do, so an asset that was
    // only ever appended would be counted three times.
    for (int i = 0; i < 3; ++i)
        nested.writeNestedState (parent);

    EXPECT_EQ ((int) parent["numOfMods"], 6);
    EXPECT_EQ (parent["name"].toString(), "Bright");
    EXPECT_TRUE (parent.getChildWithName (nested.getStateType()).isValid());

    int assets = 0;

    for (const auto& child : parent)
        assets += child.hasType ("asset") ? 1 : 0;

    EXPECT_EQ (assets, 1);
}
