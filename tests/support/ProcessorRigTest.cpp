#include "support/ProcessorRig.h"

#include "support/BareProcessor.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace tarnwick
{
namespace
{

/** Passes its input through and notes what a processor sees: MIDI, the transport, and whether the
    async update it asked for in the block before has arrived. */
class Probe final : public tarnwick::testing::BareProcessor, private juce::AsyncUpdater
{
public:
    struct Block
    {
        juce::int64 start;
        double quarterNotes, barStart;
        bool updateArrived;
    };

    Probe()
        : tarnwick::testing::BareProcessor (BusesProperties()
                                                .withInput ("In", juce::AudioChannelSet::stereo(), true)
                                                .withOutput ("Out", juce::AudioChannelSet::stereo(), true))
    {}

    std::vector<std::pair<juce::int64, juce::MidiMessage>> midiSeen;
    std::vector<Block> blocks;

    const juce::String getName() const override { return "Probe"; }
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        for (const auto event : midi)
            midiSeen.emplace_back (samplesSeen + event.samplePosition, event.getMessage());

        const auto position = getPlayHead()->getPosition();
        blocks.push_back ({ samplesSeen, position->getPpqPosition().orFallback (-1.0),
                            position->getPpqPositionOfLastBarStart().orFallback (-1.0), ! isUpdatePending() });
        triggerAsyncUpdate();
        samplesSeen += buffer.getNumSamples();
    }

private:
    void handleAsyncUpdate() override {}

    juce::int64 samplesSeen = 0;
};

TEST (ProcessorRig, PlaysMidiOnTheExactSampleWithARunningTransport)
{
    Probe probe;
    ProcessorRig rig { probe, 48000.0, 512 };

    rig.noteOn (60, 0.5f, 2, 500ms);
    rig.noteOff (60, 2, 500ms);
    rig.render (1s);
    rig.noteOn (64, 1.0f, 1, 250ms);
    rig.render (1.5s);

    ASSERT_EQ (probe.midiSeen.size(), 3u);
    EXPECT_EQ (probe.midiSeen[0].first, 24000);
    EXPECT_TRUE (probe.midiSeen[0].second.isNoteOn());
    EXPECT_EQ (probe.midiSeen[0].second.getChannel(), 2);
    EXPECT_EQ (probe.midiSeen[1].first, 24000);
    EXPECT_TRUE (probe.midiSeen[1].second.isNoteOff());
    EXPECT_EQ (probe.midiSeen[2].first, 60000);
    EXPECT_EQ (probe.midiSeen[2].second.getNoteNumber(), 64);

    // 120 bpm: two quarter notes a second, a 4/4 bar every two seconds.
    for (const auto& block : probe.blocks)
    {
        EXPECT_NEAR (block.quarterNotes, block.start / 24000.0, 1e-9);
        EXPECT_EQ (block.barStart, std::floor (block.start / 96000.0) * 4.0);
    }

    EXPECT_EQ (rig.getPosition(), 120000);
    EXPECT_NEAR (rig.getPlayHead().getQuarterNotes(), 5.0, 1e-9);
    EXPECT_EQ (probe.blocks.size(), 94u + 141u);
}

TEST (ProcessorRig, TurnsTheMessageLoopBetweenBlocks)
{
    Probe probe;
    ProcessorRig rig { probe, 44100.0, 100 };
    rig.render (50ms);

    ASSERT_FALSE (probe.blocks.empty());

    for (const auto& block : probe.blocks)
        EXPECT_TRUE (block.updateArrived) << block.start;
}

TEST (ProcessorRig, FeedsItsInputToAnEffectAndRendersAnyBlockLength)
{
    Probe probe;
    ProcessorRig rig { probe, 48000.0, 256 };
    rig.render (10ms);
    rig.setInput (Signal::sine (1000.0, 0.5, 0.1));

    juce::AudioBuffer<float> longBlock (2, 1000);
    juce::MidiBuffer midi;
    rig.process (longBlock, midi);
    const auto rest = rig.render (200ms);

    const auto expected = Signal::sine (1000.0, 0.5, 0.1);

    for (int channel = 0; channel < 2; ++channel)
    {
        EXPECT_EQ (longBlock.getSample (channel, 999), expected.buffer.getSample (0, 999));
        EXPECT_EQ (rest.buffer.getSample (channel, 0), expected.buffer.getSample (0, 1000));
        EXPECT_EQ (rest.buffer.getSample (channel, 3799), expected.buffer.getSample (0, 4799));
        EXPECT_EQ (rest.buffer.getMagnitude (channel, 3800, rest.getNumSamples() - 3800), 0.0f);
    }
}

} // namespace
} // namespace tarnwick
