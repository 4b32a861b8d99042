#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tarnwick
{

/** A stereo ring whose length can grow while playing, for rings that follow the tempo. It keeps room ahead of
    its length, so a slowing tempo allocates now and then rather than on every block; growing keeps what the
    ring holds and clears the new part.

    Threads: one thread at a time, the owner's audio thread once prepared.
*/
class ReservedRing
{
public:
    /** Sets the length, cleared, with room for reservedLength. Allocates. */
    void prepare (int length, int reservedLength);

    /** Lengthens the ring to at least length; never shortens it. */
    void growTo (int length);

    /** The ring at its present length. */
    juce::AudioBuffer<float>& get() noexcept { return ring; }
    int getLength() const noexcept { return ring.getNumSamples(); }

private:
    juce::AudioBuffer<float> storage { 2, 2048 };
    juce::AudioBuffer<float> ring { storage.getArrayOfWritePointers(), 2, 2048 }; // the used part of storage
};

} // namespace tarnwick
