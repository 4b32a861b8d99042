/*
 * Builds, copies and compares single MIDI mappings. The constructors derive the value from the
 * message through valueOf; matches decides whether an event belongs to a mapping, and
 * isSameMapping adds the device to that test.
 */
#include "core/parameters/MidiMapEntry.h"

namespace tarnwick
{

namespace
{
constexpr float pitchWheelDivisor = 16129.0f; // 127 * 127, as the stored maps have always used
constexpr int lowestLiveControllerValue = 4;  // monitor-made mappings count 0..3 as a controller at rest
} // namespace

MidiMapEntry::MidiMapEntry() = default;

MidiMapEntry::MidiMapEntry (const juce::MidiMessage& m, juce::MidiInput* source)
    : device (source != nullptr ? source->getName() : juce::String()), message (m), value (valueOf (m))
{
    // Only the value is set to 0, the message keeps its bytes: a controller at 3 gives 0, one at 4
    // gives 4.
    if (m.isController() && m.getControllerValue() < lowestLiveControllerValue)
        value = 0.0f;
}

MidiMapEntry::MidiMapEntry (const juce::MidiMessage& m, const juce::String& deviceName)
    : device (deviceName), message (m), value (valueOf (m))
{}

// Written out because an atomic cannot be copied. A new field must be added here and in operator=,
// or copies silently lose it.
MidiMapEntry::MidiMapEntry (const MidiMapEntry& other)
    : device (other.device),
      message (other.message),
      deviceMode (other.deviceMode),
      value (other.value),
      fine (other.fine),
      lastValue (other.getLastValue()),
      spareFlag (other.spareFlag),
      spareScale (other.spareScale),
      spareNumber (other.spareNumber)
{}

MidiMapEntry& MidiMapEntry::operator= (const MidiMapEntry& other)
{
    device = other.device;
    message = other.message;
    deviceMode = other.deviceMode;
    value = other.value;
    fine = other.fine;
    setLastValue (other.getLastValue());
    spareFlag = other.spareFlag;
    spareScale = other.spareScale;
    spareNumber = other.spareNumber;
    return *this;
}

// The scale depends on the kind: a controller at 64 gives 64, a note at velocity 64 gives 0.504, a
// centred wheel 8192 / 16129 = 0.508.
float MidiMapEntry::valueOf (const juce::MidiMessage& m)
{
    if (m.isController())
        return (float) m.getControllerValue();

    if (m.isNoteOn())
        return (float) m.getVelocity() / 127.0f;

    if (m.isProgramChange())
        return (float) m.getProgramChangeNumber();

    if (m.isPitchWheel())
        return (float) m.getPitchWheelValue() / pitchWheelDivisor;

    return 0.0f;
}

bool MidiMapEntry::matches (const juce::MidiMessage& other, bool allBytes) const
{
    // Equal sizes also keep memcmp below within both messages.
    if (message.getRawDataSize() != other.getRawDataSize())
        return false;

    if (message.isNoteOn() && other.isNoteOn())
        return message.getChannel() == other.getChannel() && message.getNoteNumber() == other.getNoteNumber();

    // Two bytes cover status, channel and number, leaving out a controller's value.
    const auto numBytes = allBytes ? message.getRawDataSize() : juce::jmin (2, message.getRawDataSize());
    return std::memcmp (message.getRawData(), other.getRawData(), (size_t) numBytes) == 0;
}

// Not symmetric: an empty device here accepts any device in other, but not the reverse.
bool MidiMapEntry::isSameMapping (const MidiMapEntry& other) const
{
    return matches (other.message, false) && (device.isEmpty() || device == other.device);
}

} // namespace tarnwick
