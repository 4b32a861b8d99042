#pragma once

#include "core/parameters/DeferredCall.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace tarnwick
{

/** An audio buffer whose storage never shrinks and grows with room to spare, so that the rings that follow
    the tempo reallocate only now and then during a tempo ramp, and never when they get shorter. Each resize
    leaves the buffer cleared.

    Each channel keeps its place in the storage whatever the length, and the buffer remembers which stretch
    may hold samples since it was last cleared. Once it has been handed out by `get`, which may be written
    anywhere and at any time, every resize clears the whole length; a buffer written only through `writeAt`
    clears only the stretches named since, so a ring resized at every block of a tempo ramp clears the block
    it recorded rather than the whole ring.

    Threads: its owner's audio thread; reserve in prepare. Room beyond what was reserved is made on the
    message thread, which hands it over without a lock: the audio thread never allocates.
*/
class RoomyBuffer
{
public:
    /** Rings that follow the tempo reserve in prepare for measures this many times as long as the tempo then
        gives, so a ritardando down to half that tempo allocates nothing on the audio thread. */
    static constexpr int slowerTempoRoom = 2;

    /** Makes room for at least this many samples without changing the length; clears the buffer. */
    void reserve (int channels, int samples);

    /** Sets the length, cleared, and returns true. Beyond the room reserved so far, the room is asked of the
        message thread: until it has been made the buffer keeps its length and this returns false, and the
        owner asks again with a later block. */
    bool setSize (int channels, int samples);
    bool hasRoomFor (int channels, int samples) const noexcept
    {
        return channels <= roomChannels && samples <= roomSamples;
    }
    /** True when there is room for this size now; otherwise asks the message thread to make it. */
    bool makeRoomFor (int channels, int samples);

    /** The buffer, to be written anywhere within its length, now or after later resizes. */
    juce::AudioBuffer<float>& get() noexcept;

    /** The buffer, to be written only from `start` for `count` samples, wrapping at its end. */
    juce::AudioBuffer<float>& writeAt (int start, int count) noexcept;

    /** The buffer, to be read. */
    const juce::AudioBuffer<float>& view() const noexcept { return buffer; }
    int getNumSamples() const noexcept { return buffer.getNumSamples(); }

private:
    void markWritten (int from, int to) noexcept;
    /** Audio thread: puts in place the room that the message thread has made, when it is larger. */
    void takeMadeRoom();
    /** Message thread: makes the room last asked for, cleared. */
    void makeRoom();

    juce::AudioBuffer<float> storage; // every channel at a fixed place, roomSamples apart
    juce::AudioBuffer<float> buffer;  // the used length of storage
    int roomChannels = 0, roomSamples = 0;
    int writtenFrom = 0, writtenTo = 0; // outside this stretch of each channel, storage holds only zeros
    bool writtenAnywhere = false;       // handed out by get: the whole length counts as written

    // Room made by the message thread: it writes madeRoom only while roomMade is false, the audio thread
    // takes it only while roomMade is true and leaves the old storage there for the message thread to free.
    juce::AudioBuffer<float> madeRoom;
    std::atomic<int> wantedChannels { 0 }, wantedSamples { 0 };
    std::atomic<bool> roomMade { false };
    DeferredCall roomMaker { [this] { makeRoom(); } };
};

} // namespace tarnwick
