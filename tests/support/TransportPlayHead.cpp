#include "TransportPlayHead.h"

namespace tarnwick
{

TransportPlayHead::TransportPlayHead (double initialBpm, int initialNumerator, int initialDenominator)
    : bpm (initialBpm), numerator (initialNumerator), denominator (initialDenominator)
{}

void TransportPlayHead::setTimeSignature (int newNumerator, int newDenominator)
{
    numerator = newNumerator;
    denominator = newDenominator;
}

void TransportPlayHead::advance (int numSamples)
{
    if (playing)
        position += numSamples;
}

double TransportPlayHead::getQuarterNotes() const
{
    return (double) position / sampleRate * bpm / 60.0;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> TransportPlayHead::getPosition() const
{
    const auto samples = position.load();
    const auto quarters = (double) samples / sampleRate * bpm / 60.0;
    const auto quartersPerBar = numerator * 4.0 / denominator;
    const auto bars = std::floor (quarters / quartersPerBar);

    PositionInfo info;
    info.setTimeInSamples (samples);
    info.setTimeInSeconds ((double) samples / sampleRate);
    info.setBpm (bpm);
    info.setTimeSignature (TimeSignature { numerator, denominator });
    info.setPpqPosition (quarters);
    info.setPpqPositionOfLastBarStart (bars * quartersPerBar);
    info.setBarCount ((juce::int64) bars);
    info.setIsPlaying (playing);
    info.setIsRecording (false);
    info.setIsLooping (false);
    return info;
}

} // namespace tarnwick
