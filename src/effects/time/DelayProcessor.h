#pragma once

#include "effects/filters/AutoFilterProcessor.h"

#include <array>
#include <memory>

namespace tarnwick
{

/** The two-tap delay. Each tap writes the input into its own ten-second ring, reads it back after a time in
    measures (plus an offset), feeds part of what it read back into its ring, band-passes it with its own filter
    whose cutoff an LFO sweeps, and adds it panned to the output; the dry signal has a gain of its own.

    Wet enters twice (wet squared times the tap's gain), each tap sums both of its channels, a muted tap
    freezes its ring, and 500 ms without a block clears the rings, so a host that stopped does not resume old
    repeats.

    Threads: prepare and processInternal on the audio thread, which alone uses the rings, scratch blocks and
    stored gains. Changes of the tap filters reach the processor on the message thread.
*/
class DelayProcessor final : public BuiltInEffect
{
public:
    enum ParameterIndex : int
    {
        enabledIndex = 0,
        wetIndex,
        dryIndex,
        firstTapIndex
    };

    /** Offsets of a tap's parameters from its first index. */
    enum TapParameter : int
    {
        gainOffset = 0,
        feedbackOffset,
        timeOffset,
        offsetOffset,
        panOffset,
        sweepOffset,
        resOffset,
        filterGainOffset,
        lfoFreqOffset,
        lfoAmountOffset,
        lfoSkewOffset,
        lfoPhaseOffset,
        parametersPerTap
    };

    static constexpr int numTaps = 2;

    DelayProcessor();
    ~DelayProcessor() override;

    const juce::String getName() const override { return "Delay"; }
    double getTailLengthSeconds() const override { return 10.0; }
    /** Defined by the effect editors. */
    juce::Component* createUI() override;

    void setPlayHead (juce::AudioPlayHead* newPlayHead) override;
    void loadCustomState (juce::ValueTree tree) override;
    void saveCustomState (juce::ValueTree tree) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** A tap's parameter, tap 0 or 1. */
    MidiParam& tapParam (int tap, int which) { return *getParam (firstTapIndex + parametersPerTap * tap + which); }
    AutoFilterProcessor& getTapFilter (int tap) { return taps[(size_t) tap]->filter; }

    /** The times that the tap parameters ask for now, in samples at the shared rate. Audio thread. */
    void updateTapTimes();
    double getDelaySamples (int tap) const { return taps[(size_t) tap]->delaySamples; }
    double getOffsetSamples (int tap) const { return taps[(size_t) tap]->offsetSamples; }

    MidiParam &enabledProxy, &wet, &dry;

private:
    struct DelayTap
    {
        AutoFilterProcessor filter;
        float previousFeedback = 0.0f;
        double delaySamples = 1000.0, offsetSamples = 0.0, previousDelaySamples = 1000.0;
        juce::AudioBuffer<float> ring { 2, 10240 };
        juce::AudioBuffer<float> scratchStore { 2, 512 };
        juce::AudioBuffer<float> scratch { scratchStore.getArrayOfWritePointers(), 2, 512 };
        double writePosition = 0.0;
        std::array<float, 2> previousChannelGain {};
        juce::MidiBuffer midiCopy;
    };

    void prepare (double sampleRate, int blockSize) override;
    void processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void addTapParameters (int tap);
    void setUpWetAndDry();
    void processTap (int tap, juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, float wetGain);
    double timeInSamples (const MidiParam& param) const;
    void setSweepDepths();

    std::array<std::unique_ptr<DelayTap>, numTaps> taps;
    float previousDryGain = 0.0f;
    juce::int64 lastBlockTime = 0;
};

} // namespace tarnwick
