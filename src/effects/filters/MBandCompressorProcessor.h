#pragma once

#include "effects/filters/CompressorProcessor.h"
#include "effects/filters/CrossoverBand.h"
#include "effects/filters/EffectFrame.h"
#include "effects/filters/MultiBandEQProcessor.h"

#include <array>

namespace tarnwick
{

/** A three-band compressor: the signal is split at the crossover's "Freq Lo" and "Freq Hi" by fourth-order
    slopes (two Butterworth sections each, as in the multi-band equaliser), each band runs through a
    compressor of its own, and the sum is blended with the input by the shared "Mix". The band compressors'
    main settings are shown under the prefixes Lo, Mid and Hi.

    Threads: prepare and processInternal run on the audio thread, which also moves the split when the edges
    change.
*/
class MBandCompressorProcessor final : public BuiltInEffect
{
public:
    static constexpr int numBands = 3;

    MBandCompressorProcessor();
    ~MBandCompressorProcessor() override;

    const juce::String getName() const override { return "Multiband Compressor"; }
    /** Defined by the effect editors. */
    juce::Component* createUI() override;
    void setPlayHead (juce::AudioPlayHead* newPlayHead) override;

    /** The split frequencies in Hz, lower first, as the crossover's edges ask for them. */
    std::pair<float, float> splitFrequencies() const;

    CompressorProcessor high, mid, low;
    MultiBandEQProcessor crossover;

private:
    void prepare (double rate, int samplesPerBlock) override;
    void processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    void appendBandProxies (const juce::String& prefix, CompressorProcessor& band);
    void placeSplit (double rate);

    std::array<CrossoverBand, numBands> split; // low, mid, high
    std::pair<float, float> placedSplit { 0.0f, 0.0f };
    juce::AudioBuffer<float> bandBuffer, sum; // 2 x block size
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> mix { 1.0f };
    juce::MidiBuffer bandMidi;
};

} // namespace tarnwick
