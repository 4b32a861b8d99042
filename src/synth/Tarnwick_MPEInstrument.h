#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace tarnwick
{

/** Tracks the notes of the MPE or legacy MIDI stream and, in mono/legato mode, keeps a stack of the keys
    held, so that releasing the newest key plays the one held before it again.

    Threads: the note callbacks run on the audio thread inside the synthesiser's render. The stack is
    guarded by the instrument's own lock, which the message thread takes when it empties the stack. The
    stack is a fixed array, and the storage of JUCE's list of playing notes is kept (keepNoteStorage):
    nothing is allocated while notes are played.
*/
class Tarnwick_MPEInstrument final : public juce::MPEInstrument
{
public:
    struct HeldNote
    {
        int note = 0;
        float velocity = 0.0f; // 0..1
    };

    Tarnwick_MPEInstrument();
    ~Tarnwick_MPEInstrument() override;

    void processNextMidiEvent (const juce::MidiMessage& message) override;
    void noteOn (int midiChannel, int midiNoteNumber, juce::MPEValue velocity) override;
    void noteOff (int midiChannel, int midiNoteNumber, juce::MPEValue velocity) override;
    void pitchbend (int midiChannel, juce::MPEValue value) override;

    /** Forgets every held key and releases every note, so no later key release can bring back a note
        that nobody holds. */
    void releaseEverything();

    int getNumHeldNotes() const;

    /** Gives JUCE's list of playing notes room for every note it will hold. JUCE frees it when it releases all
        notes (a new rate, zone layout or legacy range): call it again after those. Not the audio thread. */
    void keepNoteStorage();

    /** A copy of the playing notes, taken under the instrument's lock, for views on the message thread. */
    juce::Array<juce::MPENote> copyPlayingNotes() const;
    /** How many notes play, counted under the instrument's lock, for views on the message thread. */
    int countPlayingNotes() const;

    /** True in poly mode, which turns the stack off. */
    std::atomic<bool> polyFlag { true };

private:
    static constexpr int maxHeldNotes = 128;
    static constexpr int reservedNotes = 256; // half of them spare entries while an event may remove notes

    /** As JUCE's releaseAllNotes, but the list keeps its storage. */
    void releaseAllNotesKeepingStorage();

    int findHeld (int note) const;
    void removeHeld (int index);

    std::array<HeldNote, maxHeldNotes> heldNotes {};
    int numHeld = 0;

    JUCE_DECLARE_NON_COPYABLE (Tarnwick_MPEInstrument)
};

} // namespace tarnwick
