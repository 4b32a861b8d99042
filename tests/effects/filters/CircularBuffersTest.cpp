/*
 * Checks the ring copy functions with ramps whose values tell which channel and index they came
 * from. Blocks go into a small ring or come out of it across its end, with gains that run linearly
 * from a start to an end value. Copying into the ring wraps the position, while reading from it
 * and adding into it leave the target alone when the position lies outside.
 */
#include "effects/filters/CircularBuffers.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace
{
// Sample i of channel c is first + i + 100c, so channel 1, index 3 holds 104 by default. Values
// stay distinct between channels while blocks are shorter than 100 samples.
juce::AudioBuffer<float> counting (int numChannels, int numSamples, float first = 1.0f)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, first + (float) i + 100.0f * (float) c);

    return buffer;
}

juce::AudioBuffer<float> zeros (int numChannels, int numSamples)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    // A new AudioBuffer's contents are undefined. Clearing also sets the flag that
    // hasBeenCleared() reports.
    buffer.clear();
    return buffer;
}
} // namespace

TEST (CircularBuffers, WritingWrapsWithAContinuousRamp)
{
    // Four samples at L - 1 with gains 0 -> 1: 0 x0 at the end, then 0.25 x1, 0.5 x2, 0.75 x3 from the start.
    auto ring = zeros (2, 8);
    const auto block = counting (2, 4);
    copyIntoCircularBuffer (ring, 7, block, 0.0f, 1.0f);

    EXPECT_FLOAT_EQ (ring.getSample (0, 7), 0.0f);
    EXPECT_FLOAT_EQ (ring.getSample (0, 0), 0.25f * 2.0f);
    EXPECT_FLOAT_EQ (ring.getSample (0, 1), 0.5f * 3.0f);
    EXPECT_FLOAT_EQ (ring.getSample (1, 2), 0.75f * 104.0f);
    EXPECT_FLOAT_EQ (ring.getSample (0, 3), 0.0f);
    // The write must drop the cleared flag, or later JUCE buffer operations would take the ring
    // for silence and skip it.
    EXPECT_FALSE (ring.hasBeenCleared());

    // A position at or past the ring's length is taken modulo it.
    auto again = zeros (1, 8);
    copyIntoCircularBuffer (again, 8, counting (1, 2), 1.0f, 1.0f);
    EXPECT_FLOAT_EQ (again.getSample (0, 0), 1.0f);
    EXPECT_FLOAT_EQ (again.getSample (0, 1), 2.0f);
    // 19 modulo 8 is 3.
    copyIntoCircularBuffer (again, 19, counting (1, 1, 9.0f), 1.0f, 1.0f);
    EXPECT_FLOAT_EQ (again.getSample (0, 3), 9.0f);

    // A mono ring takes only channel 0 of a stereo block.
    auto mono = zeros (1, 8);
    copyIntoCircularBuffer (mono, 0, counting (2, 3), 1.0f, 1.0f);
    EXPECT_FLOAT_EQ (mono.getSample (0, 2), 3.0f);
}

TEST (CircularBuffers, ReadingWrapsAndRefusesPositionsOutsideTheRing)
{
    const auto ring = counting (2, 8);
    auto destination = zeros (2, 4);
    copyFromCircularBuffer (destination, ring, 6, 1.0f, 0.0f);

    // Ring samples 6, 7, 0, 1 with gains 1, 0.75, 0.5, 0.25.
    const float expected[] = { 7.0f, 0.75f * 8.0f, 0.5f * 1.0f, 0.25f * 2.0f };

    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ (destination.getSample (0, i), expected[i]) << i;

    EXPECT_FLOAT_EQ (destination.getSample (1, 2), 0.5f * 101.0f);

    // 8 is the first position past the end. The checks below look at the block's first and last
    // samples, 50 and 50 + 3 + 100.
    for (int position : { 8, -1, 100 })
    {
        auto untouched = counting (2, 4, 50.0f);
        copyFromCircularBuffer (untouched, ring, position, 1.0f, 1.0f);
        addFromCircularBuffer (untouched, ring, position, 1.0f, 1.0f);
        EXPECT_FLOAT_EQ (untouched.getSample (0, 0), 50.0f) << position;
        EXPECT_FLOAT_EQ (untouched.getSample (1, 3), 153.0f) << position;
    }
}

TEST (CircularBuffers, AddingKeepsWhatIsThereAndWraps)
{
    auto ring = counting (1, 6);
    // From position 4 of 6, 10 and 11 land on indices 4 and 5, then 12 and 13 on 0 and 1.
    addIntoCircularBuffer (ring, 4, counting (1, 4, 10.0f), 1.0f, 1.0f);
    const float afterWrite[] = { 1.0f + 12.0f, 2.0f + 13.0f, 3.0f, 4.0f, 5.0f + 10.0f, 6.0f + 11.0f };

    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ (ring.getSample (0, i), afterWrite[i]) << i;

    auto destination = counting (1, 3, 100.0f);
    addFromCircularBuffer (destination, ring, 5, 0.0f, 3.0f); // gains 0, 1, 2
    EXPECT_FLOAT_EQ (destination.getSample (0, 0), 100.0f);
    EXPECT_FLOAT_EQ (destination.getSample (0, 1), 101.0f + afterWrite[0]);
    EXPECT_FLOAT_EQ (destination.getSample (0, 2), 102.0f + 2.0f * afterWrite[1]);

    auto unchanged = counting (1, 6);
    // Position 6 equals the length: copying would wrap it to 0, adding must refuse it.
    addIntoCircularBuffer (unchanged, 6, counting (1, 2), 1.0f, 1.0f);
    addIntoCircularBuffer (unchanged, -1, counting (1, 2), 1.0f, 1.0f);
    EXPECT_FLOAT_EQ (unchanged.getSample (0, 0), 1.0f);
    EXPECT_FLOAT_EQ (unchanged.getSample (0, 5), 6.0f);
}
