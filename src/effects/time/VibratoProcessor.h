#pragma once

#include "effects/time/SweptDelayLine.h"
#include "effects/time/WaveGenProcessor.h"

namespace tarnwick
{

/** The vibrato: a two-second ring read by a head that its LFO sweeps between 0 and twice the depth behind the
    write head, fully wet. "Depth" is its own parameter, so the LFO always swings fully.

    Threads: processInternal on the audio thread.
*/
class VibratoProcessor final : public BuiltInEffect
{
public:
    enum ParameterIndex : int
    {
        mixIndex = 0,
        delayIndex,
        depthIndex,
        freqIndex,
        warpIndex
    };

    VibratoProcessor();
    ~VibratoProcessor() override;

    const juce::String getName() const override { return "Vibrato"; }
    /** Defined by the effect editors. */
    juce::Component* createUI() override;

    void setPlayHead (juce::AudioPlayHead* newPlayHead) override;
    void loadCustomState (juce::ValueTree tree) override;
    void saveCustomState (juce::ValueTree tree) override;

    WaveGenProcessor lfo;
    MidiParam &mix, &delayMs, &depth, &freq, &warp;

private:
    void prepare (double sampleRate, int blockSize) override;
    void processInternal (juce::AudioBuffer<float>& block, juce::MidiBuffer& midi) override;

    SweptDelayLine line;
    juce::AudioBuffer<float> work { 2, 0 }; // sized in prepare
};

} // namespace tarnwick
