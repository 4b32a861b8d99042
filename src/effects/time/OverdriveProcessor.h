#pragma once

#include "dsp/LockFreeQueue.h"
#include "effects/filters/CompressorProcessor.h"
#include "effects/filters/EffectFrame.h"
#include "effects/filters/MultiBandEQProcessor.h"
#include "effects/time/HarmonicGenerator.h"

namespace tarnwick
{

/** The overdrive: a pre gain, a power-law "Fatten", the 2nd to 5th harmonics of four oversampled shaping
    stages mixed on top, a member four-band equaliser, a member compressor and a post gain. A new overdrive
    starts switched off.

    Threads: prepare and processInternal run on the audio thread, which alone writes the meter queue; the
    editor reads it.
*/
class OverdriveProcessor final : public BuiltInEffect
{
public:
    static constexpr int numStages = 4;

    OverdriveProcessor();
    ~OverdriveProcessor() override;

    const juce::String getName() const override { return "Overdrive 5"; }
    /** Defined by the effect editors. */
    juce::Component* createUI() override;

    void setPlayHead (juce::AudioPlayHead* newPlayHead) override;
    void loadCustomState (juce::ValueTree tree) override;
    void saveCustomState (juce::ValueTree tree) override;

    std::array<HarmonicGenerator, numStages> stages;
    MultiBandEQProcessor equaliser;
    CompressorProcessor compressor;

    MidiParam &enabled, &mix, &preGainDb, &fatten;
    std::array<MidiParam*, numStages> distortion;
    MidiParam &lo, &mid, &midHi, &hi, &threshold, &ratio, &postGainDb;
    LockFreeQueue::Ptr meterQueue { new LockFreeQueue() };

private:
    void prepare (double rate, int samplesPerBlock) override;
    void processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    void configurePreGain();
    void applyFatten (int numSamples);
    void addHarmonics (int numSamples);
    void feedMeter (int numSamples);

    juce::AudioBuffer<float> workBuffer { 2, 0 }, stageBuffer { 2, 0 }, harmonics { 2, 0 };
    int meterPhase = 0;
};

} // namespace tarnwick
