#pragma once

#include "dsp/LockFreeQueue.h"
#include "effects/filters/EffectFrame.h"
#include "effects/filters/OsselEQAP.h"

#include <array>
#include <atomic>
#include <vector>

namespace tarnwick
{

/** The dynamics processor. Besides downward compression (mode 0) it raises quiet parts towards the threshold
    (1), pushes quiet parts further down (2) or raises loud parts further (3). A look-ahead delay, an optional
    sidechain on input channels 2 and 3, stereo linking or mid/side detection, peak or RMS detection with an
    automatic release, automatic make-up gain and a detector equaliser complete it. Seven queues feed its
    meters and the transfer-curve graph.

    "Ratio" is the share of the overshoot that is removed: 0.5 is 2:1, 1 a limiter. "PreGain" and
    "PostGain" act twice, so 6 dB of either is 12 dB; presets and the effects that hold a compressor are made
    for that.

    Threads: prepare and processInternal run on the audio thread, which alone writes the queues; the editor
    reads them. Mode, mid/side keys, audition, history rate and the curve flag are atomics that the editor
    writes and the audio thread reads. getGainReductionDb is also called by the curve graph on the message
    thread; it only reads parameters and the mode.
*/
class CompressorProcessor final : public BuiltInEffect
{
public:
    enum ParameterIndex : int
    {
        enabledIndex = 0,
        mixIndex,
        preGainIndex,
        thresholdIndex,
        ratioIndex,
        attackIndex,
        releaseIndex,
        kneeIndex,
        lookaheadIndex,
        postGainIndex,
        autoMakeupIndex,
        sidechainIndex,
        midSideModeIndex,
        stereoLinkIndex,
        autoReleaseIndex,
        usePeakIndex,
        softClipIndex,
        saturationIndex,
        tanhSaturationIndex,
        enableEQIndex
    };

    enum Queue : int
    {
        inputLevelQueue = 0,
        outputLevelQueue,
        detectorInputQueue,
        detectorOutputQueue,
        gainQueue,
        curveInputQueue,
        curveOutputQueue,
        numQueues
    };

    CompressorProcessor();
    ~CompressorProcessor() override;

    const juce::String getName() const override { return "Compressor"; }
    /** Defined by the effect editors. */
    juce::Component* createUI() override;
    /** The transfer-curve graph of this compressor, for the editors of processors that hold one. Defined by
        the graphs. */
    juce::Component* createDynamicsCurveGraph();

    void setPlayHead (juce::AudioPlayHead* newPlayHead) override;
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void loadCustomState (juce::ValueTree tree) override;
    void saveCustomState (juce::ValueTree tree) override;

    void setCompressorMode (int newMode);
    int getCompressorMode() const noexcept { return mode; }

    /** The static curve: the reduction in dB (negative for a boost) for an envelope at this linear level. */
    float getGainReductionDb (float level) const;

    LockFreeQueue& getQueue (Queue which) { return *queues[(size_t) which]; }

    OsselEQAP detectorEQ;

    std::atomic<bool> audition { false };      // the detector signal replaces the output
    std::atomic<float> historyRate { 100.0f }; // meter values per second, held within 10 .. 1000
    std::atomic<bool> curveDirty { true };
    std::atomic<int> mode { 0 };
    std::atomic<bool> useMidSideMode { false };
    std::atomic<int> midCompBy { 0 }, sideCompBy { 2 };

    MidiParam &enabledProxy, &mixProxy, &preGain, &threshold, &ratio, &attack, &release, &knee, &lookahead, &postGain,
        &autoMakeup, &sidechain, &midSideMode, &stereoLink, &autoRelease, &usePeak, &softClip, &saturation,
        &tanhSaturation, &enableEQ;

private:
    /** The latest samples, with their RMS kept up to date as each arrives, and their peak on request. The
        detector uses a window of about 0.1 ms, the level meters one of two meter periods. Audio thread. */
    struct SlidingWindow
    {
        /** Room for this many samples; allocates, so it is called from prepare. */
        void setCapacity (int capacity);
        /** Starts afresh with this many of the latest samples, at most the capacity. */
        void setSize (int length);
        int getSize() const noexcept { return size; }
        void push (float x);
        float peak();
        float rms() const;

        std::vector<float> samples = std::vector<float> (1, 0.0f);
        double sumOfSquares = 0.0;
        int size = 1, position = 0, passesSinceSum = 0;
        float knownPeak = 0.0f; // the peak of the window while peakIsKnown
        bool peakIsKnown = true;
    };

    /** The transfer curve's settings, taken once for a block or a call. */
    struct Curve
    {
        float reductionDb (float level) const;
        float hardDb (float x) const;
        /** True where the curve is flat at 0 dB, so the gain is 1 without computing it. */
        bool isNeutral (float level) const;

        float thresholdDb = 0.0f, ratio = 0.0f;
        int mode = 0;
        bool hasKnee = false;
        float kneeWidth = 0.0f, kneeStart = 0.0f, kneeStartOut = 0.0f, kneeEndOut = 0.0f; // dB
        float neutralBelow = 0.0f, neutralAbove = 0.0f;                                   // linear levels
    };

    Curve currentCurve() const;

    void prepare (double rate, int samplesPerBlock) override;
    void processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    void fillDetector (const juce::AudioBuffer<float>& buffer, int c0, int n);
    void runDetector (int n);
    void applyGainCurves (juce::AudioBuffer<float>& buffer, int n);
    void measureLevels (const juce::AudioBuffer<float>& buffer, int n);
    void applyMakeupAndPostGain (juce::AudioBuffer<float>& buffer, int c0, int n);
    struct MeterTicks
    {
        float samplesPerValue;
        bool playing;
    };

    void pushDetectorMeters (float level, float gain, float envelope, MeterTicks);
    double getSharedSampleRate() const;
    bool isTransportPlaying() const;
    int lookaheadSamples() const;

    juce::AudioBuffer<float> lookaheadRing { 2, 441 }, rawRing { 2, 441 }; // rawRing: before the pre gain
    int writePosition = 0;
    SlidingWindow inputHistory, outputHistory; // the meters' levels
    std::array<SlidingWindow, 2> detectorWindows;
    int meterCounter = 0, detectorCounter = 0;
    std::array<LockFreeQueue::Ptr, numQueues> queues;
    std::array<std::vector<float>, 2> gainCurves;
    std::array<float, 2> envelopes {};
    float detectorInputFollower = 0.0f, detectorOutputFollower = 0.0f, gainFollower = 0.0f;
    std::array<juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>, 2> postGains;
    juce::AudioBuffer<float> detectorBuffer, delayedCopy, midSideBuffer, delayedRaw;
    std::array<float, 2> inputRms {};
    juce::MidiBuffer detectorMidi;
};

} // namespace tarnwick
