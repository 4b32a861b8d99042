#pragma once

#include "effects/filters/CrossoverBand.h"
#include "effects/filters/EffectFrame.h"
#include "effects/filters/FFTProcessor.h"

#include <array>
#include <atomic>

namespace tarnwick
{

/** A four-band crossover equaliser: fixed crossovers, each a fourth-order slope of two identical
    Butterworth sections, split the signal into four bands, which are scaled by their gains and summed.

    The crossovers sit at about 96.3, 723.6 and 16344.6 Hz: three points of the mel-scaled spectrum axis
    passed through the mel-to-Hz formula once more. "Freq Lo" and "Freq Hi" are stored and automatable, but
    the crossovers do not follow them.

    Threads: prepare and processInternal run on the audio thread. updateResponse runs on the thread that
    asks for it (the editor's), from the sections' designs and the gains the audio thread last reached.
*/
class MultiBandEQProcessor final : public BuiltInEffect
{
public:
    static constexpr int numBands = 4;
    static constexpr int responsePoints = 256;

    MultiBandEQProcessor();
    ~MultiBandEQProcessor() override;

    const juce::String getName() const override { return "MultiBand EQ"; }
    /** Defined by the effect editors. */
    juce::Component* createUI() override;
    void setPlayHead (juce::AudioPlayHead* newPlayHead) override;

    /** The three crossover frequencies in Hz, low to high. */
    static std::array<double, numBands - 1> crossoverFrequencies();

    /** The linear gain of band b (0..3, low to high) that its parameter asks for; 0 at -100 dB or below. */
    float targetGain (int band) const;

    /** Recomputes the response: the summed magnitude of the bands at 256 points of the mel-scaled axis, each
        band weighted by the gain it last reached. Not on the audio thread. */
    void updateResponse();
    const juce::Array<float>& getResponse() const noexcept { return response; }
    /** Set by the audio thread when a band's gain moves; cleared by updateResponse. */
    bool isResponseDirty() const noexcept { return responseDirty; }

    std::array<CrossoverBand, numBands> bands;
    FFTProcessor fft;

    MidiParam &mixProxy, &low, &mid, &midHi, &hi, &freqLo, &freqHi;

private:
    void prepare (double rate, int samplesPerBlock) override;
    void processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    MidiParam& gainParameter (int band) const;
    void configureSections (double rate);

    juce::AudioBuffer<float> bandCopy, sum; // 2 x block size
    juce::Array<float> response;
    std::array<juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>, numBands> gains;
    std::array<std::atomic<float>, numBands> reachedGains {};
    std::atomic<double> designRate { 0.0 };
    std::atomic<bool> responseDirty { true };
};

} // namespace tarnwick
