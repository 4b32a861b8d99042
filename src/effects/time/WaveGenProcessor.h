#pragma once

#include "core/parameters/DeferredCall.h"
#include "dsp/WaveGenerator.h"
#include "effects/filters/EffectFrame.h"

#include <array>
#include <atomic>
#include <memory>

namespace tarnwick
{

/** Cycles per second of a period of the given length in measures; a tempo of 0 counts as 120 bpm and a
    numerator of 0 as 4. Periods shorter than 1/256 measure give 1/256. */
double measuresToHz (double measures, double bpm, double numerator);

/** The low-frequency oscillator of the modulation effects, and the ring modulator's carrier: one wave
    generator rendered one block per call into two channels. It only ever lives inside another effect, which
    drives it through `render` and reaches its parameters through proxies.

    Threads: `render`, `renderBlock`, `updateFrequency` and the transport alignment run on the audio thread,
    which alone plays the generator. Parameter changes reach the generator's atomics from the message thread
    (change messages, and a deferred call that the audio thread asks for, without posting, when it sees a
    value move without one, as host automation does); table renders run on the generator's own thread.
*/
class WaveGenProcessor final : public BuiltInEffect
{
public:
    enum ParameterIndex : int
    {
        freqIndex = 0,
        ampIndex,
        warpIndex,
        phaseIndex,
        toneIndex,
        toneDepthIndex,
        pitchOffsetIndex
    };

    WaveGenProcessor();
    ~WaveGenProcessor() override;

    const juce::String getName() const override { return "LFO"; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    juce::Component* createUI() override { return nullptr; }

    /** The moving picture of this generator, its X linked to "Freq" and its Y to "Amp". Defined by the graphs. */
    juce::Component* createWaveGraph();

    /** Runs the full block step for exactly numSamples samples and returns them, two channels. Audio thread;
        allocates nothing for blocks up to the prepared size. */
    const juce::AudioBuffer<float>& render (int numSamples);

    void renderBlock (int numSamples);
    void updateFrequency();
    void syncPhaseToTransport (const juce::AudioPlayHead::PositionInfo& position);
    void setBandLimited (bool shouldBeBandLimited);

    void loadCustomState (juce::ValueTree tree) override;
    void saveCustomState (juce::ValueTree tree) override;

    std::shared_ptr<WaveGenerator> generator;
    MidiParam &freq, &amp, &warp, &phase, &tone, &toneDepth, &pitchOffset;

private:
    void prepare (double sampleRate, int blockSize) override;
    void processInternal (juce::AudioBuffer<float>& block, juce::MidiBuffer& midi) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    /** Pushes the parameters that the audio thread saw move into the generator. Message thread. */
    void pushMovedValues();

    /** Pushes one parameter into the generator. Message thread. */
    void applyParameter (const MidiParam& param);
    /** The parameters that change the generator, as last pushed; the audio thread compares them each block. */
    void notePushedValues();
    bool generatorValuesMoved() const;

    double currentBpm() const;
    double currentNumerator() const;
    float targetGain() const;

    // Sized by prepare. A buffer made at a size reserves a few bytes less than setSize later asks for the same
    // size, so one made at the prepared size would reallocate on the audio thread after its first short block.
    juce::AudioBuffer<float> renderBuffer { 2, 0 };
    juce::AudioBuffer<float> output { 2, 0 };
    juce::MidiBuffer noMidi;
    float lastTempo = 0.0f;
    float lastGain = 0.0f;
    bool transportPlaying = false;

    static constexpr int numPushed = 5;
    std::array<std::atomic<float>, numPushed> pushed {};
    DeferredCall movedValues { [this] { pushMovedValues(); } };
};

} // namespace tarnwick
