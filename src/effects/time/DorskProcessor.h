#pragma once

#include "effects/filters/CompressorProcessor.h"
#include "effects/filters/EffectFrame.h"
#include "effects/filters/GraphicEQProcessor.h"

namespace tarnwick
{

/** The saturator: a member 31-band graphic equaliser, then, with "Use Limiter", a normalised tanh drive and a
    cubic soft clipper, and, with "Filter Mix", an 8 kHz low-pass. Its member compressor is prepared, follows
    the play head and travels in the state, but does not process the audio. A new saturator starts switched
    off, with the limiter off and the low-pass on.

    Threads: prepare and processInternal run on the audio thread.
*/
class DorskProcessor final : public BuiltInEffect
{
public:
    static constexpr int numBands = 31;
    static constexpr double lowPassHz = 8000.0;

    DorskProcessor();
    ~DorskProcessor() override;

    const juce::String getName() const override { return "Dorsk"; }
    /** Defined by the effect editors. */
    juce::Component* createUI() override;

    void setPlayHead (juce::AudioPlayHead* newPlayHead) override;
    void loadCustomState (juce::ValueTree tree) override;
    void saveCustomState (juce::ValueTree tree) override;

    /** The drive and soft clip of "Use Limiter" on one sample: 1 stays 1, louder inputs turn over below it. */
    static float saturate (float x);

    GraphicEQProcessor equaliser { numBands };
    CompressorProcessor compressor;
    MidiParam &enabled, &mix, &useLimiter, &q, &filterMix;

private:
    void prepare (double rate, int samplesPerBlock) override;
    void processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    juce::AudioBuffer<float> workBuffer { 2, 0 };
    std::array<juce::IIRFilter, 2> lowPass;
};

} // namespace tarnwick
