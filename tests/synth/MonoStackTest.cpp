/*
 * Drives the instrument through a fixture that presses and lifts keys on MIDI channel 1, while a
 * listener logs the notes started and released. With polyFlag off, the instrument remembers the
 * keys still down, and lifting the newest plays the one before it again. The tests compare the log
 * with the held and playing counts.
 */
#include "synth/Tarnwick_MPEInstrument.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace
{
/** Records the notes that the instrument starts and releases. */
struct NoteLog final : juce::MPEInstrument::Listener
{
    void noteAdded (juce::MPENote note) override { added.push_back (note.initialNote); }
    void noteReleased (juce::MPENote note) override { released.push_back (note.initialNote); }

    std::vector<int> added, released;
};

struct MonoInstrument
{
    MonoInstrument()
    {
        // A bend range of 2 semitones on channels 1 to 16; the end of a juce::Range is excluded.
        instrument.enableLegacyMode (2, { 1, 17 });
        instrument.polyFlag = false;
        instrument.addListener (&log);
    }

    // Members are destroyed in reverse order, so the log goes before the instrument and must be
    // unregistered first.
    ~MonoInstrument() { instrument.removeListener (&log); }

    void press (int note) { instrument.noteOn (1, note, juce::MPEValue::from7BitInt (100)); }
    void lift (int note) { instrument.noteOff (1, note, juce::MPEValue::from7BitInt (64)); }

    Tarnwick_MPEInstrument instrument;
    NoteLog log;
};
} // namespace

TEST (MonoStack, ReleasingTheNewestKeyReturnsToTheOneHeldBefore)
{
    MonoInstrument mono;
    mono.press (60);
    mono.press (64);
    mono.press (67);

    mono.lift (64); // not the newest: only forgotten
    EXPECT_EQ (mono.log.added, (std::vector<int> { 60, 64, 67 }));
    EXPECT_EQ (mono.instrument.getNumHeldNotes(), 2);

    mono.lift (67); // the newest: 60 is played again
    EXPECT_EQ (mono.log.added.back(), 60);
    EXPECT_EQ (mono.instrument.getNumHeldNotes(), 1);

    mono.lift (60); // the last: everything is released
    EXPECT_EQ (mono.instrument.getNumHeldNotes(), 0);
    EXPECT_EQ (mono.instrument.getNumPlayingNotes(), 0);
}

TEST (MonoStack, ForgetsEveryKeyWhenAllNotesAreReleased)
{
    MonoInstrument mono;
    mono.press (60);
    mono.press (64);
    mono.instrument.releaseEverything();
    const auto startedBefore = mono.log.added.size();

    // A later release of a key nobody holds any more brings nothing back.
    mono.press (67);
    mono.lift (67);
    mono.lift (64);
    // The one extra start is the press of 67; lifting it finds neither 60 nor 64 to return to.
    EXPECT_EQ (mono.log.added.size(), startedBefore + 1);
    EXPECT_EQ (mono.instrument.getNumPlayingNotes(), 0);
}

TEST (MonoStack, PolyModeKeepsNoStack)
{
    MonoInstrument mono;
    mono.instrument.polyFlag = true;
    mono.press (60);
    mono.press (64);
    mono.lift (64);
    EXPECT_EQ (mono.instrument.getNumHeldNotes(), 0);
    EXPECT_EQ (mono.log.added, (std::vector<int> { 60, 64 }));
}
