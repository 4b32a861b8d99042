#pragma once

#include "dsp/LockFreeQueue.h"
#include "effects/filters/AutoFilterProcessor.h"
#include "effects/filters/EffectFrame.h"
#include "effects/filters/StereoizerProcessor.h"

#include <vector>

namespace tarnwick
{

/** The bit crusher: truncates the signal to a number of bits, holds samples to lower the effective rate, adds
    Gaussian noise coloured by a member auto filter (whose cutoff the crusher's own LFO sweeps) and, when
    "Noise Mode" is on, shaped by the crushed signal, then narrows the image by mid/side scaling or widens it
    through a member stereoizer.

    Threads: prepare and processInternal run on the audio thread, which alone writes the meter queues; the
    editor reads them on the message thread.
*/
class BitCrusherProcessor final : public BuiltInEffect
{
public:
    enum ParameterIndex : int
    {
        enabledIndex = 0,
        mixIndex,
        noiseIndex,
        bitsIndex,
        rateReductionIndex,
        noiseModeIndex,
        spreadIndex,
        firstFilterIndex,
        filterFreqIndex = 9,
        filterLfoFreqIndex = 12,
        lastFilterIndex = 15
    };

    BitCrusherProcessor();
    ~BitCrusherProcessor() override;

    const juce::String getName() const override { return "BitCrusher"; }
    /** Defined by the effect editors. */
    juce::Component* createUI() override;

    void setPlayHead (juce::AudioPlayHead* newPlayHead) override;
    void loadCustomState (juce::ValueTree tree) override;
    void saveCustomState (juce::ValueTree tree) override;

    AutoFilterProcessor noiseFilter;
    StereoizerProcessor stereoizer;
    MidiParam &enabled, &mix, &noiseDb, &bits, &rateReduction, &noiseMode, &spread;
    std::array<LockFreeQueue::Ptr, 2> meterQueues { new LockFreeQueue(), new LockFreeQueue() };

private:
    void prepare (double rate, int samplesPerBlock) override;
    void processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    void crush (int numSamples);
    void makeNoise (int numSamples, juce::MidiBuffer& midi);
    void fillGaussian (int numSamples);
    void applySpread (int numSamples, juce::MidiBuffer& midi);
    void feedMeters (int numSamples);

    juce::AudioBuffer<float> noiseBuffer { 2, 0 }, workBuffer { 2, 0 }; // sized in prepare
    std::vector<float> noiseScratch = std::vector<float> (512, 0.0f);
    int meterPhase = 0;
};

} // namespace tarnwick
