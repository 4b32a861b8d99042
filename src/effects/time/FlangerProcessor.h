#pragma once

#include "dsp/LockFreeQueue.h"
#include "effects/time/SweptDelayLine.h"
#include "effects/time/WaveGenProcessor.h"

namespace tarnwick
{

/** The flanger: a ring at least two seconds and one measure long, read by a head that its LFO sweeps from
    2000 to 2000 + "Depth" samples behind the write head. The wet signal returns into the input through a
    feedback ring one sixteenth of a measure long, is widened or narrowed by "Spread", metered, and mixed as
    0.5 x (input + feedback) + 0.5 x wet. The wet path is a fixed 2000 samples late at any rate.

    Threads: processInternal on the audio thread; the two meter queues are read by the editor.
*/
class FlangerProcessor final : public BuiltInEffect
{
public:
    enum ParameterIndex : int
    {
        mixIndex = 0,
        depthIndex,
        feedbackIndex,
        freqIndex,
        warpIndex,
        phaseIndex,
        toneIndex,
        spreadIndex
    };

    FlangerProcessor();
    ~FlangerProcessor() override;

    const juce::String getName() const override { return "Flanger"; }
    /** Defined by the effect editors. */
    juce::Component* createUI() override;

    void setPlayHead (juce::AudioPlayHead* newPlayHead) override;
    void loadCustomState (juce::ValueTree tree) override;
    void saveCustomState (juce::ValueTree tree) override;

    int getDelayRingLength() const noexcept { return line.getLength(); }
    int getFeedbackRingLength() const noexcept { return feedbackRing.getLength(); }

    WaveGenProcessor lfo;
    MidiParam &mix, &depthMs, &feedback, &freq, &warp, &phase, &tone, &spread;

    /** The wet signal, about one sample in ten of each channel, for the editor. */
    LockFreeQueue::Ptr leftMeter { new LockFreeQueue() }, rightMeter { new LockFreeQueue() };

private:
    void prepare (double sampleRate, int blockSize) override;
    void processInternal (juce::AudioBuffer<float>& block, juce::MidiBuffer& midi) override;
    void applySpread (juce::AudioBuffer<float>& wet) const;
    void pushMeters (const juce::AudioBuffer<float>& wet);

    SweptDelayLine line;
    ReservedRing feedbackRing;
    juce::AudioBuffer<float> work { 2, 0 }; // sized in prepare
    int feedbackPosition = 0;
    float previousFeedback = 0.0f;
    int meterCounter = 0;
};

} // namespace tarnwick
