/*
 * Tests a reader that steps through a source at a rate given for each output sample and adds what
 * it reads to the destination. Known ramps and sines show the values, the returned position and
 * the pitch; a constant ring shows the fade after a jump. The last test fits a whole buffer into
 * another length.
 */
#include "dsp/ResampleReader.h"

#include "support/Measures.h"

#include <gtest/gtest.h>

namespace tarnwick
{
namespace
{

// On a straight line the value at a fractional position is simply position * 0.01, so 10.25 gives
// 0.1025. The other channel is negated to show a mix-up.
juce::AudioBuffer<float> ramp (int channels, int length)
{
    juce::AudioBuffer<float> buffer (channels, length);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            buffer.setSample (c, i, (float) i * 0.01f * (c == 0 ? 1.0f : -1.0f));

    return buffer;
}

} // namespace

TEST (ResampleReader, ReadsAtFixedRatesAddingIntoTheDestination)
{
    const auto source = ramp (2, 100);

    for (auto [rate, start] : { std::pair { 1.0f, 10.0f }, { 0.5f, 10.0f }, { 1.0f, 10.25f } })
    {
        ResampleReader reader;
        reader.prepare (48000);
        reader.antiAlias = false;

        juce::AudioBuffer<float> out (2, 8);
        // Starting from 1 tells adding apart from overwriting.
        for (int i = 0; i < 8; ++i)
            for (int c = 0; c < 2; ++c)
                out.setSample (c, i, 1.0f);

        std::vector<float> rates (8, rate);
        const auto end = reader.readWithRates (source, out, rates, start);
        // The returned position is the one after the last sample: 10 + 8 * 0.5 = 14 at half rate.
        EXPECT_FLOAT_EQ (end, start + 8.0f * rate);

        for (int i = 0; i < 8; ++i)
        {
            const auto expected = (start + (float) i * rate) * 0.01f;
            EXPECT_NEAR (out.getSample (0, i), 1.0f + expected, 1e-5f) << rate << " " << i;
            EXPECT_NEAR (out.getSample (1, i), 1.0f - expected, 1e-5f) << rate << " " << i;
        }
    }
}

TEST (ResampleReader, KeepsThePitchOfWhatItReadsFast)
{
    const auto source = Signal::sine (500.0, 0.5, 3.0);
    ResampleReader reader;
    reader.prepare (48000);

    Signal out;
    out.buffer.setSize (1, 48000);
    out.buffer.clear();
    std::vector<float> rates (480, 1.5f);
    float position = 0.0f;

    for (int start = 0; start < 48000; start += 480)
    {
        juce::AudioBuffer<float> block (out.buffer.getArrayOfWritePointers(), 1, start, 480);
        // Each block must start where the last one ended, or the sine would break at every
        // boundary. In all, 72000 of the 144000 source samples are read.
        position = reader.readWithRates (source.buffer, block, rates, position);
    }

    EXPECT_NEAR (centsFrom (750.0, pitchOf (out.section (0.1))), 0.0, 1.0);
    EXPECT_NEAR (rmsDb (out.section (0.1)), toDb (0.5 / std::sqrt (2.0)), 1.0);
}

TEST (ResampleReader, MarksAJumpAndFadesBackInOverAThousandSamples)
{
    juce::AudioBuffer<float> ring (2, 4000);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4000; ++i)
            ring.setSample (c, i, 1.0f);

    ResampleReader reader;
    reader.prepare (48000);
    std::vector<float> rates (1600, 1.0f);
    // A single step of 100 among steps of 1 is the jump. The ring holds only ones, so the output
    // is the fade gain itself: 0 at sample 100, half at 600 and full at 1100.
    rates[100] = 100.0f;

    juce::AudioBuffer<float> out (2, 1600);
    out.clear();
    reader.readModulated (ring, out, rates.data(), 0.0f, 1600);

    ASSERT_EQ (reader.getJumps().size(), 1u);
    EXPECT_FLOAT_EQ (reader.getJumps()[0], 100.0f);
    EXPECT_FLOAT_EQ (out.getSample (0, 100), 0.0f);
    EXPECT_NEAR (out.getSample (1, 600), 0.5f, 0.002f);
    EXPECT_NEAR (out.getSample (0, 1100), 1.0f, 0.002f);
}

TEST (ResampleReader, ResamplesAWholeBufferToAnotherLength)
{
    auto source = Signal::sine (480.0, 0.5, 0.5); // 24000 samples, 240 cycles
    juce::AudioBuffer<float> shorter (1, 12000);
    shorter.clear();

    ResampleReader reader;
    reader.prepare (48000);
    // Half the length means reading twice as fast: 240 cycles in 12000 samples are 960 Hz at 48
    // kHz.
    reader.resampleBuffer (source.buffer, shorter);

    Signal out { shorter, 48000.0 };
    EXPECT_NEAR (centsFrom (960.0, pitchOf (out.section (0.02))), 0.0, 2.0);
}

} // namespace tarnwick
