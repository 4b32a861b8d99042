/*
 * Tests a level meter that reports the peak and RMS of its latest window of samples. Samples are
 * pushed into a queue, and reading the peak or RMS takes in what waits there, with or without a
 * call to update. The tests compare the results with hand-worked windows and with a plain
 * recomputation, then cover resizing and samples that are not finite. The detector path,
 * takeDirect, skips the queue and hands back both levels for each sample.
 */
#include "dsp/LevelHistory.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace tarnwick
{
namespace
{

void feed (LevelHistory& meter, std::vector<float> values)
{
    meter.push (values.data(), (int) values.size());
}

void feed (LevelHistory& meter, int count, float value)
{
    feed (meter, std::vector<float> ((size_t) count, value));
}

} // namespace

TEST (LevelHistory, ReportsPeakAndClippedRmsOfAConstant)
{
    struct Case
    {
        float level, peak, rms;
    };

    // Each square is capped at 1 before averaging while the peak is not, so a level of 2 gives
    // peak 2 but RMS 1.
    for (auto c : { Case { 0.5f, 0.5f, 0.5f }, Case { 2.0f, 2.0f, 1.0f }, Case { -0.25f, 0.25f, 0.25f } })
    {
        LevelHistory meter (64);
        feed (meter, 32, c.level);
        // The sum is divided by the whole window even before it is full: 32 samples of 0.5 in a
        // window of 64 give sqrt (32 * 0.25 / 64), about 0.354.
        EXPECT_NEAR (meter.getRMS(), c.rms * std::sqrt (0.5f), 1e-5f) << "half a window in";

        // Fed in small reads, as a meter widget would.
        for (int i = 0; i < 8; ++i)
        {
            feed (meter, 4, c.level);
            meter.update();
        }

        EXPECT_FLOAT_EQ (meter.getPeak(), c.peak) << c.level;
        EXPECT_NEAR (meter.getRMS(), c.rms, 1e-5f) << c.level;
    }
}

TEST (LevelHistory, PeakFallsToTheLoudestOfTheLatestWindow)
{
    LevelHistory meter (4);
    feed (meter, { 0.9f, 0.1f });
    EXPECT_FLOAT_EQ (meter.getPeak(), 0.9f);

    feed (meter, { 0.3f, 0.6f, 0.2f });
    // The window now holds 0.1, 0.3, 0.6 and 0.2; the 0.9 has left it.
    EXPECT_FLOAT_EQ (meter.getPeak(), 0.6f);

    for (float next : { 0.1f, 0.1f, 0.1f })
    {
        feed (meter, { next });
        meter.update();
    }

    // Three more samples push out 0.6 and leave 0.2 as the oldest; the 0.05 that follows pushes
    // out 0.2 as well, so the peak must be searched for again among what remains.
    EXPECT_FLOAT_EQ (meter.getPeak(), 0.2f);
    feed (meter, { 0.05f });
    EXPECT_FLOAT_EQ (meter.getPeak(), 0.1f);
}

// More than a window waiting at a read: only the newest window counts, whatever was measured before.
TEST (LevelHistory, MeasuresOnlyTheNewestWindowOfAPileUp)
{
    LevelHistory meter (4);
    feed (meter, { 0.9f });
    ASSERT_FLOAT_EQ (meter.getPeak(), 0.9f);

    // Of these six only 0.1, 0.8, 0.1 and 0.1 fit the window, so neither 0.7 may show in the peak
    // or the sum.
    feed (meter, { 0.7f, 0.7f, 0.1f, 0.8f, 0.1f, 0.1f });
    EXPECT_FLOAT_EQ (meter.getPeak(), 0.8f);
    EXPECT_NEAR (meter.getRMS(), std::sqrt ((0.01f + 0.64f + 0.01f + 0.01f) / 4.0f), 1e-5f);

    feed (meter, 20, 0.25f); // more than the whole ring
    EXPECT_FLOAT_EQ (meter.getPeak(), 0.25f);
    EXPECT_NEAR (meter.getRMS(), 0.25f, 1e-5f);
}

// Reads of every size, from nothing to more than the whole ring, against the plain definition.
TEST (LevelHistory, MatchesTheLatestWindowWhateverTheReadSizes)
{
    juce::Random random (2741);

    for (int trial = 0; trial < 200; ++trial)
    {
        const int window = 1 + random.nextInt (8);
        LevelHistory meter (window);
        std::vector<float> all;

        for (int read = 0; read < 30; ++read)
        {
            // The size runs from 0 to four windows, so some reads bring nothing and must leave the
            // levels as they were.
            std::vector<float> block ((size_t) random.nextInt (4 * window + 1));
            // Values reach 1.25 either way, so some squares run into the cap at 1.
            for (auto& x : block)
                x = 2.5f * (random.nextFloat() - 0.5f);

            feed (meter, block);
            all.insert (all.end(), block.begin(), block.end());

            // Taking the smaller of the two sizes keeps the unsigned subtraction from wrapping
            // while fewer samples than a window have been fed.
            const auto from = all.size() - std::min (all.size(), (size_t) window);
            float peak = 0.0f;
            double squares = 0.0;

            for (auto i = from; i < all.size(); ++i)
            {
                peak = std::max (peak, std::abs (all[i]));
                squares += std::min ((double) all[i] * all[i], 1.0);
            }

            ASSERT_FLOAT_EQ (meter.getPeak(), peak) << "window " << window << ", read " << read;

            ASSERT_NEAR (meter.getRMS(), std::sqrt (squares / window), 1e-4) << "window " << window;
        }
    }
}

TEST (LevelHistory, StartsAfreshWhenResized)
{
    for (int newWindow : { 2, 3, 16 })
    {
        LevelHistory meter (8);
        feed (meter, { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 0.95f, 0.4f });
        ASSERT_FLOAT_EQ (meter.getPeak(), 0.95f);

        feed (meter, { 0.9f });
        meter.setSize (newWindow);
        EXPECT_EQ (meter.getWindow(), newWindow);
        EXPECT_EQ (meter.getPeak(), 0.0f) << "what was waiting is dropped";
        EXPECT_EQ (meter.getRMS(), 0.0f);

        // The feed cycles through 0.30, 0.31 and 0.32 and ends on 0.32, so even a window of 2
        // holds the expected peak.
        for (int i = 0; i < 3 * newWindow; ++i)
        {
            feed (meter, { 0.3f + 0.01f * (float) (i % 3) });
            meter.update();
        }

        EXPECT_FLOAT_EQ (meter.getPeak(), 0.32f) << newWindow;
        EXPECT_GT (meter.getRMS(), 0.29f) << newWindow;
        EXPECT_LT (meter.getRMS(), 0.33f) << newWindow;

        feed (meter, { 0.9f });
        // Setting the size it already has must not clear anything: the 0.9 still waiting in the
        // queue has to reach the next peak.
        meter.setSize (newWindow);
        EXPECT_EQ (meter.getPeak(), 0.9f) << "the same window keeps everything";
    }
}

TEST (LevelHistory, AFaultySampleCountsAsSilenceAndLeavesWithItsWindow)
{
    // Fed through the queue as a meter is, and sample by sample as a dynamics detector is.
    for (const float fault : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity() })
    {
        // A running sum cannot shed a NaN or an infinity by subtracting it again, so the fault has
        // to be replaced before it is added. As silence it still takes a place in the window:
        // seven squares of 0.25 over 8 give an RMS of about 0.468.
        LevelHistory meter (8), detector (8);
        float peak = 0.0f, rms = 0.0f;

        feed (meter, 4, 0.5f);
        feed (meter, { fault });
        feed (meter, 3, 0.5f);
        EXPECT_FLOAT_EQ (meter.getPeak(), 0.5f) << fault;
        EXPECT_FLOAT_EQ (meter.getRMS(), std::sqrt (7.0f / 8.0f * 0.25f)) << fault;

        for (const float x : { 0.5f, 0.5f, fault, 0.5f })
            detector.takeDirect (x, peak, rms);

        EXPECT_TRUE (std::isfinite (peak) && std::isfinite (rms)) << fault;

        // A window later the running sum holds what the window holds, and nothing of the fault.
        feed (meter, 8, 0.25f);
        EXPECT_FLOAT_EQ (meter.getPeak(), 0.25f) << fault;
        EXPECT_NEAR (meter.getRMS(), 0.25f, 1e-6f) << fault;

        for (int i = 0; i < 8; ++i)
            detector.takeDirect (0.25f, peak, rms);

        EXPECT_FLOAT_EQ (peak, 0.25f) << fault;
        EXPECT_NEAR (rms, 0.25f, 1e-6f) << fault;
    }
}

} // namespace tarnwick
