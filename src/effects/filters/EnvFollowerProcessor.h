#pragma once

#include "core/modulation/ADSRMod.h"
#include "dsp/LockFreeQueue.h"
#include "effects/filters/EffectFrame.h"

#include <array>
#include <atomic>

namespace tarnwick
{

/** Gates an ADSR envelope with the level of its input: the attack starts when the mean RMS of the two
    channels rises above "Threshold", the release when it falls below. The audio passes through unchanged;
    the envelope's value after each block is the effect's output for its editor.

    Threads: prepare and processInternal run on the audio thread and write the levels and outputs, which
    the editor reads; parameterValueChanged only posts a change message.
*/
class EnvFollowerProcessor final : public BuiltInEffect
{
public:
    enum ParameterIndex : int
    {
        modeIndex = 0,
        thresholdIndex,
        attackIndex,
        decayIndex,
        sustainIndex,
        releaseIndex,
        attackSlopeIndex,
        releaseSlopeIndex
    };

    EnvFollowerProcessor();
    ~EnvFollowerProcessor() override;

    const juce::String getName() const override { return "Envelope Follower"; }
    /** Defined by the effect editors. */
    juce::Component* createUI() override;
    void parameterValueChanged (int parameterIndex, float newValue) override;

    ADSRMod envelope;

    std::atomic<float> leftLevel { 0.0f }, rightLevel { 0.0f }; // RMS of the last block
    std::array<std::atomic<float>, 2> envelopeOutput {};        // after the last block
    std::array<std::atomic<float>, 2> previousOutput {};        // after the block before

    /** Slots for the editor's history graph; nothing here makes or fills them. */
    std::array<LockFreeQueue::Ptr, 2> graphQueues;

    MidiParam &mode, &threshold, &attack, &decay, &sustain, &release, &attackSlope, &releaseSlope;

private:
    void prepare (double rate, int samplesPerBlock) override;
    void processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
};

} // namespace tarnwick
