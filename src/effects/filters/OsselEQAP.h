#pragma once

#include "dsp/SimpleLimiter.h"
#include "effects/filters/EffectFrame.h"
#include "effects/filters/FFTProcessor.h"
#include "effects/filters/FilterBand.h"

#include <array>
#include <atomic>

namespace tarnwick
{

/** The ten-band parametric equaliser. Each band is a FilterBand of any shape and order that can be
    switched on and off and applied to the left channel, the right channel or both; the active bands run in
    series, then a post gain and the limiter. Three analysers watch the input, the output and the
    difference between them. The compressor holds one as its detector equaliser.

    Band parameters glide: each block moves a band's frequency, gain and Q by the block's share of a 50 ms
    ramp towards the parameter, so a change approaches its target block by block.

    Threads: prepare and processInternal run on the audio thread, which alone designs coefficients from the
    smoothed values. updateBandRanges (editor) and loadCustomState (load thread) change shapes, orders and
    parameter ranges and ask the audio thread for a new design. computeResponseCurves and the paths belong
    to the message thread; the response of each band is written under its lock.
*/
class OsselEQAP final : public BuiltInEffect
{
public:
    static constexpr int numBands = 10;

    OsselEQAP();
    ~OsselEQAP() override;

    const juce::String getName() const override { return "Ossel EQ"; }
    /** Defined by the effect editors. */
    juce::Component* createUI() override;
    void setPlayHead (juce::AudioPlayHead* newPlayHead) override;
    void loadCustomState (juce::ValueTree tree) override;
    void saveCustomState (juce::ValueTree tree) override;

    /** Reads a band's frequency, gain and Q parameters into its smoothers' targets. Audio thread. */
    void pullBandParameters (int band);
    /** Designs a band from its smoothed values at the processor's rate. Audio thread. */
    void updateBandFilter (int band);
    /** Refreshes a band's Q range and "Gain" switch after its shape or order changed, and has it designed
        again. Message or load thread. */
    void updateBandRanges (int band);

    /** Has the audio thread design a band at its next block, as a band put in use or switched on needs even
        when none of its parameters moves. Any thread. */
    void requestBandDesign (int band);

    /** Makes a band the selected one; a band not yet in use is first placed at mid-range, switched on and put
        in use. Broadcasts a change. Message thread. */
    void selectBand (int band);

    /** Recomputes the responses of the bands whose settings changed (every active band when the number of
        points changes) and then the total of the bands that act on both channels, from the designs the
        parameters ask for, at numPoints points of the mel-scaled axis. Only when a curve changed does it post
        the refresh of the paths and a change message, so a view that draws on every change does not keep
        itself busy. Returns whether a curve changed. Message thread. */
    bool computeResponseCurves (int numPoints);
    /** A band's response path, or the total's for -1. Message thread. */
    const juce::Path& getResponsePath (int band);
    const juce::Array<double>& getTotalResponse() const noexcept { return totalResponse; }

    MidiParam& frequencyParameter (int band) const { return *bandParams[(size_t) band].frequency; }
    MidiParam& gainParameter (int band) const { return *bandParams[(size_t) band].gain; }
    MidiParam& qParameter (int band) const { return *bandParams[(size_t) band].q; }

    SimpleLimiter limiter;
    FFTProcessor inputFFT, outputFFT, differenceFFT;
    std::array<FilterBand, numBands> bands;
    int selectedBand = -1; // the editor's

    MidiParam &mixProxy, &postGain;

private:
    struct BandParameters
    {
        MidiParam *frequency = nullptr, *gain = nullptr, *q = nullptr;
    };

    void prepare (double rate, int samplesPerBlock) override;
    void processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    void appendBandParameters (int band);
    void applyPostGain (juce::AudioBuffer<float>& buffer);
    float targetGainOf (int band) const;
    float targetQOf (int band) const;
    double getSharedSampleRate() const;
    void rebuildPath (juce::Path& path, const juce::Array<double>& values, bool withPoints);

    bool isSettledIdentity (int band) const;

    /** What a band's drawn curve was computed from: a curve is recomputed only when this changes. */
    struct CurveSource
    {
        bool active = false, bothChannels = true;
        int type = 0, order = 0;
        float frequency = 0.0f, gain = 0.0f, q = 0.0f;
        double rate = 0.0;

        bool operator== (const CurveSource&) const = default;
    };

    CurveSource curveSourceOf (int band) const;

    std::array<BandParameters, numBands> bandParams;
    std::array<CurveSource, numBands> drawnCurveSources {};
    std::array<std::atomic<bool>, numBands> designPending {};
    std::array<int, numBands> samplesSinceDesign {};            // audio thread; -1 before a band's first design
    std::array<std::atomic<int>, numBands> coefficientGlide {}; // the length of each band's coefficient ramps
    juce::AudioBuffer<float> inputCopy;
    juce::Array<double> frequencyTable, workArray, totalResponse;
    juce::Path totalPath;
    float lastPostGain = 0.0f;
};

} // namespace tarnwick
