#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tarnwick
{

/** An audio buffer whose storage never shrinks and grows with room to spare, so that the rings that follow
    the tempo reallocate only now and then during a tempo ramp, and never when they get shorter. Each resize
    leaves the buffer cleared.

    Threads: its owner's audio thread; reserve in prepare.
*/
class RoomyBuffer
{
public:
    /** Rings that follow the tempo reserve in prepare for measures this many times as long as the tempo then
        gives, so a ritardando down to half that tempo allocates nothing on the audio thread. */
    static constexpr int slowerTempoRoom = 2;

    /** Makes room for at least this many samples without changing the length. */
    void reserve (int channels, int samples);

    /** Sets the length, cleared; allocates only beyond the room reserved so far. */
    void setSize (int channels, int samples);

    juce::AudioBuffer<float>& get() noexcept { return buffer; }
    const juce::AudioBuffer<float>& get() const noexcept { return buffer; }
    int getNumSamples() const noexcept { return buffer.getNumSamples(); }

private:
    juce::AudioBuffer<float> buffer { 2, 0 };
    int roomChannels = 0, roomSamples = 0;
};

} // namespace tarnwick
