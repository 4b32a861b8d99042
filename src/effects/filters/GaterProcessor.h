#pragma once

#include "core/modulation/ADSRMod.h"
#include "core/processor/AudioNode.h"
#include "effects/filters/ChanceSequence.h"
#include "effects/filters/EffectFrame.h"

namespace tarnwick
{

/** A rhythmic gate driven by chance. At the start of each sixteenth note of the shared transport it draws
    against that step's probability and opens or closes; an attack/release envelope carries the decision to
    the volume of a private channel strip that the audio passes through, so an open gate plays at the top
    of the strip's range (+6 dB) and a closed one at its bottom.

    Threads: prepare and processInternal run on the audio thread; the editor writes the probabilities on
    the message thread, and the state steps run on the load/save thread.
*/
class GaterProcessor final : public BuiltInEffect
{
public:
    enum ParameterIndex : int
    {
        attackIndex = 0,
        releaseIndex
    };

    GaterProcessor();
    ~GaterProcessor() override;

    const juce::String getName() const override { return "Chance Gate"; }
    /** Defined by the effect editors. */
    juce::Component* createUI() override;
    void loadCustomState (juce::ValueTree tree) override;
    void saveCustomState (juce::ValueTree tree) override;

    AudioNode gateNode { "" };
    ChanceSequence sequence;
    ADSRMod envelope;

    MidiParam &attack, &release;

private:
    void prepare (double rate, int samplesPerBlock) override;
    void processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    float previousPosition = 0.0f; // quarter notes, at the last block
};

} // namespace tarnwick
