#pragma once

#include "core/parameters/MidiParam.h"
#include "core/processor/CustomPlayHead.h"
#include "dsp/LockFreeQueue.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <memory>

namespace tarnwick
{

class MySharedData;

/** The base of every modulator, and on its own the empty modulator slot.

    Once per block the processor's modulation pass hands each modulator a `ModState` with the block's input
    level and length; the modulator writes its output into it, and the pass adds output x depth to every
    parameter that the modulator drives. The kinds override `process`, `loadState`, `saveState` and `createUI`.

    Threads: `process` runs on the audio thread; `states` and the current state are guarded by the states
    lock. Editors read and write the flags and the colour as plain values and read the output through
    `getValue` and `getHistory`; the history crosses from the audio thread through its lock-free queue.
*/
class AutoMod : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<AutoMod>;

    enum Type : int
    {
        plainType = 0,
        waveGeneratorType = 1,
        envelopeFollowerType = 2,
        envelopeType = 3,
        sequencerType = 4,
        metaType = 5,
        numberOfTypes = 6
    };

    /** What one processor's modulation pass and one modulator exchange per block.

        Threads: written on the audio thread; editors read only `value`, `stage` and `elapsed`, which are atomic.
    */
    struct ModState final : public juce::ReferenceCountedObject
    {
        using Ptr = juce::ReferenceCountedObjectPtr<ModState>;

        ModState();

        static constexpr int maxBlockSamples = 2000;

        float inputLevel = 0.0f;           // RMS of channel 0 of the processor's block
        std::atomic<float> value { 0.0f }; // the modulator's output for the block
        juce::Array<float> inputLevels;    // per-sample input levels; when empty, inputLevel stands for them
        juce::Array<float> values;         // per-sample outputs of an envelope, the first maxBlockSamples
        int numSamples = 0;

        std::atomic<float> elapsed { 0.0f }; // ms into the envelope stage, or the sequencer's 0..1 position
        std::atomic<int> stage { 0 };        // 0 idle, 1 attack, 2 decay, 3 sustain, 4 release
        bool gate = false;
        float releaseStart = 0.0f;

        // The envelope follower's running state.
        float peak = 0.0f, levelNorm = 0.0f, attacking = 0.0f, lastTarget = 0.0f, holdCount = 0.0f, curve = 0.0f;

        std::array<float, 1024> block {}; // an envelope's outputs for the first 1024 samples of the block

        JUCE_DECLARE_NON_COPYABLE (ModState)
    };

    AutoMod();
    ~AutoMod() override;

    /** Computes the block's output into the state. The empty slot does nothing. */
    virtual void process (const ModState::Ptr& state);
    virtual void loadState (juce::ValueTree tree);
    virtual void saveState (juce::ValueTree tree);

    /** A new editor for this modulator, owned by the caller. */
    virtual juce::Component* createUI();

    /** Automation recording, which only the step sequencer does: it records the gestures on its target.
        Null disarms it. */
    virtual void setRecordTarget (MidiParam*) {}
    virtual bool hasRecordTarget() const { return false; }

    /** The step sequencer's length in measures, "Len"; null for the other kinds. */
    virtual MidiParam* getLengthParameter() { return nullptr; }

    /** The output of the current state; 0 without one. */
    float getValue() const;

    ModState::Ptr getCurrentState() const;

    /** The current state without taking its lock or a reference: every state that has been current stays in
        `states` while the modulator lives, so the pointer stays valid as long as the modulator does. For the
        audio thread's per-block steps; null before the first state. */
    ModState* getCurrentStateUnlocked() const noexcept { return currentRaw.load (std::memory_order_acquire); }

    /** The icon of this modulator's type; empty for an unknown type. */
    juce::Path getIcon() const;

    /** The last `historyLength` outputs, oldest first. Message thread. */
    juce::Array<float> getHistory();

    static constexpr int historyLength = 100;

    std::atomic<bool> enabled { true };
    std::atomic<juce::Colour> colour { juce::Colours::yellow }; // drawn by editors, blended by the modulation pass
    LockFreeQueue history;
    std::atomic<bool> locked { false };
    CustomPlayHead playHead;
    juce::ReferenceCountedArray<ModState, juce::CriticalSection> states;

    /** Asks for the slot to be rebuilt as a new modulator of `modType`: set by the editors when the user picks
        a kind, and by the removal of the last modulator. The modulation pass announces it on the processor's
        `modulatorsChanged` instead of running the modulator, and the editors' rebuild makes the replacement. */
    std::atomic<bool> removed { false };

    std::shared_ptr<MySharedData> sharedData;

    MidiParam sync { "Sync", { 0.0f, 1.0f } };   // on: follow the shared transport; off: free-running
    MidiParam range { "Range", { 0.0f, 1.0f } }; // on: bipolar output; off: unipolar
    std::atomic<int> modType { plainType };

protected:
    /** What every kind but the meta modulator does first in `process`: remember the state, and move the own
        play head, following the shared transport while "Sync" is on. */
    void beginBlock (const ModState::Ptr& state);

    void setCurrentState (ModState::Ptr state);

private:
    void setUpSwitches();

    ModState::Ptr currentState;
    std::atomic<ModState*> currentRaw { nullptr }; // currentState, for lock-free reads
    std::atomic<ModState*> lastBegun { nullptr };  // the state that beginBlock last made sure is in `states`

    juce::CriticalSection historyLock;
    juce::Array<float> historyRing;
    int historyWritePos = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutoMod)
};

/** A new modulator of a type 0 to 5; null for a type that does not exist. */
AutoMod::Ptr makeModulator (int type);

/** How a modulator goes once nothing holds it any more: on the message thread, which delivers its parameters'
    change messages to it. One let go on another thread (a state applied on the load thread replaces modulators,
    the voices are rebuilt there) is handed over to the message thread, so that it is never taken apart while
    a message is being delivered to it. Handing over never waits, so no thread is held up by it.

    Every kind held through a reference-counted pointer of its own type names this policy too (after its class). */
struct ModulatorDeletePolicy
{
    static void destroy (AutoMod* modulator);
};

} // namespace tarnwick

template <>
struct juce::ContainerDeletePolicy<tarnwick::AutoMod> : tarnwick::ModulatorDeletePolicy
{
};
