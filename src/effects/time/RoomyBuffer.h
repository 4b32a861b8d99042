#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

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

    Threads: its owner's audio thread; reserve in prepare.
*/
class RoomyBuffer
{
public:
    /** Rings that follow the tempo reserve in prepare for measures this many times as long as the tempo then
        gives, so a ritardando down to half that tempo allocates nothing on the audio thread. */
    static constexpr int slowerTempoRoom = 2;

    /** Makes room for at least this many samples without changing the length; clears the buffer. */
    void reserve (int channels, int samples);

    /** Sets the length, cleared; allocates only beyond the room reserved so far. */
    void setSize (int channels, int samples);

    /** The buffer, to be written anywhere within its length, now or after later resizes. */
    juce::AudioBuffer<float>& get() noexcept;

    /** The buffer, to be written only from `start` for `count` samples, wrapping at its end. */
    juce::AudioBuffer<float>& writeAt (int start, int count) noexcept;

    /** The buffer, to be read. */
    const juce::AudioBuffer<float>& view() const noexcept { return buffer; }
    int getNumSamples() const noexcept { return buffer.getNumSamples(); }

private:
    void markWritten (int from, int to) noexcept;

    juce::AudioBuffer<float> storage; // every channel at a fixed place, roomSamples apart
    juce::AudioBuffer<float> buffer;  // the used length of storage
    int roomChannels = 0, roomSamples = 0;
    int writtenFrom = 0, writtenTo = 0; // outside this stretch of each channel, storage holds only zeros
    bool writtenAnywhere = false;       // handed out by get: the whole length counts as written
};

} // namespace tarnwick
