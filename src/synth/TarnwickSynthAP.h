#pragma once

#include "core/processor/InternalPlugin.h"
#include "dsp/LockFreeQueue.h"
#include "dsp/SimpleLimiter.h"
#include "effects/filters/FFTProcessor.h"
#include "synth/ModSourceList.h"
#include "synth/Tarnwick_MPEInstrument.h"
#include "synth/Tarnwick_Synthesiser.h"

#include <array>
#include <memory>
#include <vector>

namespace tarnwick
{

class AddSynthVoice;

/** The synth that faces the host: twelve voices of three wavetable oscillators, a filter and two envelopes,
    played in poly or mono/legato mode from MIDI or MPE, followed by an effects host of four slots.

    Its 68 parameters are the master values: each change is copied into the matching parameter of every
    voice, and each block copies their modulation offsets too.

    Threads: construction, voice building, mode switches, the filter and oscillator setters and the effects
    host's callback run on the message thread; parameter changes arrive on any thread; prepare and
    processInternal on the audio thread, the state steps on the load/save thread. Rebuilding the voices
    holds the synthesiser's voices lock, which keeps the audio thread out. The source lists have their own
    locks (ModSourceList). The scope queue has the audio thread as its one writer.
*/
class TarnwickSynthAP final : public InternalPlugin
{
public:
    /** The processor's parameters, in the order of its parameter array. */
    enum Param : int
    {
        volumeParam = 0,
        voiceGainParam = 1,
        panParam = 2,
        attackParam = 3,
        decayParam = 4,
        sustainParam = 5,
        releaseParam = 6,
        attackSlopeParam = 7,
        decaySlopeParam = 8,
        releaseSlopeParam = 9,
        filterFreqParam = 10,
        filterResParam = 11,
        filterGainParam = 12,
        filterLfoFreqParam = 13,
        filterLfoAmpParam = 14,
        filterLfoWarpParam = 15,
        filterLfoPhaseParam = 16,
        filterEnvAttackParam = 17,
        filterEnvDecayParam = 18,
        filterEnvSustainParam = 19,
        filterEnvReleaseParam = 20,
        filterEnvStrParam = 21,
        filterAttackSlopeParam = 22,
        filterDecaySlopeParam = 23,
        filterReleaseSlopeParam = 24,
        firstEffectParam = 25,
        lastEffectParam = 40,
        detuneEnvParam = 41,
        detuneDecayParam = 42,
        oscVolumeParam = 43, // three of each, one per oscillator
        oscPanParam = 46,
        oscPitchParam = 49,
        oscToneParam = 52,
        oscSkewParam = 55,
        oscPhaseParam = 58,
        oscOvertonesParam = 61,
        pitchBendParam = 64,
        modWheelParam = 65,
        bendAmountParam = 66,
        portamentoParam = 67,
        numParams = 68
    };

    static constexpr int typeIdOfSynth = 34;
    static constexpr int numVoices = 12;
    static constexpr int numEffectSlots = 4;
    static constexpr int paramsPerEffectSlot = 4;

    /** The voice parameter that processor parameter i drives, or -1. */
    static int voiceIndexFor (int processorIndex) noexcept;

    TarnwickSynthAP();
    ~TarnwickSynthAP() override;

    const juce::String getName() const override { return "Tarnwick Synth"; }
    juce::AudioProcessorEditor* createEditor() override;
    void setPlayHead (juce::AudioPlayHead* newPlayHead) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** The synth editor's content. Defined by the synth editor. */
    juce::Component* createUI() override;

    //==============================================================================================
    // Voices and their settings (TarnwickSynthAP.cpp)

    /** Prepares the voices for the shared rate and gives them the voice template; makes them the first time. */
    void buildVoices();
    /** The voices are made once, by the first build in the constructor, and never removed: they are read
        without the voices' lock, which the audio thread only tries for and would skip its block on. */
    AddSynthVoice* getVoice (int index) const;
    int getNumVoices() const;
    AddSynthVoice* getDisplayVoice() const;
    void setFilterType (int type, int order);
    /** The voices' filter type, whether a setter or a state gave it. */
    int getFilterType() const;
    void setOscWaveType (int oscillator, int type);
    int getOscWaveType (int oscillator) const;
    void setOscStereo (int oscillator, bool on);
    bool getOscStereo (int oscillator) const;

    //==============================================================================================
    // Notes, modes and per-note sources (TarnwickSynthAPNotes.cpp)

    void setPolyMode (bool poly);
    bool isPolyMode() const noexcept { return polyMode; }
    void setMPEEnabled (bool on);
    bool isMPEEnabled() const noexcept { return mpeEnabled; }

    void addModSourceTarget (int type, int parameterIndex);
    void removeModSourceTarget (int type, int entryIndex);
    void setModSourceAmount (int type, int entryIndex, float amount);
    void loadModSourceList (juce::ValueTree tree, int type);
    /** The processor-level list of a source type; null for a type outside 0..4. */
    ModSourceList* getModSourceList (int type);

    Tarnwick_MPEInstrument& getInstrument() noexcept { return *instrument; }
    Tarnwick_Synthesiser& getSynthesiser() noexcept { return *synthesiser; }

    //==============================================================================================
    // Members that the editor and the synthesiser use

    juce::MidiKeyboardState keyboardState;
    LockFreeQueue::Ptr scopeQueue;
    FFTProcessor analyser;
    std::atomic<AddSynthVoice*> displayVoice { nullptr };

    /** The filter LFO: the first modulator, a locked wave-generator modulator on "Filter Freq". */
    AutoMod::Ptr getFilterLfo() const;

private:
    friend class Tarnwick_Synthesiser;

    void prepare (double sampleRate, int blockSize) override;
    void processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void loadCustomState (juce::ValueTree state) override;
    void saveCustomState (juce::ValueTree state) override;
    void loadCustomHostValues (juce::ValueTree state) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void parameterValueChanged (int parameterIndex, float newValue) override;

    // Construction (TarnwickSynthAP.cpp)
    MidiParam* addOwnParameter (const juce::String& name);
    void buildParameters();
    void buildEffectProxies();
    void renameEffectProxies();
    void applyFixedSettings();

    /** Held around every change of the instrument's notes or zones made off the audio thread. The instrument
        calls back into the synthesiser, which takes the voices' lock under the instrument's own; the audio
        thread holds the voices' lock when it hands MIDI to the instrument, so the voices' lock comes first
        everywhere. */
    const juce::CriticalSection& instrumentChangeLock() const;

    // Voices follow the processor (TarnwickSynthAP.cpp)
    void copySettingsToVoices();
    void refreshVoiceSettings();
    void copyDepthsToVoices();
    void forwardToVoices (int index, float value);
    void setVoiceValue (int index, int voiceIndex, float value);
    /** Audio thread: gives the voices every value again after a change it could not forward to them. */
    void catchUpMissedVoiceChanges();
    void setVoiceBendRange();
    /** "Filter Gain" is active exactly for the filter types that use it. */
    void followFilterType();

    // Audio (TarnwickSynthAPAudio.cpp)
    void copyModulationToVoices (int numSamples);
    /** A block that cannot have the voices keeps its MIDI for the next one, which plays it first. */
    void holdBackMidi (juce::MidiBuffer& midi);
    void takeHeldBackMidi (juce::MidiBuffer& midi);
    /** Offline only: holds the block until every oscillator's wave tables are rendered. */
    void waitForWaveTables();
    void feedScope (const juce::AudioBuffer<float>& buffer);

    // State (TarnwickSynthAPState.cpp)
    /** Gives the filter LFO the "LFO" child that an older state's voice held; an invalid tree changes nothing. */
    void loadFilterLfo (juce::ValueTree lfoTree);
    /** A slot's proxies take their host values from a restored state when the slot's effect does not give
        them: at once when the slot is empty and stays so, or holds the effect the state names (whose own
        state brings the same values later); once it is emptied when it holds another. */
    void loadEffectProxyValues (juce::ValueTree state);
    void loadPendingProxyValues (int slot);

    std::array<juce::dsp::IIR::Filter<float>, 2> highPassFilters;
    // What every voice is built from. A host's background save replaces it while the load or message thread
    // builds voices from it, so it is only touched under its lock, and it never shares a tree with a state.
    juce::ValueTree voiceTemplate { "voice" };
    juce::CriticalSection voiceTemplateLock;
    // States whose empty slots' proxy values wait for the slot's effect to go; under their lock.
    std::array<juce::ValueTree, numEffectSlots> pendingProxyStates;
    juce::CriticalSection pendingProxyLock;
    SimpleLimiter limiter;

    std::array<ModSourceList, numModSourceTypes> sourceLists;

    // Held while voice ranges and values are copied or forwarded, so a forwarded change never mixes an
    // old range with a new value. The audio thread only tries for it: a change it cannot forward then reaches
    // the voices with the first block that gets the lock.
    juce::CriticalSection voiceSettingsLock;
    std::atomic<bool> voicesMissedAChange { false }; // the audio thread found the lock held and did not forward
    std::atomic<juce::Thread::ThreadID> audioThread { nullptr };

    /** The processor parameters that voices follow, with the voice parameter each drives. */
    struct VoiceLink
    {
        int processorIndex, voiceIndex;
    };

    std::vector<VoiceLink> voiceLinks;

    std::unique_ptr<Tarnwick_MPEInstrument> instrument;
    std::unique_ptr<Tarnwick_Synthesiser> synthesiser;
    int scopeOffset = 0;
    juce::MidiBuffer heldBackMidi; // audio thread; sized in prepare
    std::atomic<bool> polyMode { true };
    std::atomic<bool> mpeEnabled { false };
    // A new bend range frees and takes the note list's storage: off the message thread it waits for it.
    DeferredCall bendRangeLater { [this] { setVoiceBendRange(); } };

    JUCE_DECLARE_NON_COPYABLE (TarnwickSynthAP)
};

} // namespace tarnwick
