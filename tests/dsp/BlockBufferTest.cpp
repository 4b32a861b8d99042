/*
 * Checks the pair of functions that size audio buffers for block processing: prepareBlockBuffer
 * sets a buffer up for the largest expected block, and fitBlockBuffer then adapts it to the length
 * of each block. Within the prepared size the storage must stay where it is, and a changed length
 * must start silent.
 */
#include "dsp/BlockBuffer.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace
{
// A buffer without samples counts as silent too.
bool isSilent (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        if (buffer.getMagnitude (c, 0, buffer.getNumSamples()) > 0.0f)
            return false;

    return true;
}
} // namespace

TEST (BlockBuffer, PreparedBuffersTakeEveryShorterBlockInTheirOwnStorageWhateverTheyWereMadeAt)
{
    struct Case
    {
        int madeChannels, madeSamples, preparedSamples;
    };

    // Made at the block size (where JUCE reserves less than setSize counts), larger, empty and mono.
    for (const auto& made : { Case { 2, 512, 512 }, Case { 2, 2048, 512 }, Case { 2, 0, 1024 }, Case { 1, 512, 441 } })
    {
        juce::AudioBuffer<float> buffer (made.madeChannels, made.madeSamples);
        buffer.clear();
        prepareBlockBuffer (buffer, 2, made.preparedSamples);

        ASSERT_EQ (buffer.getNumChannels(), 2);
        ASSERT_EQ (buffer.getNumSamples(), made.preparedSamples);
        EXPECT_TRUE (isSilent (buffer));

        // Taken after preparing. If this address changed later, fitting a block would have
        // allocated memory.
        const float* storage = buffer.getReadPointer (0);

        for (int length : { 100, 1, made.preparedSamples, 0, made.preparedSamples - 1, made.preparedSamples })
        {
            // Leaves a signal behind, so that a missing clear shows up after the length changes.
            juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 0.5f, buffer.getNumSamples());
            fitBlockBuffer (buffer, 2, length);

            EXPECT_EQ (buffer.getNumSamples(), length) << made.madeSamples;
            EXPECT_EQ (buffer.getReadPointer (0), storage) << made.madeSamples << " " << length;
            EXPECT_TRUE (isSilent (buffer)) << "a new length starts cleared: " << length;
        }
    }
}

TEST (BlockBuffer, AnUnchangedLengthKeepsWhatTheBlockWroteAndALongerBlockStillFits)
{
    juce::AudioBuffer<float> buffer;
    prepareBlockBuffer (buffer, 2, 64);
    // The last sample of the last channel, which a partial clear would also reach.
    buffer.setSample (1, 63, 0.25f);
    fitBlockBuffer (buffer, 2, 64);
    EXPECT_FLOAT_EQ (buffer.getSample (1, 63), 0.25f);

    // Longer than prepared: the buffer has to grow, and new storage must be silent as well.
    fitBlockBuffer (buffer, 2, 4096);
    ASSERT_EQ (buffer.getNumSamples(), 4096);
    EXPECT_TRUE (isSilent (buffer));
}
