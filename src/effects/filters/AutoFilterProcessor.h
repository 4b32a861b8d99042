#pragma once

#include "dsp/SimpleLimiter.h"
#include "effects/filters/EffectFrame.h"
#include "effects/filters/FFTProcessor.h"
#include "effects/filters/FilterBand.h"

namespace tarnwick
{

/** The resonant filter effect: one band of any of the eight shapes with one to eight sections, whose
    cutoff an LFO (modulator 0, locked) can sweep. It is also the filter of every synth voice and of several
    effects. Coefficients are designed in double precision from smoothed values, so sweeps do not click.

    Threads: prepare, processInternal and the design from the smoothed values run on the audio thread.
    Whichever thread moves "Res" or "Gain", and the range refresh on the editor's or the load thread, ask the
    audio thread for a new design; every coefficient write takes the band's lock, filtering takes none. The
    response curve is computed on the message thread.
*/
class AutoFilterProcessor final : public BuiltInEffect
{
public:
    enum ParameterIndex : int
    {
        enabledIndex = 0,
        mixIndex,
        freqIndex,
        resIndex,
        gainIndex,
        lfoFreqIndex,
        lfoAmpIndex,
        lfoWarpIndex,
        lfoPhaseIndex
    };

    AutoFilterProcessor();
    ~AutoFilterProcessor() override;

    const juce::String getName() const override { return "AutoFilter"; }
    /** Defined by the effect editors. */
    juce::Component* createUI() override;
    /** A response graph of this filter, for the editors of processors that hold one. Defined by the graphs. */
    juce::Component* createFilterGraph();

    void setPlayHead (juce::AudioPlayHead* newPlayHead) override;
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void loadCustomState (juce::ValueTree tree) override;
    void saveCustomState (juce::ValueTree tree) override;

    void setFilterType (int type);
    /** Sets the number of sections, held within 1..8. */
    void setOrder (int order);
    int getFilterType() const noexcept { return band.type; }
    int getOrder() const noexcept { return band.order; }

    /** Fills the band's response (dB, negated) at numPoints mel-spaced frequencies from the design that the
        band is heading for, when it has changed. Message thread. */
    void updateResponseCurve (int numPoints);
    const juce::Path& getResponsePath();

    /** Set by an owner that plays its first block at once (a synth voice): the band starts at the design of
        that block instead of gliding up from silence and from 0 Hz. */
    bool startsAtTargets = false;

    FilterBand band;
    SimpleLimiter limiter;
    FFTProcessor fft;

    MidiParam &enabledProxy, &mixProxy, &freq, &res, &gainDb, &lfoFreq, &lfoAmp, &lfoWarp, &lfoPhase;

private:
    void prepare (double rate, int samplesPerBlock) override;
    void processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    /** Designs the band from its smoothed frequency, Q and gain at the shared sample rate. Audio thread. */
    void updateCoefficients();
    void installLfo();
    void linkLfoProxies();
    void refreshRanges();
    double getSharedSampleRate() const;
    float targetGain() const; // "Gain" as a factor, clamped to -60 .. +40 dB
    float targetQ() const;

    std::atomic<bool> designPending { true }; // the next block designs the band even when nothing glides
    bool hasProcessed = false;                // audio thread
};

} // namespace tarnwick
