#include "synth/Tarnwick_MPEInstrument.h"

namespace tarnwick
{

Tarnwick_MPEInstrument::Tarnwick_MPEInstrument() = default;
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
        releaseAllNotes();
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
    releaseAllNotes();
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
