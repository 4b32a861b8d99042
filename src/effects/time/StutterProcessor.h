#pragma once

#include "dsp/CaptureLevels.h"
#include "dsp/GrainBuffer.h"
#include "dsp/LockFreeQueue.h"
#include "dsp/ResampleReader.h"
#include "effects/filters/EffectFrame.h"
#include "effects/time/RoomyBuffer.h"

#include <vector>

namespace tarnwick
{

/** The granular stutter: keeps the last measure in a ring aligned to the bar and, while engaged (parameter
    0), loops a short grain cut from it at a pitch ratio, faded at both ends, optionally stepping the grain
    through the measure. The input passes through the "thru" strip, the loop through the "stutter" strip.

    Threads: processInternal runs on the audio thread and alone touches the rings, the grain and the
    positions. parameterValueChanged, on whichever thread moves a parameter, only marks what changed for the
    next block; the block also compares the values itself, since host automation notifies nobody. An editor
    reads the measure queue, `capture` and the grain start, never the rings. A change of tempo or metre
    resizes the rings at the next block, never from the thread that sets a play head.
*/
class StutterProcessor final : public BuiltInEffect
{
public:
    enum ParameterIndex : int
    {
        engageIndex = 0,
        mixIndex,
        grainLengthIndex,
        grainWindowIndex,
        grainFreqIndex,
        grainMoveIndex,
        grainPositionIndex,
        fadeLengthIndex,
        thruIndex,
        stuttersIndex
    };

    StutterProcessor();
    ~StutterProcessor() override;

    const juce::String getName() const override { return "Stutter"; }
    /** Defined by the effect editors. */
    juce::Component* createUI() override;

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void loadCustomState (juce::ValueTree tree) override;

    double getGrainLengthSamples() const;
    double getGrainWindowSamples() const;
    double getGrainSpanSamples() const;
    bool isActive() const;
    int getGrainStart() const noexcept { return grainStart.load (std::memory_order_relaxed); }
    int getMeasureLength() const noexcept { return measureLength.load (std::memory_order_relaxed); }
    /** How far into the grain the loop reads, in samples, as of the last block. */
    float getGrainReadOffset() const noexcept { return shownReadPosition.load (std::memory_order_relaxed); }

    /** The pitch ratio that "Grain Freq" asks for: semitones in pitch mode, hundredths as a percentage. */
    float targetPitchRatio() const;

    MidiParam &engage, &mix, &grainLength, &grainWindow, &grainFreq, &grainMove, &grainPosition, &fadeLength;
    AudioNode thruNode { "thru" }, stutterNode { "stutter" };
    MidiParam &thru, &stutters;
    LockFreeQueue::Ptr measureQueue { new LockFreeQueue() };
    CaptureLevels capture; // the live ring as the editor draws it

    /** Switched by the editor's buttons; not saved. */
    std::atomic<bool> gateOn { false }, dynamicsOn { false };
    /** Where the gate ramp heads: 0 when a gated grain moves, 1 when the gate opens or a live stutter lets
        go. The block hands it to the ramp; the ramp shapes no signal yet. */
    std::atomic<float> gateLevel { 0.0f };

private:
    void prepare (double rate, int samplesPerBlock) override;
    void processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    /** A length in measures or milliseconds, as its units say, in samples. */
    double toSamples (const MidiParam& param) const;
    void applyParameterChanges();
    void setGrainPosition (int position);
    void buildGrain (bool handOverTail);
    void resizeRings (int samplesPerMeasure);
    double barPosition() const;
    void recordBlock (const juce::AudioBuffer<float>& buffer);
    void feedMeasureView (const juce::AudioBuffer<float>& buffer);
    void renderGrainLoop (int numSamples);
    void fillSourceSpan (int count);
    void followInputLevel (float inputLevel, int numSamples);
    int liveLength() const noexcept { return liveRing.getNumSamples(); }

    ResampleReader reader;
    GrainBuffer grainPlayer;
    RoomyBuffer liveRing, snapshot, grain, sourceSpan;
    juce::AudioBuffer<float> stutterBuffer { 2, 0 };
    std::vector<float> rates;
    int writePosition = 0;
    std::atomic<int> grainStart { 0 }, measureLength { 0 };
    float readPosition = 0.0f;
    std::atomic<float> shownReadPosition { 0.0f }; // readPosition, for the editor
    float lastRate = 1.0f;
    int meterPhase = 0;
    bool rebuildGrain = false;
    double rate = 44100.0;

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> pitchRatio { 1.0f }, gateRamp { 0.0f },
        levelGain { 1.0f };

    // What the block saw last, and what other threads ask it to look at.
    float seenEngage = 1.0f, seenPosition = -1.0f, seenFade = -1.0f;
    std::atomic<bool> engageMoved { false }, positionMoved { false }, fadeMoved { false };
};

} // namespace tarnwick
