#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

namespace tarnwick
{

/** A transport that the program keeps itself: it either runs freely at its own tempo, advanced once per
    audio block, or copies the host's position at the start of each block, so that tempo-synced features
    behave the same with and without a host transport.

    Threads: advanced or synced on the audio thread by the block that owns it, and read there and by the user
    interface. Every access takes a spin lock held for a copy or a block's few sums, so no reader sees a
    block's update half done.
*/
class CustomPlayHead : public juce::AudioPlayHead, public juce::ChangeBroadcaster
{
public:
    /** Free-running at 120 bpm in 4/4, 30 frames per second, playing, at ppq 0. */
    CustomPlayHead();

    juce::Optional<PositionInfo> getPosition() const override { return snapshot(); }
    bool canControlTransport() override { return false; }

    /** Moves on by one block at the tempo held, or 120 bpm without one. A rate of 0 or less leaves the
        position where it is (only the sample count moves). */
    void advance (int numSamples, float sampleRate);

    /** Copies the position of a host's (or another) play head. A tempo or time-signature numerator that is
        not positive counts as absent, so later divisions by them are safe. */
    void syncToHost (juce::AudioPlayHead* source);

    void setBpm (float bpm);
    double getBpm() const;
    int getTimeSigNumerator() const;

    /** 1-based beat within the bar, from the whole quarter notes played. */
    int getBeatInBar() const;
    int getBarNumber() const;

    /** How far into the current four quarter notes the position lies, 0..1, whatever the time signature. */
    float getBarFraction() const;

private:
    PositionInfo snapshot() const;
    double ppq() const { return snapshot().getPpqPosition().orFallback (0.0); }

    mutable juce::SpinLock lock;
    PositionInfo position;
    double previousPpq = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomPlayHead)
};

} // namespace tarnwick
