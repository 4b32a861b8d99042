#pragma once

#include "core/parameters/DeferredCall.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace tarnwick
{

/** A stereo ring whose length can grow while playing, for rings that follow the tempo. It keeps room ahead of
    its length, so a slowing tempo allocates now and then rather than on every block; growing keeps what the
    ring holds and clears the new part.

    Threads: one thread at a time, the owner's audio thread once prepared. Room beyond the reserve is made on
    the message thread, which hands it over without a lock: the audio thread never allocates.
*/
class ReservedRing
{
public:
    /** Sets the length, cleared, with room for reservedLength. Allocates. */
    void prepare (int length, int reservedLength);

    /** Lengthens the ring to at least length; never shortens it. Beyond the room reserved so far the room is
        asked of the message thread, and until it has been made the ring keeps its length. */
    void growTo (int length);

    /** The ring at its present length. */
    juce::AudioBuffer<float>& get() noexcept { return ring; }
    int getLength() const noexcept { return ring.getNumSamples(); }

private:
    /** Audio thread: moves the ring into the room that the message thread has made, when it is larger. */
    void takeMadeRoom();
    /** Message thread: makes the room last asked for, cleared. */
    void makeRoom();

    juce::AudioBuffer<float> storage { 2, 2048 };
    juce::AudioBuffer<float> ring { storage.getArrayOfWritePointers(), 2, 2048 }; // the used part of storage

    // Room made by the message thread: it writes madeRoom only while roomMade is false, the audio thread
    // takes it only while roomMade is true and leaves the old storage there for the message thread to free.
    juce::AudioBuffer<float> madeRoom;
    std::atomic<int> wantedLength { 0 };
    std::atomic<bool> roomMade { false };
    DeferredCall roomMaker { [this] { makeRoom(); } };
};

} // namespace tarnwick
