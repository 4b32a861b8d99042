/*
 * Plays a held note through a top-level processor whose effects host has gain plug-ins in its
 * first two slots, and checks the level that comes out. The tone source overwrites its buffer with
 * a sine, each slot is loaded and set in turn, and a rig then renders the note. Loading finishes
 * in the background, so a slot has to be waited for before its plug-in can be reached.
 */
#include "HostingFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace std::chrono_literals;
using namespace tarnwick;
using namespace tarnwick::testing;

namespace
{
/** Stands in for the synth: a sine of half full scale at the pitch of the held note. */
class ToneProcessor final : public InternalPlugin
{
public:
    ToneProcessor()
        : InternalPlugin (BusesProperties()
                              .withInput ("In", juce::AudioChannelSet::stereo(), true)
                              .withOutput ("Out", juce::AudioChannelSet::stereo(), true))
    {}

    ~ToneProcessor() override { stopWorkers(); }

    const juce::String getName() const override { return "Tone"; }
    juce::Component* createUI() override { return nullptr; }
    void prepare (double, int) override {}

    void processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        for (const auto event : midi)
        {
            const auto message = event.getMessage();

            if (message.isNoteOn())
                hz = juce::MidiMessage::getMidiNoteInHertz (message.getNoteNumber());
            else if (message.isNoteOff())
                hz = 0.0;
        }

        const auto step = juce::MathConstants<double>::twoPi * hz / getProcessingRate();

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto sample = hz > 0.0 ? 0.5f * (float) std::sin (phase) : 0.0f;
            // The phase carries over from block to block, so the sine has no jump at a block edge;
            // wrapping it at one turn keeps the number small on long renders.
            phase = std::fmod (phase + step, juce::MathConstants<double>::twoPi);

            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                buffer.setSample (channel, i, sample);
        }
    }

private:
    double hz = 0.0, phase = 0.0;
};

// A wave that sits at its ceiling for more than half of the time has that ceiling as its median,
// whatever its edges do. The signal must hold at least one sample.
float medianMagnitude (const Signal& signal, int channel)
{
    std::vector<float> magnitudes;

    for (int i = 0; i < signal.getNumSamples(); ++i)
        magnitudes.push_back (std::abs (signal.buffer.getSample (channel, i)));

    std::nth_element (magnitudes.begin(), magnitudes.begin() + (std::ptrdiff_t) magnitudes.size() / 2,
                      magnitudes.end());
    return magnitudes[magnitudes.size() / 2];
}
} // namespace

TEST (TopLevelChain, TwoGainSlotsAtPlus24DecibelsDriveTheClipperToItsCeiling)
{
    ToneProcessor processor;
    processor.setTopLevel (true);
    processor.registerParameters();
    auto* host = processor.getEffectsHost();
    ASSERT_NE (host, nullptr);
    EXPECT_EQ (host->getNumSlots(), 4);

    for (int slot : { 0, 1 })
    {
        host->getSlot (slot)->setPluginDescription (gainDescription(), true);
        ASSERT_TRUE (waitUntil ([&] { return host->getSlot (slot)->hasPlugin(); }));
        dynamic_cast<GainProcessor&> (*host->getPluginInstance (slot)).gain.setPlainValue (24.0f);
    }

    ProcessorRig rig { processor };
    rig.render (0.5s);
    const auto heard = rig.hold (33, 1s).section (0.5); // A1, 55 Hz

    // Each +24 dB stage multiplies by about 15.85, so the sine of 0.5 would peak near 126 with no
    // limit. It passes 1.25 within a degree of each zero crossing, so nearly all samples sit at
    // the ceiling.
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_NEAR (medianMagnitude (heard, channel), 1.25f, 0.02f) << channel;
}
