#include "synth/Tarnwick_MPEInstrument.h"

namespace tarnwick
{

namespace
{
// JUCE's instrument keeps its playing notes in an array that gives its storage back whenever a note leaves it
// (as soon as it is less than half full) and takes new storage when one arrives: a heap call on the audio
// thread for nearly every note. The array and its storage are private, so they are reached here through an
// explicit instantiation, which may name private members.
using NoteList = juce::Array<juce::MPENote>;
using NoteStorage = juce::ArrayBase<juce::MPENote, juce::DummyCriticalSection>;
using Listeners = juce::ListenerList<juce::MPEInstrument::Listener>;

NoteList& notesOf (juce::MPEInstrument& instrument);
NoteStorage& storageOf (NoteList& notes);
Listeners& listenersOf (juce::MPEInstrument& instrument);

template <NoteList juce::MPEInstrument::*notes, NoteStorage NoteList::*storage,
          Listeners juce::MPEInstrument::*listeners>
struct PrivateMembers
{
    friend NoteList& notesOf (juce::MPEInstrument& instrument) { return instrument.*notes; }
    friend NoteStorage& storageOf (NoteList& list) { return list.*storage; }
    friend Listeners& listenersOf (juce::MPEInstrument& instrument) { return instrument.*listeners; }
};

template struct PrivateMembers<&juce::MPEInstrument::notes, &NoteList::values, &juce::MPEInstrument::listeners>;

/** Events after which JUCE may take notes out of its list. */
bool mayRemoveNotes (const juce::MidiMessage& message)
{
    return message.isNoteOnOrOff() || message.isController();
}
} // namespace

Tarnwick_MPEInstrument::Tarnwick_MPEInstrument()
{
    keepNoteStorage();
}

void Tarnwick_MPEInstrument::keepNoteStorage()
{
    const juce::ScopedLock sl (lock);
    notesOf (*this).ensureStorageAllocated (reservedNotes);
}

void Tarnwick_MPEInstrument::processNextMidiEvent (const juce::MidiMessage& message)
{
    if (! mayRemoveNotes (message))
    {
        juce::MPEInstrument::processNextMidiEvent (message);
        return;
    }

    // Spare entries, which no channel owns and no lookup finds, keep the list at least half full while the
    // event runs, so a note that leaves never makes it give its storage back; they go again without a
    // shrink. The lock keeps views from seeing them.
    const juce::ScopedLock sl (lock);
    auto& playing = notesOf (*this);
    const int spares =
        juce::jmin (storageOf (playing).capacity() / 2, storageOf (playing).capacity() - playing.size() - 1);

    for (int i = 0; i < spares; ++i)
        playing.add (juce::MPENote());

    juce::MPEInstrument::processNextMidiEvent (message);

    // The spares are the entries without a channel; the event itself only takes real notes out.
    auto& storage = storageOf (playing);

    for (int i = storage.size(); --i >= 0;)
        if (storage[i].midiChannel == 0)
            storage.removeElements (i, 1);
}

void Tarnwick_MPEInstrument::releaseAllNotesKeepingStorage()
{
    const juce::ScopedLock sl (lock);
    auto& playing = notesOf (*this);

    for (int i = playing.size(); --i >= 0;)
    {
        auto& note = playing.getReference (i);

        if (note.midiChannel == 0)
            continue; // a spare

        note.keyState = juce::MPENote::off;
        note.noteOffVelocity = juce::MPEValue::from7BitInt (64); // as JUCE's own release
        listenersOf (*this).call ([&] (Listener& l) { l.noteReleased (note); });
    }

    auto& storage = storageOf (playing);

    for (int i = storage.size(); --i >= 0;)
        if (storage[i].midiChannel != 0)
            storage.removeElements (i, 1);
}
Tarnwick_MPEInstrument::~Tarnwick_MPEInstrument() = default;

int Tarnwick_MPEInstrument::findHeld (int note) const
{
    for (int i = numHeld; --i >= 0;)
        if (heldNotes[(size_t) i].note == note)
            return i;

    return -1;
}

void Tarnwick_MPEInstrument::removeHeld (int index)
{
    for (int i = index; i < numHeld - 1; ++i)
        heldNotes[(size_t) i] = heldNotes[(size_t) i + 1];

    --numHeld;
}

void Tarnwick_MPEInstrument::noteOn (int midiChannel, int midiNoteNumber, juce::MPEValue velocity)
{
    juce::MPEInstrument::noteOn (midiChannel, midiNoteNumber, velocity);

    if (polyFlag)
        return;

    const juce::ScopedLock sl (lock);

    if (findHeld (midiNoteNumber) < 0 && numHeld < maxHeldNotes)
        heldNotes[(size_t) numHeld++] = { midiNoteNumber, velocity.asUnsignedFloat() };
}

void Tarnwick_MPEInstrument::noteOff (int midiChannel, int midiNoteNumber, juce::MPEValue velocity)
{
    // The base first, so that the synthesiser has released the note before another one is played.
    juce::MPEInstrument::noteOff (midiChannel, midiNoteNumber, velocity);

    if (polyFlag)
        return;

    const juce::ScopedLock sl (lock);
    const int index = findHeld (midiNoteNumber);

    if (index < 0)
        return;

    const bool wasNewest = index == numHeld - 1;
    removeHeld (index);

    if (! wasNewest)
        return;

    if (numHeld == 0)
    {
        releaseAllNotesKeepingStorage();
        return;
    }

    // A second note-on of a held note is a retrigger: the legato return to the key held before.
    const auto previous = heldNotes[(size_t) numHeld - 1];
    juce::MPEInstrument::noteOn (midiChannel, previous.note,
                                 juce::MPEValue::from7BitInt ((int) (previous.velocity * 127.0f)));
}

void Tarnwick_MPEInstrument::pitchbend (int midiChannel, juce::MPEValue value)
{
    juce::MPEInstrument::pitchbend (midiChannel, value);
}

void Tarnwick_MPEInstrument::releaseEverything()
{
    const juce::ScopedLock sl (lock);
    numHeld = 0;
    releaseAllNotesKeepingStorage();
}

int Tarnwick_MPEInstrument::getNumHeldNotes() const
{
    const juce::ScopedLock sl (lock);
    return numHeld;
}

int Tarnwick_MPEInstrument::countPlayingNotes() const
{
    const juce::ScopedLock sl (lock);
    return getNumPlayingNotes();
}

juce::Array<juce::MPENote> Tarnwick_MPEInstrument::copyPlayingNotes() const
{
    juce::Array<juce::MPENote> copy;
    const juce::ScopedLock sl (lock);
    const int n = getNumPlayingNotes();
    copy.ensureStorageAllocated (n);

    for (int i = 0; i < n; ++i)
        copy.add (getNote (i));

    return copy;
}

} // namespace tarnwick
