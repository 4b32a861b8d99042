#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace tarnwick
{

/** A host's transport that plays from bar 1 at a steady tempo and moves on by the samples rendered.

    Tempo, metre and rate are set before playing; the position is written by the one thread that
    renders and may be read from any other. */
class TransportPlayHead final : public juce::AudioPlayHead
{
public:
    explicit TransportPlayHead (double bpm = 120.0, int numerator = 4, int denominator = 4);

    void setSampleRate (double newSampleRate) { sampleRate = newSampleRate; }
    void setTempo (double newBpm) { bpm = newBpm; }
    void setTimeSignature (int newNumerator, int newDenominator);
    void setPlaying (bool shouldPlay) { playing = shouldPlay; }

    /** Moves the transport on by one rendered block. Stopped, it stays where it is. */
    void advance (int numSamples);
    void setPositionInSamples (juce::int64 samples) { position = samples; }

    double getQuarterNotes() const;
    double getTempo() const { return bpm; }

    juce::Optional<PositionInfo> getPosition() const override;

private:
    double sampleRate = 48000.0;
    double bpm;
    int numerator, denominator;
    std::atomic<bool> playing { true };
    std::atomic<juce::int64> position { 0 };
};

} // namespace tarnwick
