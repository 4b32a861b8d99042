// The shared transport's bar length and the MIDI monitor's ring.

#include "core/shared/MySharedData.h"

namespace tarnwick
{
namespace
{
constexpr double defaultBpm = 120.0;
constexpr double slowestBarTempo = 20.0; // bpm; the slowest that hosts commonly offer
constexpr int fewestBeatsPerBar = 2, mostBeatsPerBar = 20;
} // namespace

int MySharedData::getSamplesPerBar() const
{
    if (! (deviceSetup.sampleRate > 0.0))
        return (int) defaultSampleRate;

    const auto position = sharedPlayHead.getPosition();
    auto bpm = position->getBpm().orFallback (defaultBpm);

    if (! (bpm > 0.0)) // a stopped or broken host tempo would divide by zero
        bpm = defaultBpm;

    const auto signature = position->getTimeSignature();

    if (! signature.hasValue())
        return (int) defaultSampleRate;

    const auto beats = juce::jlimit (fewestBeatsPerBar, mostBeatsPerBar, signature->numerator);

    // A slower tempo counts as the slowest that bars follow: the rings that effects keep a bar long stay
    // bounded, and a tempo of a thousandth of a beat a minute no longer overflows the result.
    bpm = juce::jmax (bpm, slowestBarTempo);
    return (int) (60.0 / bpm * beats * deviceSetup.sampleRate);
}

void MySharedData::recordRecentMidi (const juce::MidiMessage& message)
{
    const int index = recentMidiIndex.load (std::memory_order_relaxed);
    const auto size = message.getRawDataSize();
    const auto* data = message.getRawData();
    juce::uint32 packed = 0;

    if (size > 0 && size <= 3 && data[0] >= 0x80)
    {
        packed = (juce::uint32) size << 24;

        for (int i = 0; i < size; ++i)
            packed |= (juce::uint32) data[i] << (16 - 8 * i);
    }

    if (index >= 0 && index < numRecentMidiMessages)
        recentMidiMessages[(size_t) index].store (packed, std::memory_order_relaxed);

    if (const auto received = recentMidiReceived.load (std::memory_order_relaxed); received < numRecentMidiMessages)
        recentMidiReceived.store (received + 1, std::memory_order_relaxed);

    recentMidiIndex.store ((index + 1) % numRecentMidiMessages, std::memory_order_release);
}

std::optional<juce::MidiMessage> MySharedData::getRecentMidi (int slot) const
{
    if (! juce::isPositiveAndBelow (slot, numRecentMidiMessages))
        return std::nullopt;

    const auto packed = recentMidiMessages[(size_t) slot].load (std::memory_order_relaxed);
    const auto size = (int) (packed >> 24);

    if (size == 0)
        return std::nullopt;

    const juce::uint8 bytes[] { (juce::uint8) (packed >> 16), (juce::uint8) (packed >> 8), (juce::uint8) packed };
    return juce::MidiMessage (bytes, size);
}

} // namespace tarnwick
