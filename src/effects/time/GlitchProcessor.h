#pragma once

#include "core/modulation/ADSRMod.h"
#include "dsp/CaptureLevels.h"
#include "effects/filters/AutoFilterProcessor.h"
#include "effects/filters/ChanceSequence.h"
#include "effects/filters/EffectFrame.h"
#include "effects/time/RoomyBuffer.h"

namespace tarnwick
{

/** The rhythmic glitch machine. While the transport plays it records two measures; each time the recording
    enters one of the sixteen steps of a measure, a draw against that step's probability may start a glitch,
    which replays a segment of the recording, maybe reversed or pitched, up to Repeats times with a level
    decay and a pitch that ramps back towards normal. The glitch passes a band-pass filter, an envelope and
    the wet strip and is added to the input, which passes the dry strip.

    Threads: processInternal runs on the audio thread and alone touches the ring and the positions; a tempo
    or metre change empties the ring within its reserved room, so its storage is never freed while the
    processor lives. The editor writes the probabilities (single floats), reads the play position and sees the
    ring only through `capture`, since a slower tempo may reallocate the ring.
*/
class GlitchProcessor final : public BuiltInEffect
{
public:
    enum ParameterIndex : int
    {
        enabledIndex = 0,
        dryIndex,
        wetIndex,
        lengthIndex,
        repeatsIndex,
        decayIndex,
        panIndex,
        reverseChanceIndex,
        pitchChanceIndex,
        pitchShiftIndex,
        pitchRampIndex,
        firstFilterIndex,
        filterLfoFreqIndex = 16,
        attackIndex = 20,
        decayStageIndex,
        sustainIndex,
        releaseIndex
    };

    GlitchProcessor();
    ~GlitchProcessor() override;

    const juce::String getName() const override { return "Glitch Machine"; }
    /** Defined by the effect editors. */
    juce::Component* createUI() override;

    void setPlayHead (juce::AudioPlayHead* newPlayHead) override;
    void loadCustomState (juce::ValueTree tree) override;
    void saveCustomState (juce::ValueTree tree) override;
    double getTailLengthSeconds() const override;

    /** Where the glitch plays within a measure, 0..1. */
    float getPlayPositionInMeasure() const;
    bool isGlitching() const noexcept { return pattern.currentStep.load (std::memory_order_relaxed) >= 0; }
    /** The ring index that the glitch reads, in samples. */
    float getReadPosition() const noexcept { return playPosition.load (std::memory_order_relaxed); }

    AutoFilterProcessor filter;
    ADSRMod envelope;
    AudioNode dryNode { "" }, wetNode { "" };
    ChanceSequence pattern;
    CaptureLevels capture; // the recording ring as the editor draws it

    MidiParam &enabled, &dry, &wet, &length, &repeats, &decayDb, &pan, &reverseChance, &pitchChance, &pitchShift,
        &pitchRamp;

private:
    void prepare (double rate, int samplesPerBlock) override;
    void processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    void configureParameters();
    void resizeRing (int samplesPerMeasure);
    void checkStep (int samplesPerMeasure);
    void startGlitch (int step, int samplesPerMeasure);
    void renderGlitch (int samplesPerMeasure, int segmentLength);

    RoomyBuffer ring;
    juce::AudioBuffer<float> workBuffer { 2, 0 };
    juce::Random chance;
    int writePosition = 0;
    int lastStep = 0, segmentStart = 0, segmentEnd = 0, repeatCount = 0;
    std::atomic<float> playPosition { 0.0f };
    float rate = 1.0f, targetRate = 1.0f, decayGain = 1.0f;
    double sampleRate = 0.0;
};

} // namespace tarnwick
