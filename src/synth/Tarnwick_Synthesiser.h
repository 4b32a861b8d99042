#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace tarnwick
{

class TarnwickSynthAP;
class Tarnwick_MPEInstrument;

/** Gives the notes of the instrument to the synth's voices: any free voice (or a stolen one) in poly
    mode, always the first voice with a glide in mono/legato mode. It also mirrors the pitch wheel into
    "Pitch Bend" and feeds the processor's per-note source lists.

    Threads: everything runs on the audio thread inside renderNextBlock, under JUCE's voices lock and the
    instrument's lock; the message thread only adds voices and changes modes, through JUCE's locks.
*/
class Tarnwick_Synthesiser final : public juce::MPESynthesiser
{
public:
    Tarnwick_Synthesiser (TarnwickSynthAP& owner, Tarnwick_MPEInstrument& instrument);
    ~Tarnwick_Synthesiser() override;

    using juce::MPESynthesiser::voices;
    using juce::MPESynthesiser::voicesLock;

    /** The voices' lock, for callers that rebuild the voices while audio may run. */
    const juce::CriticalSection& getVoicesLock() const noexcept { return voicesLock; }

    /** The on-screen pitch wheel's value, 0..16383, for the next block: it reaches the voices as pitch-wheel
        messages among the block's MIDI, as a host's bend does. Any thread, without a lock. */
    void queueWheelBend (int value) noexcept { queuedWheelBend.store (juce::jlimit (0, 16383, value)); }
    /** Audio thread: adds the queued wheel value, if any, to the block's MIDI at its start, to every channel in
        legacy mode, else to the lower zone's master channel. */
    void addQueuedWheelBend (juce::MidiBuffer& midi);

protected:
    void noteAdded (juce::MPENote newNote) override;
    void notePressureChanged (juce::MPENote changedNote) override;
    void notePitchbendChanged (juce::MPENote changedNote) override;
    void noteTimbreChanged (juce::MPENote changedNote) override;
    void noteReleased (juce::MPENote finishedNote) override;
    void handleMidiEvent (const juce::MidiMessage& message) override;

    /** JUCE's choice of voice to steal, made in storage kept for it: the oldest voice of the same note,
        else the oldest released one, then the oldest without a key down, then the oldest that is neither the
        lowest nor the highest held note; failing those, the highest, else the lowest. */
    juce::MPESynthesiserVoice* findVoiceToSteal (juce::MPENote noteToStealVoiceFor = {}) const override;

private:
    TarnwickSynthAP& processor;
    Tarnwick_MPEInstrument& mpeInstrument;
    mutable std::vector<juce::MPESynthesiserVoice*> stealOrder; // reserved for every voice, oldest first
    std::atomic<int> queuedWheelBend { -1 };                    // none

    JUCE_DECLARE_NON_COPYABLE (Tarnwick_Synthesiser)
};

} // namespace tarnwick
