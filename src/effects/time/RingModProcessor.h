#pragma once

#include "dsp/LockFreeQueue.h"
#include "effects/filters/AutoFilterProcessor.h"
#include "effects/time/ChorusProcessor.h"
#include "effects/time/FlangerProcessor.h"
#include "effects/time/WaveGenProcessor.h"

namespace tarnwick
{

/** The ring modulator: twice the input times a carrier, whose second channel is inverted, then optional
    flanger, chorus and filter sections in that order, each a whole effect with its own dry/wet mix.

    The flanger's and the chorus's LFOs both store their generator in the one child "WaveGenProcessor", which
    the chorus writes last; section parameters without a linked parameter here are not saved.

    Threads: processInternal on the audio thread; the scope queue is read by the editor.
*/
class RingModProcessor final : public BuiltInEffect
{
public:
    enum ParameterIndex : int
    {
        enabledIndex = 0,
        mixIndex,
        freqIndex,
        warpIndex,
        phaseIndex,
        toneIndex,
        toneDepthIndex,
        flangerEnableIndex,
        flangerMixIndex,
        flangerFreqIndex,
        flangerFeedbackIndex,
        chorusEnableIndex,
        chorusMixIndex,
        chorusFreqIndex,
        chorusDepthIndex,
        filterEnableIndex,
        filterMixIndex,
        filterFreqIndex,
        filterResIndex
    };

    RingModProcessor();
    ~RingModProcessor() override;

    const juce::String getName() const override { return "RingMod"; }
    /** Defined by the effect editors. */
    juce::Component* createUI() override;

    void setPlayHead (juce::AudioPlayHead* newPlayHead) override;
    void loadCustomState (juce::ValueTree tree) override;
    void saveCustomState (juce::ValueTree tree) override;

    WaveGenProcessor carrier;
    AutoFilterProcessor filter;
    FlangerProcessor flanger;
    ChorusProcessor chorus;

    /** Section channel 0 plus carrier channel 0, one sample in sixteen, for the editor's scope. */
    LockFreeQueue::Ptr scopeQueue { new LockFreeQueue() };

private:
    void prepare (double sampleRate, int blockSize) override;
    void processInternal (juce::AudioBuffer<float>& block, juce::MidiBuffer& midi) override;
    void addParameters();
    void pushScope (const juce::AudioBuffer<float>& section, const juce::AudioBuffer<float>& wave, int numSamples);

    juce::AudioBuffer<float> sectionBuffer { 2, 0 }; // sized in prepare
    juce::MidiBuffer sectionMidi;
    int scopeCounter = 0;
};

} // namespace tarnwick
