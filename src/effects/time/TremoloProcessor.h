#pragma once

#include "effects/time/WaveGenProcessor.h"

namespace tarnwick
{

/** Scales each channel by a gain from the matching LFO channel: 0.5 x (1 - depth + LFO). Depth 0 halves the
    signal; above 50 % depth the gain swings below zero and inverts the signal for part of the cycle.

    Threads: processInternal on the audio thread.
*/
class TremoloProcessor final : public BuiltInEffect
{
public:
    enum ParameterIndex : int
    {
        mixIndex = 0,
        depthIndex,
        freqIndex,
        warpIndex
    };

    TremoloProcessor();
    ~TremoloProcessor() override;

    const juce::String getName() const override { return "Tremolo"; }
    /** Defined by the effect editors. */
    juce::Component* createUI() override;

    void setPlayHead (juce::AudioPlayHead* newPlayHead) override;
    void loadCustomState (juce::ValueTree tree) override;
    void saveCustomState (juce::ValueTree tree) override;

    WaveGenProcessor lfo;
    MidiParam &mix, &depth, &freq, &warp;

private:
    void prepare (double sampleRate, int blockSize) override;
    void processInternal (juce::AudioBuffer<float>& block, juce::MidiBuffer& midi) override;
};

} // namespace tarnwick
