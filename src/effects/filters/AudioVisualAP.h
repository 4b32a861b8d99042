#pragma once

#include "effects/filters/EffectFrame.h"
#include "effects/filters/FFTProcessor.h"
#include "effects/filters/FFT_History.h"

namespace tarnwick
{

/** Watches the audio for its editor's oscilloscope, spectrum and bar-long spectrogram, and passes it on
    unchanged. Its analyser records the last bar into its ring, from which the history builds its frames.

    Threads: processInternal runs the analyser on the audio thread and starts the history's thread on the
    first block; the editor reads the analyser's queue and the history's frames on the message thread.
*/
class AudioVisualAP final : public BuiltInEffect
{
public:
    AudioVisualAP();
    ~AudioVisualAP() override;

    const juce::String getName() const override { return "AudioVisual"; }
    /** Defined by the effect editors. */
    juce::Component* createUI() override;
    void setPlayHead (juce::AudioPlayHead* newPlayHead) override;
    void loadCustomState (juce::ValueTree tree) override;

    FFTProcessor analyser;
    FFT_History history { analyser };

private:
    void prepare (double rate, int samplesPerBlock) override;
    void processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    juce::AudioBuffer<float> analyserCopy; // the analyser's channel strips work on this, not on the audio
};

} // namespace tarnwick
