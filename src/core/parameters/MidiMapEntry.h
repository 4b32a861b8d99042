#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>

namespace tarnwick
{

/** One MIDI mapping of a parameter: the learned message and the input it came from.

    Threads: lastValue is written by the audio thread while the mapping is in use; the rest is fixed once the
    mapping has been handed to its learner.
*/
class MidiMapEntry
{
public:
    /** A blank mapping, filled in by a stored MIDI map. */
    MidiMapEntry();

    /** A mapping made from the MIDI monitor: controller values 0..3 count as 0. */
    MidiMapEntry (const juce::MidiMessage& message, juce::MidiInput* source);

    /** A mapping learned from an event of a named input (empty for the processor's own MIDI). */
    MidiMapEntry (const juce::MidiMessage& message, const juce::String& device);

    MidiMapEntry (const MidiMapEntry& other);
    MidiMapEntry& operator= (const MidiMapEntry& other);

    /** Note-ons match by channel and note at any velocity; other messages by their first two bytes, or all. */
    bool matches (const juce::MidiMessage& other, bool allBytes) const;

    /** Both map the same event, and this mapping's device is empty or the other's. */
    bool isSameMapping (const MidiMapEntry& other) const;

    /** The value a message of this kind carries: a controller's raw value 0..127, a note's velocity 0..1, a
        program number, or a pitch-wheel position / 16129. */
    static float valueOf (const juce::MidiMessage& message);

    float getLastValue() const noexcept { return lastValue.load (std::memory_order_relaxed); }
    void setLastValue (float v) const noexcept { lastValue.store (v, std::memory_order_relaxed); }

    juce::String device;
    juce::MidiMessage message;
    int deviceMode = 0;
    float value = 0.0f;
    bool fine = false;

private:
    mutable std::atomic<float> lastValue { -1.0f };

    // Carried along with every copy; nothing reads them.
    bool spareFlag = false;
    float spareScale = 1.0f;
    int spareNumber = 0;
};

} // namespace tarnwick
