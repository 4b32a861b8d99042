#include "dsp/CaptureLevels.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tarnwick;

namespace
{
juce::AudioBuffer<float> constantBlock (int channels, int length, float left, float right)
{
    juce::AudioBuffer<float> block (channels, length);
    block.clear();
    block.getWritePointer (0);
    juce::FloatVectorOperations::fill (block.getWritePointer (0), left, length);

    if (channels > 1)
        juce::FloatVectorOperations::fill (block.getWritePointer (1), right, length);

    return block;
}
} // namespace

TEST (CaptureLevels, ShowsTheLevelOfWhatWasRecordedWhereItWasRecordedAcrossTheWrap)
{
    // An odd ring length, so that cells and blocks never line up.
    CaptureLevels capture;
    const int length = 10007;
    capture.reset (length);

    // Half a block before the end, half after the wrap: both ends of the ring hear it.
    capture.record (constantBlock (2, 1000, 0.5f, -0.25f), length - 500);
    capture.setWritePosition (500);

    EXPECT_NEAR (capture.rmsOf (0, length - 500, 500), 0.5f, 1e-5f);
    EXPECT_NEAR (capture.rmsOf (1, length - 500, 500), 0.25f, 1e-5f);
    EXPECT_NEAR (capture.rmsOf (0, 0, 490), 0.5f, 1e-5f);
    EXPECT_NEAR (capture.rmsOf (0, 2000, 5000), 0.0f, 1e-6f) << "nothing was recorded there";
    EXPECT_EQ (capture.getWritePosition(), 500);

    // A block recorded in short runs fills one cell as one block would.
    for (int i = 0; i < 40; ++i)
        capture.record (constantBlock (1, 7, i % 2 == 0 ? 1.0f : 0.0f, 0.0f), 3000 + 7 * i);

    EXPECT_NEAR (capture.rmsOf (0, 3000, 280), std::sqrt (0.5f), 0.02f);
    EXPECT_NEAR (capture.rmsOf (1, 3000, 280), capture.rmsOf (0, 3000, 280), 1e-6f) << "mono fills both channels";

    capture.reset (2 * length);
    EXPECT_EQ (capture.getLength(), 2 * length);
    EXPECT_EQ (capture.getWritePosition(), 0);
    EXPECT_EQ (capture.rmsOf (0, length - 500, 500), 0.0f) << "a new ring starts silent";
}

TEST (CaptureLevels, ReadsNothingFromAnEmptyRingOrAnEmptyRange)
{
    CaptureLevels capture;
    capture.record (constantBlock (2, 64, 1.0f, 1.0f), 0);
    EXPECT_EQ (capture.rmsOf (0, 0, 64), 0.0f);

    capture.reset (100);
    capture.record (constantBlock (2, 64, 1.0f, 1.0f), 0);
    EXPECT_EQ (capture.rmsOf (0, 0, 0), 0.0f);
    EXPECT_EQ (capture.rmsOf (2, 0, 10), 0.0f);
    EXPECT_NEAR (capture.rmsOf (0, -5, 10), 1.0f, 1e-6f) << "a range before the start reads from the start";
}
