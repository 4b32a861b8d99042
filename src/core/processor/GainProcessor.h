#pragma once

#include "core/processor/InternalPlugin.h"

namespace tarnwick
{

/** The simplest built-in effect: one gain from -100 dB (silence) to +24 dB, with 0 dB at the middle of the
    travel. Each block ramps linearly from the previous block's gain, so the first block fades in from silence.

    Threads: processInternal runs on the audio thread, which alone uses the previous gain.
*/
class GainProcessor final : public InternalPlugin
{
public:
    GainProcessor();
    ~GainProcessor() override;

    const juce::String getName() const override { return "Gain"; }
    /** Defined by the effect editors. */
    juce::Component* createUI() override;

    MidiParam& gain;

private:
    void prepare (double, int) override {}
    void processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    float previousGain = 0.0f;
};

} // namespace tarnwick
