// What plug-in validators put the built bundle through: every rate and block size, parameters moved from
// two threads at once, states saved and restored in the background, the editor opened and closed meanwhile,
// and every bus layout offered.

#include "support/ProcessorRig.h"
#include "support/TransportPlayHead.h"
#include "support/Vst3Bundle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <thread>

using namespace tarnwick;
using namespace std::chrono_literals;

namespace
{

/** Louder than anything the instrument puts out: the soft clipper stops at 1.25, and the filter that
    brings the oversampled signal down may overshoot that a little. */
constexpr float runawayPeak = 2.0f;

/** Plays held notes through blocks of any length and tells how loud each block was. */
struct BlockPlayer
{
    juce::AudioProcessor& processor;
    TransportPlayHead playHead;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;

    explicit BlockPlayer (juce::AudioProcessor& p) : processor (p) { processor.setPlayHead (&playHead); }
    ~BlockPlayer() { processor.setPlayHead (nullptr); }

    void prepare (double rate, int blockSize)
    {
        // As a host prepares a plug-in it holds: JUCE's own hosting ignores a prepare whose rate and size it has
        // already been told of.
        playHead.setSampleRate (rate);
        processor.prepareToPlay (rate, blockSize);
        buffer.setSize (std::max ({ 2, processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels() }),
                        blockSize);
    }

    /** One block; returns the block's peak, or infinity when a sample was not finite. */
    float play (int numSamples, int noteToStart = -1)
    {
        midi.clear();

        if (noteToStart >= 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, noteToStart, 0.8f), 0);

        buffer.clear();
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), numSamples);

        {
            const juce::ScopedLock lock (processor.getCallbackLock());
            processor.processBlock (block, midi);
        }

        playHead.advance (numSamples);
        float peak = 0.0f;

        for (int c = 0; c < block.getNumChannels(); ++c)
            for (int i = 0; i < numSamples; ++i)
            {
                const auto sample = block.getSample (c, i);

                if (! std::isfinite (sample))
                    return std::numeric_limits<float>::infinity();

                peak = std::max (peak, std::abs (sample));
            }

        return peak;
    }
};

/** The named channel layouts a host may offer a bus, and none at all. */
const std::vector<juce::AudioChannelSet>& offeredLayouts()
{
    static const std::vector<juce::AudioChannelSet> layouts {
        juce::AudioChannelSet::disabled(),     juce::AudioChannelSet::mono(),
        juce::AudioChannelSet::stereo(),       juce::AudioChannelSet::createLCR(),
        juce::AudioChannelSet::quadraphonic(), juce::AudioChannelSet::create5point1(),
        juce::AudioChannelSet::create7point1()
    };
    return layouts;
}

} // namespace

TEST (Validator, PlaysAtEveryRateAndBlockSizeAfterEachPrepare)
{
    for (bool releaseBetween : { false, true })
    {
        SCOPED_TRACE (releaseBetween ? "released between" : "prepared again without a release");
        auto instance = loadVst3Bundle (TARNWICK_VST3_BUNDLE);
        ASSERT_NE (instance, nullptr);
        BlockPlayer player { *instance };

        // A note that comes while a new instance still loads its sound is not played, by design: one second
        // first, as a host's transport would start.
        for (int block = 0; block < 94; ++block)
            player.play (512);

        ProcessorRig::runMessageLoop (bundleSettleTime / 3);

        for (double rate : { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
            for (int blockSize : { 1, 31, 512, 4096 })
            {
                SCOPED_TRACE (juce::String (rate) + " Hz in blocks of " + juce::String (blockSize));

                if (releaseBetween)
                    instance->releaseResources();

                player.prepare (rate, blockSize);

                // The oscillators render their tables for the new rate meanwhile, as they would while a host
                // starts its audio again.
                ProcessorRig::runMessageLoop (100ms);

                // 100 ms or two blocks, whichever is longer, with a note from the first sample; a short last block
                // as hosts send at the end of a loop.
                const int total = std::max (2 * blockSize, (int) (rate * 0.1));
                float peak = 0.0f;

                for (int done = 0; done < total;)
                {
                    const int length = std::min (blockSize, total - done);
                    peak = std::max (peak, player.play (length, done == 0 ? 60 : -1));
                    done += length;
                }

                EXPECT_LE (peak, runawayPeak);
                EXPECT_GT (peak, 0.01f);

                // A block of nothing is allowed too.
                EXPECT_LE (player.play (0), runawayPeak);
            }
    }
}

TEST (Validator, OffersOfEveryBusLayoutAreTakenOrRefusedAndPlaying)
{
    auto instance = loadVst3Bundle (TARNWICK_VST3_BUNDLE);
    ASSERT_NE (instance, nullptr);
    BlockPlayer player { *instance };
    int accepted = 0;

    for (const auto& input : offeredLayouts())
        for (const auto& output : offeredLayouts())
        {
            SCOPED_TRACE (input.getDescription() + " in, " + output.getDescription() + " out");
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (input);
            layout.outputBuses.add (output);

            instance->releaseResources();
            const bool taken = instance->setBusesLayout (layout);
            accepted += taken ? 1 : 0;

            if (taken)
            {
                EXPECT_EQ (instance->getBusesLayout(), layout);
            }

            // Whatever it holds now, it plays.
            player.prepare (48000.0, 256);

            for (int block = 0; block < 20; ++block)
                EXPECT_LE (player.play (256, block == 0 ? 64 : -1), runawayPeak);
        }

    // The instrument's own layout, stereo in and out, is among those it takes.
    juce::AudioProcessor::BusesLayout stereo;
    stereo.inputBuses.add (juce::AudioChannelSet::stereo());
    stereo.outputBuses.add (juce::AudioChannelSet::stereo());
    EXPECT_TRUE (instance->setBusesLayout (stereo));
    EXPECT_GE (accepted, 1);
}

TEST (Validator, SurvivesParametersFromTwoThreadsStatesInTheBackgroundAndTheEditor)
{
    auto instance = loadVst3Bundle (TARNWICK_VST3_BUNDLE);
    ASSERT_NE (instance, nullptr);
    BlockPlayer player { *instance };
    player.prepare (48000.0, 256);

    const auto parameters = instance->getParameters();
    ASSERT_GT (parameters.size(), 60);

    juce::MemoryBlock firstState;
    instance->getStateInformation (firstState);

    std::atomic<bool> running { true }, strange { false };
    std::atomic<float> strangePeak { 0.0f }; // the first, and the block it came in, for the failure's message
    std::atomic<int> strangeBlock { -1 };
    std::atomic<int> blocks { 0 }, states { 0 }, finished { 0 };

    // The audio thread sweeps every parameter from one end to the other while it plays.
    std::thread audio (
        [&]
        {
            for (int block = 0; running; ++block)
            {
                auto* parameter = parameters[block % parameters.size()];
                parameter->setValue ((float) ((block / parameters.size()) % 11) / 10.0f);

                const int note = 48 + (block / 40) % 24;
                const auto peak = player.play (1 + (block * 37) % 256, block % 40 == 0 ? note : -1);

                if (! (peak <= runawayPeak) && ! strange.exchange (true))
                {
                    strangePeak = peak;
                    strangeBlock = block;
                }

                ++blocks;
            }

            ++finished;
        });

    // Another sets random values; a third saves and restores states as a host's autosave might.
    std::thread randomiser (
        [&]
        {
            juce::Random random { 11 };

            while (running)
            {
                parameters[random.nextInt (parameters.size())]->setValue (random.nextFloat());
                std::this_thread::sleep_for (100us);
            }

            ++finished;
        });

    std::thread stateKeeper (
        [&]
        {
            while (running)
            {
                juce::MemoryBlock state;
                instance->getStateInformation (state);
                const auto& restore = states % 2 == 0 ? state : firstState;
                instance->setStateInformation (restore.getData(), (int) restore.getSize());
                ++states;
                std::this_thread::sleep_for (20ms);
            }

            ++finished;
        });

    // Meanwhile the message thread opens and closes the editor: for four seconds, and on a slow machine until
    // every thread has had a few turns.
    const auto end = juce::Time::getMillisecondCounter() + 4000;
    const auto longest = end + 150000;
    int editors = 0;

    const auto keepGoing = [&]
    {
        const auto now = juce::Time::getMillisecondCounter();
        return now < end || (now < longest && (editors <= 2 || states <= 3 || blocks <= 100));
    };

    while (keepGoing())
    {
        {
            juce::DocumentWindow window ("Tarnwick Synth", juce::Colours::black, juce::DocumentWindow::closeButton);
            window.setContentOwned (instance->createEditorIfNeeded(), true);
            window.setVisible (true);
            ProcessorRig::runMessageLoop (150ms);
            window.clearContentComponent();
        }

        ++editors;
        ProcessorRig::runMessageLoop (50ms);
    }

    running = false;

    // The host's state calls need the message thread, so it turns until every thread is back. One that does
    // not come back is a hang, and nothing of this test can go on safely.
    for (const auto giveUp = juce::Time::getMillisecondCounter() + 30000; finished < 3;)
    {
        if (juce::Time::getMillisecondCounter() > giveUp)
        {
            std::cerr << "a thread of the validator test hangs" << std::endl;
            std::abort();
        }

        ProcessorRig::runMessageLoop (10ms);
    }

    for (auto* thread : { &audio, &randomiser, &stateKeeper })
        thread->join();

    EXPECT_FALSE (strange) << "a block peaked at " << strangePeak.load() << " (block " << strangeBlock.load() << ")";
    EXPECT_GT (blocks.load(), 100);
    EXPECT_GT (states.load(), 3);
    EXPECT_GT (editors, 2);

    // It still plays once the storm is over. The state applies on a thread of its own, which a slow machine
    // may take a few seconds over, and until then blocks stay silent.
    instance->setStateInformation (firstState.getData(), (int) firstState.getSize());
    float peak = 0.0f;

    for (const auto giveUp = juce::Time::getMillisecondCounter() + 30000;
         peak <= 0.01f && juce::Time::getMillisecondCounter() < giveUp;)
    {
        ProcessorRig::runMessageLoop (100ms);

        for (int block = 0; block < 200; ++block)
            peak = std::max (peak, player.play (256, block == 0 ? 60 : -1));
    }

    EXPECT_LE (peak, runawayPeak);
    EXPECT_GT (peak, 0.01f);
}
