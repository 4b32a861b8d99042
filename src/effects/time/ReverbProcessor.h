#pragma once

#include "effects/filters/AutoFilterProcessor.h"
#include "effects/filters/EffectFrame.h"
#include "effects/time/PreDelay.h"

namespace tarnwick
{

/** The algorithmic reverb: juce::Reverb on a copy of the input, coloured by an embedded auto filter whose
    cutoff the reverb's own LFO modulator sweeps, delayed by up to 200 ms and added at half level to the dry
    signal. The reverb keeps the tuning it was made with (44100 Hz) at every rate.

    Threads: prepare and processInternal run on the audio thread. parameterValueChanged may come from any
    thread; it only marks the reverb's settings for the next block, which also compares Size, Damping, Width
    and Freeze with what it applied last, because host automation notifies no listener.
*/
class ReverbProcessor final : public BuiltInEffect
{
public:
    enum ParameterIndex : int
    {
        mixIndex = 0,
        preDelayIndex,
        sizeIndex,
        dampingIndex,
        widthIndex,
        freezeIndex,
        firstFilterIndex, // the embedded filter's parameters follow in their order
        filterFreqIndex = 8,
        filterLfoFreqIndex = 11,
        filterLfoAmpIndex,
        filterLfoSkewIndex,
        filterLfoPhaseIndex
    };

    ReverbProcessor();
    ~ReverbProcessor() override;

    const juce::String getName() const override { return "Reverb"; }
    /** Defined by the effect editors. */
    juce::Component* createUI() override;

    void setPlayHead (juce::AudioPlayHead* newPlayHead) override;
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void loadCustomState (juce::ValueTree tree) override;
    void saveCustomState (juce::ValueTree tree) override;

    /** The settings handed to the reverb last. Audio thread, or while no audio runs. */
    const juce::Reverb::Parameters& getReverbParameters() const noexcept { return reverbParameters; }
    int getPreDelayRingLength() const noexcept { return preDelay.getRingLength(); }

    AutoFilterProcessor filter;
    MidiParam &mix, &preDelayMs, &size, &damping, &width, &freeze;

private:
    void prepare (double rate, int samplesPerBlock) override;
    void processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    void applyChangedSettings();
    void installLfo();

    juce::Reverb reverb;
    juce::Reverb::Parameters reverbParameters;
    std::array<float, 4> appliedValues {};      // Size, Damping, Width, Freeze as last compared
    std::atomic<bool> settingsChanged { true }; // nothing handed to the reverb yet
    juce::AudioBuffer<float> wetBuffer { 2, 0 };
    PreDelay preDelay;
};

} // namespace tarnwick
