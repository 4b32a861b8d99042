#pragma once

#include "effects/time/SweptDelayLine.h"
#include "effects/time/WaveGenProcessor.h"

namespace tarnwick
{

/** The chorus: a one-second ring read by a head that its LFO sweeps between 0 and twice the depth behind the
    write head, mixed as 0.7 x dry + 0.7 x wet. "Depth" is the LFO's own amplitude, so it scales both the LFO
    and the sweep; only the LFO's first channel steers the head, so "Stereo" changes nothing audible.

    Threads: processInternal on the audio thread. "Stereo" reaches the LFO's generator as an atomic from any
    thread; the audio thread also copies it in every block.
*/
class ChorusProcessor final : public BuiltInEffect
{
public:
    enum ParameterIndex : int
    {
        mixIndex = 0,
        freqIndex,
        delayIndex,
        depthIndex,
        stereoIndex
    };

    ChorusProcessor();
    ~ChorusProcessor() override;

    const juce::String getName() const override { return "Chorus"; }
    /** Defined by the effect editors. */
    juce::Component* createUI() override;

    void setPlayHead (juce::AudioPlayHead* newPlayHead) override;
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void loadCustomState (juce::ValueTree tree) override;
    void saveCustomState (juce::ValueTree tree) override;

    /** The delay ring's length and how far the read head lies behind the write head, in samples, as of the
        last block. Any thread. */
    int getDelayRingLength() const noexcept { return shownRingLength.load (std::memory_order_relaxed); }
    float getCurrentDelaySamples() const noexcept { return shownDelay.load (std::memory_order_relaxed); }

    WaveGenProcessor lfo;
    MidiParam &mix, &freq, &delayMs, &depth, &stereo;

private:
    void prepare (double sampleRate, int blockSize) override;
    void processInternal (juce::AudioBuffer<float>& block, juce::MidiBuffer& midi) override;
    void applyStereo();

    SweptDelayLine line;
    std::atomic<int> shownRingLength { 0 };
    std::atomic<float> shownDelay { 0.0f };
    juce::AudioBuffer<float> work { 2, 0 }; // sized in prepare
};

} // namespace tarnwick
