#pragma once

#include "core/modulation/ADSRMod.h"
#include "core/modulation/WaveGenMod.h"
#include "core/parameters/DeferredCall.h"
#include "core/parameters/ObjectWithParamArray.h"
#include "core/processor/AudioNode.h"
#include "dsp/TableReader.h"
#include "dsp/WaveGenerator.h"
#include "effects/filters/AutoFilterProcessor.h"
#include "synth/ModSourceList.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <memory>

namespace tarnwick
{

class MySharedData;

/** One voice of the synth: three wavetable oscillators summed into a stereo block, an amplitude envelope,
    a complete auto filter driven by a filter envelope, and an output node for volume and pan. Each block
    its pitch follows the glide of a mono/legato note, the note's own pitch bend and a decaying detune.

    Its parameters mirror the processor's: the processor copies values and modulation offsets into them.
    Several share the value of a parameter inside the envelopes, the filter or the output node.

    Threads: the audio thread renders, steps the pitch and the filter envelope, runs the note callbacks and
    turns parameter values into oscillator settings at the start of each block (followSettings), inside the
    synthesiser under its voices lock, so that a change lands on the same sample offline as live. New wave
    tables are asked for on the message thread. The state steps run on the message or load/save thread. The
    source lists have their own locks; oscillator settings are plain floats read once per block.
*/
class AddSynthVoice final : public juce::MPESynthesiserVoice, public ObjectWithParamArray
{
public:
    /** The voice's parameters, in the order of its parameter array. */
    enum Param : int
    {
        volumeParam = 0,
        panParam = 1,
        attackParam = 2,
        decayParam = 3,
        sustainParam = 4,
        releaseParam = 5,
        filterFreqParam = 9,
        filterResParam = 10,
        filterGainParam = 11,
        filterLfoFreqParam = 12,
        filterEnvAttackParam = 16,
        filterEnvStrParam = 20,
        detuneEnvParam = 24,
        detuneDecayParam = 25,
        oscVolumeParam = 26, // three of each, one per oscillator
        oscPanParam = 29,
        oscPitchParam = 32,
        oscToneParam = 35,
        oscSkewParam = 38,
        oscPhaseParam = 41,
        oscOvertonesParam = 44,
        numParams = 47
    };

    static constexpr int numOscillators = 3;

    AddSynthVoice();
    ~AddSynthVoice() override;

    //==============================================================================================
    // JUCE voice
    void noteStarted() override;
    void noteStopped (bool allowTailOff) override;
    void notePressureChanged() override;
    void notePitchbendChanged() override;
    void noteTimbreChanged() override;
    void noteKeyStateChanged() override {}
    void renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples) override;
    void renderNextBlock (juce::AudioBuffer<double>&, int, int) override {}
    void setCurrentSampleRate (double rate) override;

    //==============================================================================================
    /** The per-block pitch step: glide, the note's pitch bend and the detune envelope. */
    void updatePitch (int numSamples);
    /** Gives parameter index the processor's modulation offset. The voice remembers what it was given, so an
        offset that has not moved costs no visit to the parameter. */
    void followModulationOffset (int index, float offset)
    {
        // "Filter Freq" shares its value with the filter's frequency, which the filter envelope moves each block.
        if (index != filterFreqParam && juce::exactlyEqual (followedOffsets[(size_t) index], offset))
            return;

        takeModulationOffset (index, offset);
    }
    /** Steps the filter envelope by a block and writes it into the filter's frequency. */
    void applyFilterEnvelope (int numSamples);
    /** Starts a mono/legato glide from the present pitch to newNote. */
    void startGlideTo (float newNote);

    void clearParamMods();
    void releaseParamMods();
    void resetOscillatorPhases();
    /** Puts the oscillators' pitch ramps at 1 at once, for a mono note that starts without a glide. */
    void resetPitchFactors();
    /** Applies every oscillator and filter setting again. Not the audio thread. */
    void refreshSettings();
    /** Gives the oscillators the settings whose parameters have moved: on the audio thread once a block before
        rendering, and on the thread of a host's or editor's change. Tables that a change needs are asked for
        on the message thread (startAskedRenders). */
    void followSettings();
    /** Starts the table renders that the settings asked for. Not the audio thread, unless offline. */
    void startAskedRenders();
    void setOscillatorTone (int oscillator, float semitones);
    void setAntiAliasing (bool on);

    void loadState (juce::ValueTree tree);
    void saveState (juce::ValueTree tree);

    /** The per-note source list of a type; null for a type outside 0..4. */
    ModSourceList* getModSourceList (int type);

    WaveGenerator* getOscillator (int index) const;
    float getGlideOffset() const noexcept { return glideOffset; }
    float getDetuneOffset() const noexcept { return detuneOffset; }

    //==============================================================================================
    std::atomic<float> glideSpeed { 1000.0f };
    std::atomic<float> filterEnvAmount { 1.0f };

    std::shared_ptr<MySharedData> sharedData;
    AudioNode outputNode { "" };
    AutoFilterProcessor filter;
    juce::ReferenceCountedObjectPtr<ADSRMod> ampEnv, filterEnv;
    juce::ReferenceCountedObjectPtr<WaveGenMod> filterLfo;

private:
    void takeModulationOffset (int index, float offset);
    void buildParameters();
    MidiParam* linkedSourceFor (int index);
    void setUpOscillators();
    void setUpFilter();
    /** What an oscillator reads in a block: its table (held for the block), start position and rate. */
    struct Reading
    {
        WaveTables::Ptr tables;
        const std::vector<float>* table = nullptr;
        double position = 0.0;
        float rate = 0.0f;
        double advance = 0.0;

        bool sameAs (const Reading& other) const;
    };

    /** The reading of an oscillator that sounds; no table when it is silent or has none yet. */
    Reading planReading (int index) const;
    void renderOscillators (int numSamples);
    void finishNote();
    void followNoteBend();
    void applyParameterChange (int index, WaveGenerator::Render when);
    /** What an oscillator setting follows: the pan its normalised value, the others their plain value. */
    float settingValue (int index) const;
    float sharedRate() const;
    void jumpPitchFactors (float ratio);

    juce::AudioBuffer<float> work { 2, 0 };
    std::array<juce::AudioBuffer<float>, numOscillators> oscBuffers;
    std::array<juce::ReferenceCountedObjectPtr<WaveGenerator>, numOscillators> oscillators;
    std::array<TableReader, numOscillators> readers;
    std::array<WaveTables::Ptr, numOscillators> heldTables; // the sets read in the last block
    juce::MidiBuffer noMidi;

    // The offsets last given by followModulationOffset, not yet any (audio thread).
    std::array<float, numParams> followedOffsets;
    std::atomic<bool> paramModsMayRun { true }; // a per-note modulation may be running: the block scans for it
    float glideOffset = 0.0f;
    float bendOffset = 0.0f;
    float detuneOffset = 0.0f;
    double currentRate = 44100.0;

    std::array<ModSourceList, numModSourceTypes> sourceLists;
    juce::OwnedArray<MidiParam> ownedParams; // the voice's own and proxy parameters

    // The value each oscillator setting was last given for, none yet.
    std::array<std::atomic<float>, numParams> appliedSettings;
    DeferredCall tableRenders { [this] { startAskedRenders(); } };

    JUCE_DECLARE_NON_COPYABLE (AddSynthVoice)
};

} // namespace tarnwick
