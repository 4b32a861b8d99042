/*
 * Checks the play head that keeps musical time either by itself or after a host. advance() moves
 * it on by a number of samples at a given rate and at the tempo it holds, while syncToHost() takes
 * over what a host reports and keeps some older values where the host is silent. HostPlayHead
 * plays the host, and the results are read through getPosition() and the small getters. The last
 * test reads positions while another thread syncs and advances, because a position must come out
 * whole.
 */
#include "core/processor/CustomPlayHead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tarnwick
{
namespace
{
/** A host transport that reports whatever the test sets, or nothing at all. */
struct HostPlayHead final : juce::AudioPlayHead
{
    // Starts as a position with nothing filled in. Assigning an empty Optional instead makes the
    // host report no position at all, which is a different case for syncToHost().
    juce::Optional<PositionInfo> position = PositionInfo();
    juce::Optional<PositionInfo> getPosition() const override { return position; }
};

HostPlayHead hostAt (double ppq, double bpm, int numerator)
{
    HostPlayHead host;
    host.position->setPpqPosition (ppq);
    host.position->setBpm (bpm);
    host.position->setTimeSignature (juce::AudioPlayHead::TimeSignature { numerator, 4 });
    return host;
}

double ppqOf (const CustomPlayHead& head)
{
    // Dereferences two Optionals, so the head has to hold a position with a ppq value, as it does
    // from its construction on.
    return *head.getPosition()->getPpqPosition();
}
} // namespace

TEST (CustomPlayHead, StartsAsAFreeRunningBarOfFourAt120Bpm)
{
    const CustomPlayHead head;
    const auto position = *head.getPosition();

    EXPECT_EQ (head.getBpm(), 120.0);
    EXPECT_EQ (head.getTimeSigNumerator(), 4);
    // Beats count from 1 while bars count from 0, so the very start is beat 1 of bar 0.
    EXPECT_EQ (head.getBeatInBar(), 1);
    EXPECT_EQ (head.getBarNumber(), 0);
    EXPECT_EQ (head.getBarFraction(), 0.0f);
    EXPECT_TRUE (position.getIsPlaying());
    EXPECT_EQ (position.getFrameRate()->getBaseRate(), 30);
    // Sample and second counts are missing, not zero, until the head has been advanced or a host
    // has given them.
    EXPECT_FALSE (position.getTimeInSamples().hasValue());
    EXPECT_FALSE (position.getTimeInSeconds().hasValue());
    EXPECT_FALSE (position.getLoopPoints().hasValue());
}

TEST (CustomPlayHead, AdvancesByTheTempoHeld)
{
    struct Case
    {
        float bpm;
        int samples;
        float rate;
        double quarters;
    };

    // 22050 samples at 44100 Hz are half a second, and 90 bpm is 1.5 quarters a second, which
    // makes 0.75. Advancing by no samples keeps the position at 0 but already gives the times a
    // value, since they are dereferenced below.
    for (const auto& c : { Case { 120.0f, 44100, 44100.0f, 2.0 }, Case { 90.0f, 22050, 44100.0f, 0.75 },
                           Case { 120.0f, 0, 44100.0f, 0.0 } })
    {
        CustomPlayHead head;
        head.setBpm (c.bpm);
        head.advance (c.samples, c.rate);

        EXPECT_DOUBLE_EQ (ppqOf (head), c.quarters) << c.bpm << " bpm, " << c.samples;
        EXPECT_EQ (*head.getPosition()->getTimeInSamples(), c.samples);
        EXPECT_DOUBLE_EQ (*head.getPosition()->getTimeInSeconds(), c.samples / (double) c.rate);
    }
}

TEST (CustomPlayHead, OneSecondOfBlocksIsTwoQuarterNotesAt120BpmAtAnyOversampling)
{
    for (const int factor : { 1, 2 })
    {
        for (const int blockSize : { 441, 512 })
        {
            CustomPlayHead head;
            const double rate = 44100.0 * factor;

            // Block and rate grow by the same factor, so the musical time must not. The last block
            // is cut to make the sum exactly one second: at factor 1, 86 blocks of 512 make 44032
            // and the last one has 68.
            for (int done = 0; done < (int) rate; done += blockSize * factor)
                head.advance (std::min (blockSize * factor, (int) rate - done), (float) rate);

            EXPECT_NEAR (ppqOf (head), 2.0, 0.001) << "x" << factor << ", blocks of " << blockSize;
        }
    }
}

TEST (CustomPlayHead, CountsSamplesExactlyOverLongRuns)
{
    CustomPlayHead head;
    juce::int64 advanced = 0;

    // Runs past 2^24, from where a float can no longer hold every whole number, so a count kept in
    // single precision would drift from the exact sum.
    while (advanced < (juce::int64) 1 << 25)
    {
        head.advance (441, 44100.0f);
        advanced += 441;
    }

    EXPECT_EQ (*head.getPosition()->getTimeInSamples(), advanced);
}

TEST (CustomPlayHead, ARateOfZeroLeavesThePositionWhereItIs)
{
    CustomPlayHead head;
    head.advance (44100, 44100.0f);
    const auto seconds = *head.getPosition()->getTimeInSeconds();

    // A rate of zero would turn samples into an infinite time if it were divided by, and the
    // position could not recover from that.
    head.advance (512, 0.0f);

    EXPECT_DOUBLE_EQ (ppqOf (head), 2.0);
    EXPECT_DOUBLE_EQ (*head.getPosition()->getTimeInSeconds(), seconds);
}

TEST (CustomPlayHead, ReadsBeatBarAndFractionFromTheHostPosition)
{
    struct Case
    {
        double ppq;
        int numerator, beat, bar;
        float fraction;
    };

    // 5.5 quarters in 4/4 are one full bar and 1.5 quarters, so bar 1, beat 2 and 1.5 / 4 = 0.375.
    // 7.0 in 3/4 are two full bars and one quarter, so bar 2, beat 2. The fraction runs over four
    // quarters there too, 3 / 4 = 0.75.
    for (const auto& c : { Case { 5.5, 4, 2, 1, 0.375f }, Case { 7.0, 3, 2, 2, 0.75f }, Case { 0.0, 4, 1, 0, 0.0f } })
    {
        auto host = hostAt (c.ppq, 100.0, c.numerator);
        CustomPlayHead head;
        head.syncToHost (&host);

        EXPECT_EQ (head.getBeatInBar(), c.beat) << c.ppq;
        EXPECT_EQ (head.getBarNumber(), c.bar) << c.ppq;
        EXPECT_FLOAT_EQ (head.getBarFraction(), c.fraction) << c.ppq;
    }
}

TEST (CustomPlayHead, FollowsTheHostAndKeepsWhatTheHostLeavesOut)
{
    CustomPlayHead head;
    auto host = hostAt (8.0, 90.0, 3);
    host.position->setIsPlaying (false);
    host.position->setTimeInSamples (1234);
    head.syncToHost (&host);

    EXPECT_EQ (head.getBpm(), 90.0);
    EXPECT_EQ (head.getTimeSigNumerator(), 3);
    EXPECT_FALSE (head.getPosition()->getIsPlaying());
    EXPECT_EQ (*head.getPosition()->getTimeInSamples(), 1234);
    // The head starts with a frame rate of 30. This host gives none, and the old one is not kept.
    EXPECT_FALSE (head.getPosition()->getFrameRate().hasValue());

    HostPlayHead sparse; // no ppq, tempo, metre or times
    head.syncToHost (&sparse);

    // Position, tempo and metre stay at their last values, but the sample time of 1234 is dropped
    // below, since the host no longer vouches for it.
    EXPECT_DOUBLE_EQ (ppqOf (head), 8.0);
    EXPECT_EQ (head.getBpm(), 90.0);
    EXPECT_EQ (head.getTimeSigNumerator(), 3);
    EXPECT_FALSE (head.getPosition()->getTimeInSamples().hasValue());
}

TEST (CustomPlayHead, IgnoresAMissingHostAndOneWithoutAPosition)
{
    CustomPlayHead head;
    head.advance (44100, 44100.0f);

    HostPlayHead silent;
    // An empty Optional here and the null pointer below are the two ways of having no host.
    // Neither may touch the position or stop the transport.
    silent.position = {};
    head.syncToHost (&silent);
    head.syncToHost (nullptr);

    EXPECT_DOUBLE_EQ (ppqOf (head), 2.0);
    EXPECT_TRUE (head.getPosition()->getIsPlaying());
    EXPECT_EQ (*head.getPosition()->getTimeInSamples(), 44100);
}

TEST (CustomPlayHead, TreatsAHostTempoOrMetreOfZeroAsAbsent)
{
    // NaN is listed because every ordered comparison with it is false, so a check for "zero or
    // less" alone would let it through. The position of 4.0 is still taken over: bar 1, beat 1 of
    // the 4/4 that the head held before.
    for (const double badTempo : { 0.0, -60.0, std::numeric_limits<double>::quiet_NaN() })
    {
        CustomPlayHead head;
        auto host = hostAt (4.0, badTempo, 0);
        head.syncToHost (&host);

        EXPECT_EQ (head.getBpm(), 120.0) << badTempo;
        EXPECT_EQ (head.getTimeSigNumerator(), 4);
        EXPECT_EQ (head.getBarNumber(), 1);
        EXPECT_EQ (head.getBeatInBar(), 1);
    }
}

TEST (CustomPlayHead, TheInterfaceReadsWholePositionsWhileTheAudioThreadSyncsAndAdvances)
{
    // The audio thread alternates between a host at 90 bpm in 3/4 and its own 120 bpm in 4/4; a view reading
    // at the same time must find one or the other, never the tempo of one with the metre of the other.
    CustomPlayHead head;
    auto host = hostAt (8.0, 90.0, 3);
    std::atomic<bool> done { false };

    std::thread audio (
        [&]
        {
            for (int block = 0; ! done; ++block)
            {
                if (block % 2 == 0)
                {
                    head.syncToHost (&host);
                }
                else
                {
                    auto own = hostAt (8.0, 120.0, 4);
                    head.syncToHost (&own);
                    head.advance (512, 48000.0f);
                }
            }
        });

    int mixed = 0;

    for (int i = 0; i < 20000; ++i)
    {
        // Tempo and metre come from one call. Reading them in two calls could fall on either side
        // of a sync and mix them even if each position is whole.
        const auto position = *head.getPosition();
        const auto bpm = position.getBpm().orFallback (0.0);
        const auto numerator = position.getTimeSignature().orFallback (juce::AudioPlayHead::TimeSignature {}).numerator;

        // The head starts at 120 bpm in 4/4, one of the two allowed pairs, so reads made before
        // the first sync count as whole too.
        if (! ((juce::exactlyEqual (bpm, 90.0) && numerator == 3)
               || (juce::exactlyEqual (bpm, 120.0) && numerator == 4)))
            ++mixed;
    }

    done = true;
    audio.join();
    EXPECT_EQ (mixed, 0);
}

} // namespace tarnwick
