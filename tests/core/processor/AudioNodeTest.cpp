/*
 * Measures the gain that an AudioNode applies by feeding it blocks of ones, so that an output
 * sample reads directly as a gain. NodeRig writes the device rate into the shared data, where the
 * node picks it up, then plays blocks and returns the last. Most checks set a parameter, play the
 * 100 ms ramp out with settle() or stop partway through it, and compare single samples. Further
 * tests cover the meters and scope queues, reading them from a second thread, and saving to a
 * tree.
 */
#include "core/processor/AudioNode.h"
#include "core/shared/MySharedData.h"
#include "core/shared/Theme.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tarnwick
{
namespace
{

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 480;
constexpr int rampSamples = 4800; // 100 ms

/** A node at 48 kHz fed with full-scale DC, so that every output sample is the gain applied to it. */
class NodeRig
{
public:
    NodeRig() { setRate (sampleRate); }

    // The device setup belongs to the shared data, which can outlive this rig, so the rate does
    // not stay at what a test last set.
    ~NodeRig() { setRate (44100.0); }

    // Only writes to the shared setup and does not tell the node, which has to notice the new rate
    // by itself in its next block.
    void setRate (double rate)
    {
        shared->deviceSetup.sampleRate = rate;
        shared->deviceSetup.bufferSize = blockSize;
    }

    /** Runs `samples` samples in blocks and returns the last block. */
    juce::AudioBuffer<float> run (int samples, int channels = 2)
    {
        // The node works in place, so the block is filled with ones again before each call. The
        // last block may be shorter than the others. With no samples the result is an empty
        // buffer, which last() cannot read.
        juce::AudioBuffer<float> block;

        for (int done = 0; done < samples; done += blockSize)
        {
            block.setSize (channels, juce::jmin (blockSize, samples - done));

            for (int ch = 0; ch < channels; ++ch)
                juce::FloatVectorOperations::fill (block.getWritePointer (ch), 1.0f, block.getNumSamples());

            node.process (block);
        }

        return block;
    }

    // Two ramp lengths, 9600 samples at 48 kHz, so that a ramp begun just before has surely ended.
    void settle() { run (2 * rampSamples); }

    static void set (MidiParam& param, float plain)
    {
        // Goes through the parameter's own conversion because travel and value need not be
        // proportional: -12 dB, for one, sits at 0.5.
        param.setNormalisedValue (param.convertTo0to1 (plain), false, 0.0);
    }

    // Declared before the node, so the shared data exists while the node is built and is released
    // after it.
    std::shared_ptr<MySharedData> shared = getSharedData();
    AudioNode node { "out" };
};

float last (const juce::AudioBuffer<float>& block, int channel)
{
    return block.getSample (channel, block.getNumSamples() - 1);
}

} // namespace

TEST (AudioNode, StartsAtItsFirstGainsAndRampsOnlyLaterChanges)
{
    // A first block sounds as every later one: no fade in from silence, whatever the node was set to.
    for (const float panPercent : { 0.0f, -50.0f })
    {
        NodeRig rig;
        NodeRig::set (rig.node.pan, panPercent);
        auto first = rig.run (blockSize);
        // In decibels these are about +2 on the near side and -6 on the far side.
        const float left = panPercent < 0.0f ? 1.2589f : 1.0f, right = panPercent < 0.0f ? 0.5012f : 1.0f;
        EXPECT_NEAR (first.getSample (0, 0), left, 1e-4f) << panPercent;
        EXPECT_NEAR (first.getSample (1, 0), right, 1e-4f) << panPercent;

        // A change after that ramps over 100 ms.
        NodeRig::set (rig.node.volume, -80.0f);
        auto middle = rig.run (rampSamples / 2);
        // The ramp is straight in gain, not in decibels. Halfway from 1 to the 0.0001 of -80 dB is
        // (1 + 0.0001) / 2 = 0.50005, times the pan gain of this side.
        EXPECT_NEAR (last (middle, 0), left * 0.50005f, 0.002f) << panPercent;
    }
}

TEST (AudioNode, PansWithABoostTowardsTheNearSideAndNoDipAtTheCentre)
{
    struct Case
    {
        float panPercent, left, right;
    };

    // The cases mirror each other: the gains at -50 are those at 50 with the sides swapped, and
    // the centre leaves both at exactly 1.
    for (auto c : { Case { -100, 1.4076f, 0.0f }, Case { -50, 1.2589f, 0.5012f }, Case { 0, 1.0f, 1.0f },
                    Case { 50, 0.5012f, 1.2589f }, Case { 100, 0.0f, 1.4076f } })
    {
        NodeRig rig;
        NodeRig::set (rig.node.pan, c.panPercent);
        rig.settle();
        auto block = rig.run (blockSize);
        EXPECT_NEAR (last (block, 0), c.left, 1e-4f) << c.panPercent;
        EXPECT_NEAR (last (block, 1), c.right, 1e-4f) << c.panPercent;
    }
}

TEST (AudioNode, VolumeBottomIsQuietButNotSilent)
{
    NodeRig rig;
    NodeRig::set (rig.node.volume, -80.0f);
    rig.settle();
    // -80 dB is 10^(-80 / 20) = 0.0001, so the lowest setting is still a gain and not a mute.
    EXPECT_NEAR (last (rig.run (blockSize), 0), 1.0e-4f, 1e-7f);

    NodeRig::set (rig.node.volume, -12.0f);
    EXPECT_NEAR (rig.node.volume.getValue(), 0.5f, 1e-4f) << "-12 dB sits at mid-travel";
}

TEST (AudioNode, MuteRampsDownAndBackOver100Ms)
{
    NodeRig rig;
    rig.settle();

    NodeRig::set (rig.node.mute, 1.0f);
    auto block = rig.run (blockSize);
    // The first sample of a ramp still has the old gain, so the last of 480 is only 479 steps
    // down: 1 - 479 / 4800 = 0.9002.
    EXPECT_NEAR (last (block, 0), 1.0f - (float) (blockSize - 1) / rampSamples, 1e-4f);
    // Plays 1920 samples after the 480 above, 2400 in all, which is half the ramp.
    EXPECT_NEAR (last (rig.run (rampSamples / 2 - blockSize), 1), 0.5f, 0.001f);
    // Compared exactly, since a finished mute has to land on zero and not on a tiny remainder.
    EXPECT_EQ (last (rig.run (rampSamples), 0), 0.0f);

    NodeRig::set (rig.node.mute, 0.0f);
    EXPECT_NEAR (last (rig.run (rampSamples / 2), 0), 0.5f, 0.001f);
    EXPECT_FLOAT_EQ (last (rig.run (rampSamples), 0), 1.0f);
}

TEST (AudioNode, ARateChangeMidRampCarriesOnFromWhereItStands)
{
    NodeRig rig;
    rig.settle();
    NodeRig::set (rig.node.mute, 1.0f);
    rig.run (rampSamples / 2);

    rig.setRate (2 * sampleRate); // the ramp now takes 9600 samples, from 0.5
    auto block = rig.run (blockSize);
    EXPECT_NEAR (block.getSample (0, 0), 0.5f, 1e-4f);
    // The remaining 0.5 is spread over a whole new ramp, not over the half that was left: after
    // 479 of 9600 steps the gain is 0.5 - 0.5 * 479 / 9600 = 0.476.
    EXPECT_NEAR (last (block, 0), 0.5f - 0.5f * (float) (blockSize - 1) / (2 * rampSamples), 1e-4f);
}

TEST (AudioNode, FeedsMetersAndScopesWithWhatItPlays)
{
    NodeRig rig;
    NodeRig::set (rig.node.pan, -50.0f);
    rig.settle();
    // Sized only after settling, so that the count of ready samples below covers the next block
    // alone and not the 9600 played before.
    for (auto& queue : rig.node.visualiserQueues)
        queue->setSize (10000);

    rig.run (blockSize);
    EXPECT_EQ (rig.node.visualiserQueues[0]->getNumReady(), blockSize);
    // For a constant signal, peak and RMS are both the gain itself. Channel -1 asks for the mean
    // of the two sides, here 0.88, and a channel that does not exist reads as zero.
    EXPECT_NEAR (rig.node.getPeakLevel (0), 1.2589f, 1e-4f);
    EXPECT_NEAR (rig.node.getRMSLevel (1), 0.5012f, 1e-4f);
    EXPECT_NEAR (rig.node.getPeakLevel (-1), 0.5f * (1.2589f + 0.5012f), 1e-4f);
    EXPECT_EQ (rig.node.getPeakLevel (2), 0.0f);
    EXPECT_EQ (rig.node.getRMSLevel (2), 0.0f);

    juce::AudioBuffer<float> silent (2, blockSize);
    silent.clear();
    rig.node.process (silent);
    // A JUCE buffer loses its cleared mark as soon as a write pointer is taken, so the mark shows
    // that the node did not touch the samples.
    EXPECT_TRUE (silent.hasBeenCleared()) << "a cleared block is not multiplied";
    EXPECT_EQ (rig.node.visualiserQueues[1]->getNumReady(), 2 * blockSize) << "but still reaches the scope";
}

TEST (AudioNode, ScalesAMonoBlockWithTheLeftGainAndLeavesFurtherChannels)
{
    NodeRig rig;
    // Hard right gives the left side a gain of zero, so a silent mono block proves that the left
    // gain was the one used.
    NodeRig::set (rig.node.pan, 100.0f);
    rig.settle();
    EXPECT_EQ (last (rig.run (blockSize, 1), 0), 0.0f);

    auto wide = rig.run (blockSize, 3);
    EXPECT_EQ (last (wide, 2), 1.0f);
}

TEST (AudioNode, PassesBlocksUntouchedWhileTheRateIsUnknown)
{
    NodeRig rig;
    // Without a rate no ramp length can be worked out. The node then leaves the samples as they
    // are and feeds no scope either.
    rig.setRate (0.0);
    auto block = rig.run (blockSize);
    EXPECT_EQ (last (block, 0), 1.0f);
    EXPECT_EQ (rig.node.visualiserQueues[0]->getNumReady(), 0);
}

// Meter widgets and scopes read while the audio thread plays and, now and then, follows a new rate.
TEST (AudioNode, CanBeMeteredWhileItPlaysAndResizes)
{
    NodeRig rig;
    std::atomic<bool> running { true };
    std::atomic<int> blocksPlayed { 0 };

    std::thread audio (
        [&]
        {
            for (int block = 0; running; ++block)
            {
                // Switches between the two rates every 50 blocks: multiples of 100 give 44.1 kHz,
                // the others 48 kHz.
                if (block % 50 == 0)
                    rig.setRate (block % 100 == 0 ? 44100.0 : 48000.0);

                rig.run (blockSize);
                blocksPlayed = block + 1;
            }
        });

    float loudest = 0.0f;
    std::vector<float> scope (2048);

    // A busy machine may run the reader mostly between a resize and the next samples: read on until the
    // meters have shown something, within a few seconds.
    const auto giveUp = juce::Time::getMillisecondCounter() + 5000;

    // Reads on while one of the three goals is still open: 2000 reads, 300 blocks played and a
    // level seen. The deadline ends the loop in any case.
    for (int read = 0;
         (read < 2000 || blocksPlayed < 300 || loudest <= 0.0f) && juce::Time::getMillisecondCounter() < giveUp; ++read)
    {
        loudest = std::max (loudest, rig.node.getPeakLevel (-1) + rig.node.getRMSLevel (0));
        rig.node.visualiserQueues[1]->read (scope.data(), (int) scope.size());

        // The reader also resizes the queue while the audio thread writes to it, in turn to 4096
        // and 10000.
        if (read % 100 == 0)
            rig.node.visualiserQueues[1]->setSize (read % 200 == 0 ? 4096 : 10000);
    }

    running = false;
    // The thread uses the rig and the locals by reference, so it has to end before they go out of
    // scope.
    audio.join();
    EXPECT_GT (loudest, 0.0f);
    // At full gain, peak and RMS are at most 1 each, so a larger sum would mean that a
    // half-written value had been read.
    EXPECT_LE (loudest, 2.0f);
}

TEST (AudioNode, KeepsItsFourParametersInItsTree)
{
    NodeRig rig;
    NodeRig::set (rig.node.volume, -6.0f);
    NodeRig::set (rig.node.pan, 25.0f);
    NodeRig::set (rig.node.mute, 1.0f);
    NodeRig::set (rig.node.solo, 1.0f);

    juce::ValueTree tree ("outNode");
    rig.node.saveToTree (tree);

    AudioNode restored ("out");
    restored.loadFromTree (tree);
    EXPECT_NEAR (restored.volume.getPlainValue(), -6.0f, 1e-3f);
    EXPECT_NEAR (restored.pan.getPlainValue(), 25.0f, 1e-3f);
    EXPECT_EQ (restored.mute.getPlainValue(), 1.0f);
    EXPECT_EQ (restored.solo.getPlainValue(), 1.0f);
}

TEST (AudioNode, ShowsMuteAndSoloInTheThemesLooks)
{
    AudioNode node ("in");
    // The name shown and the identifier differ, so one cannot stand in for the other when a
    // parameter is looked up.
    EXPECT_EQ (node.solo.getName (100), "S");
    EXPECT_EQ (node.solo.getIdentifier().toString(), "Solo");
    EXPECT_EQ (node.mute.getValueObject()->getIconId(), (int) theme::IconId::blockedRed);
    EXPECT_EQ (node.mute.getColour(), theme::getThemeColour (theme::yellowColourId));
    EXPECT_EQ (node.solo.getColour(), theme::getThemeColour (theme::lightBlueColourId));
    EXPECT_TRUE (node.mute.isBoolean());
}

} // namespace tarnwick
