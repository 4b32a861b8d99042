#pragma once

#include "dsp/LevelHistory.h"
#include "dsp/LockFreeQueue.h"
#include "dsp/SimpleLimiter.h"
#include "effects/filters/CrossoverBand.h"
#include "effects/filters/EffectFrame.h"
#include "effects/filters/FFTProcessor.h"

#include <array>
#include <atomic>
#include <vector>

namespace tarnwick
{

/** One point of a transfer curve, and the bend of the segment that starts at it. */
struct ControlPoint
{
    ControlPoint();

    void saveState (juce::ValueTree child);
    /** Reads what the child holds; a missing key keeps the present value. */
    void loadState (juce::ValueTree child);

    bool active = false;     // stored only
    float curve_x = 0.5f;    // where the bend handle sits, 0..1 of the segment's width
    float curve_y = 0.5f;    // the segment's bend, 0..1; 0.5 is straight
    int curveType = 1;       // 0 straight, 1 bent by curve_y
    MidiParam in_dB, out_dB; // -60..0 dB; never host parameters
};

/** A quadratic Bezier bend of t (held within 0..1) with its middle control at height bend: 0.5 is the straight
    line, lower bends toward t^2, higher toward 2t - t^2. */
float bendCurve (float t, float bend);

/** A transfer-curve dynamics processor for one frequency band. Crossovers at "Lo Crossover" and "Hi Crossover"
    split the signal; inside the band a detector, an attack/release envelope and a hand-drawn curve of output
    level against input level set a gain per sample, blended between two curve banks by "Morph". Outside the
    band the signal passes, or is muted while only the band is auditioned.

    Threads: prepare and processInternal run on the audio thread and read the curve tables, parameters and
    flags without a lock. The editor (message thread) and the state load (load/save thread) change the banks
    under each bank's lock and rewrite the tables entry by entry, so a block may see a table partly old and
    partly new. The history queues have the audio thread as their one writer and the graphs as their reader.
*/
class TalvineAP final : public BuiltInEffect
{
public:
    enum ParameterIndex : int
    {
        enabledIndex = 0,
        mixIndex,
        preGainIndex,
        loCrossoverIndex,
        hiCrossoverIndex,
        morphIndex,
        driveIndex,
        attackIndex,
        releaseIndex,
        smoothIndex,
        postGainIndex,
        autoMakeupIndex,
        autoReleaseIndex,
        usePeakIndex
    };

    enum Bank : int
    {
        bankA = 0,
        bankB = 1
    };

    static constexpr int curveTableSize = 1000;
    static constexpr float levelFloor = -60.0f;

    /** Minus the output level in dB for curveTableSize input levels from levelFloor to 0 dB. */
    using CurveTable = std::array<std::atomic<float>, curveTableSize>;

    TalvineAP();
    ~TalvineAP() override;

    const juce::String getName() const override { return "Talvine"; }
    /** Defined by the effect editors. */
    juce::Component* createUI() override;
    void setPlayHead (juce::AudioPlayHead* newPlayHead) override;
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void loadCustomState (juce::ValueTree tree) override;
    void saveCustomState (juce::ValueTree tree) override;

    /** The gain in dB for a detector level (linear) with this share of bank B. */
    float gainForLevel (float level, float morph) const;

    /** The output level, normalised, of a bank's curve at a normalised input level. */
    float evaluateBank (float x, int bank);

    /** Fills a bank's table from its points by the state loader's rule; an empty bank keeps its table. */
    void rebuildCurveTable (int bank);

    /** Sets up the four crossover sections for the present "Lo Crossover" and "Hi Crossover". */
    void updateCrossovers();

    /** The editor's morph switch: "bankB" picks the bank while "Morph" is inactive. Message thread. */
    void setBankB (bool useBankB);
    void setMorphEnabled (bool enabled);
    bool isBankB() const noexcept { return bankBSelected.load (std::memory_order_relaxed); }

    struct PointBank
    {
        juce::OwnedArray<ControlPoint> points;
        juce::CriticalSection lock;

        /** Counts replacements of every point, under the lock: a new point may take an old one's address. */
        int generation = 0;
    };

    std::array<PointBank, 2> banks;
    std::array<CurveTable, 2> curveTable;

    FFTProcessor spectrum;
    std::array<CrossoverBand, 3> crossover; // below Lo, between Lo and Hi, above Hi
    SimpleLimiter limiter;

    LockFreeQueue::Ptr inputHistoryQueue, outputHistoryQueue;
    LockFreeQueue::Ptr outputLevelQueue, gainQueue, detectorDotQueue, outputDotQueue;

    std::atomic<bool> bandOnly { false };
    std::atomic<float> historyResolution { 600.0f }; // history points per two seconds

    bool useMidSideMode = false; // stored only
    int midCompBy = 0, sideCompBy = 2;

    MidiParam &enabledProxy, &mixProxy, &preGain, &loCrossover, &hiCrossover, &morph, &drive, &attack, &release,
        &smooth, &postGain, &autoMakeup, &autoRelease, &usePeak;

private:
    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    void prepare (double rate, int samplesPerBlock) override;
    void processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    void fitBuffers (int numChannels, int numSamples);
    void splitBands (juce::AudioBuffer<float>& buffer);
    void computeGains (juce::AudioBuffer<float>& work, bool playing);
    void pushHistory (const juce::AudioBuffer<float>& buffer, bool playing);
    void applyOutputGain (juce::AudioBuffer<float>& buffer);
    void loadBank (const juce::ValueTree& tree, int bank);
    void saveBank (juce::ValueTree tree, int bank);
    void makeDefaultBank (int bank);
    double getSharedSampleRate() const;

    juce::AudioBuffer<float> outsideBand, work, preGained, analyserCopy;
    juce::MidiBuffer analyserMidi;
    double appliedLoHz = 0.0, appliedHiHz = 0.0;

    std::array<LevelHistory, 2> historyMeters { LevelHistory (1024), LevelHistory (1024) };
    std::array<LevelHistory, 2> detectors;
    int historyCounter = 0, detectorCounter = 0;

    std::array<float, 2> smoothedGain {}, envelope {}, inputRms {};
    std::array<std::vector<float>, 2> gains;
    std::vector<float> historyScratch;
    Ramp preGainRamp, driveRamp, postGainRamp;

    std::atomic<bool> bankBSelected { false };

    JUCE_DECLARE_NON_COPYABLE (TalvineAP)
};

} // namespace tarnwick
