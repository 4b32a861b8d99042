#pragma once

#include "effects/filters/EffectFrame.h"
#include "effects/filters/FFTProcessor.h"
#include "effects/filters/FilterBand.h"

#include <array>
#include <atomic>
#include <vector>

namespace tarnwick
{

/** A graphic equaliser built as a parallel filter bank: the spectrum from 20 Hz to 20 kHz is cut into bands
    at points spaced evenly on the mel-scaled axis, each band filters its own copy of the input through a
    low-pass at its upper edge and a high-pass at its lower edge, and the copies are summed with the bands'
    gains. One Q serves every edge. The factory makes it with 31 bands; the saturator holds one too.

    The bands overlap where their edges meet, so all bands at 0 dB are not flat: the sum rises by about
    3 dB in the middle of the range and falls at the top.

    Threads: prepare and processInternal run on the audio thread. A change of "Q", from whichever thread
    makes it, designs every edge on the message thread and hands the new coefficients over through a spin lock that the
   audio thread only tries, at the start of a block; it keeps the ones it has until the hand-over is free.
   updateResponse runs on the thread that asks for it.
*/
class GraphicEQProcessor final : public BuiltInEffect, private juce::AsyncUpdater
{
public:
    static constexpr int responsePoints = 256;

    explicit GraphicEQProcessor (int numBands = 31);
    ~GraphicEQProcessor() override;

    const juce::String getName() const override { return "Graphic Equalizer"; }
    /** Defined by the effect editors. */
    juce::Component* createUI() override;
    void setPlayHead (juce::AudioPlayHead* newPlayHead) override;
    void parameterValueChanged (int parameterIndex, float newValue) override;

    int getNumBands() const noexcept { return numBands; }
    /** Band b's upper edge in Hz: the point (b + 1) / bands of the mel-scaled axis. */
    double upperEdgeHz (int band) const;

    /** Designs every edge from "Q" at the prepared rate and hands the designs to the audio thread. Does
        nothing before the first prepare. */
    void rebuildBandFilters();

    /** Recomputes the response: each band's squared low- and high-pass magnitudes, summed and weighted by the
        gain the band last reached, at 256 points of the mel-scaled axis. Not on the audio thread. */
    void updateResponse();
    const juce::Array<float>& getResponse() const noexcept { return response; }

    MidiParam& bandGain (int band) const { return *bandParams[(size_t) band]; }

    FFTProcessor fft;
    MidiParam &mixProxy, &q;

private:
    struct FilterState
    {
        double z1 = 0.0, z2 = 0.0;
    };

    /** A second-order section in double precision, normalised (b0 b1 b2 a1 a2). */
    using Section = FilterBand::Coefficients;

    struct Edges
    {
        std::vector<Section> lowPass, highPass; // lowPass[b] sits at band b's upper edge, highPass[b] at its lower
        bool designed = false;
    };

    void prepare (double rate, int samplesPerBlock) override;
    void processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void handleAsyncUpdate() override;

    Edges designEdges (double rate) const;
    void takePendingEdges();
    float targetGain (int band) const;
    void addBand (int band, const juce::AudioBuffer<float>& input, int numChannels, float g0, float g1);
    static void runSections (const Section& first, FilterState& firstState, const Section& second,
                             FilterState& secondState, const float* in, float* out, int n, float gain, float step);

    const int numBands;
    std::vector<MidiParam*> bandParams;
    juce::Array<float> response;
    std::atomic<int> preparedRate { 0 };
    juce::AudioBuffer<float> sum; // 2 x block size

    Edges live;                // audio thread
    Edges pending;             // guarded by pendingLock
    bool pendingReady = false; // guarded by pendingLock
    juce::SpinLock pendingLock;
    std::vector<std::array<FilterState, 2>> lowPassState, highPassState; // per band and channel

    std::vector<juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>> gains;
    std::unique_ptr<std::atomic<float>[]> reachedGains;
};

} // namespace tarnwick
