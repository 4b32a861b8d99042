/*
 * Holds a table reader to exact and audible standards: two ways of reading must agree bit for bit,
 * a stored lap must match live filtering, and pitch, interpolation, fading and folding are
 * measured. The reader keeps its filter state from block to block, but the caller carries the
 * position: a read takes a start position and returns the advance in table entries, which the
 * caller adds before the next block. Blocks given to one reader therefore have to run in playing
 * order. The bit comparisons pair readers that get the same positions and rates; the listening
 * tests go through play and measure its Signal.
 */
#include "dsp/TableReader.h"

#include "support/Measures.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace tarnwick
{
namespace
{

// The table holds a whole number of cycles, so its last entry leads back into the first without a
// step. With length 1024 and harmonic 3, entry 1024 would be the sine of three full turns, the
// same as entry 0.
std::vector<float> harmonicTable (int length, int harmonic)
{
    std::vector<float> table ((size_t) length);

    for (int i = 0; i < length; ++i)
        table[(size_t) i] = (float) std::sin (juce::MathConstants<double>::twoPi * harmonic * i / length);

    return table;
}

/** Plays a looped table at a constant rate in blocks, carrying the fractional position as a player does. */
Signal play (TableReader& reader, const std::vector<float>& table, float rate, int blockSize, double seconds,
             double sampleRate = 48000.0)
{
    Signal out;
    out.sampleRate = sampleRate;
    out.buffer.setSize (1, (int) (seconds * sampleRate));
    std::vector<float> rates ((size_t) blockSize, rate);
    const auto length = (double) table.size();
    double position = 0.0;

    for (int start = 0; start < out.getNumSamples(); start += blockSize)
    {
        // The last block is cut to what is left: 48000 samples in blocks of 441 end with one of
        // 372. The span of rates is cut to the same n, so nothing is written past the buffer.
        const auto n = std::min (blockSize, out.getNumSamples() - start);
        const auto advance = reader.process (out.buffer.getWritePointer (0, start), table.data(), (int) table.size(),
                                             position, std::span (rates.data(), (size_t) n), true);
        position = std::fmod (position + advance + length, length);
    }

    return out;
}

/** A table of uneven values from integer arithmetic, the same on every machine. */
std::vector<float> unevenTable (int length)
{
    std::vector<float> table ((size_t) length);
    juce::uint32 x = 12345;

    for (auto& v : table)
    {
        x = x * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly, and dividing by a power of two adds no rounding, so
        // values lie from -1 up to but not including 1. For example, x >> 8 equal to 8388608 gives
        // 0.5, then 0. The step above relies on unsigned wrap-around at 32 bits.
        v = (float) (x >> 8) / (float) (1u << 24) * 2.0f - 1.0f;
    }

    return table;
}

// Stricter than ==, which takes 0.0 and -0.0 as equal and never finds a NaN equal to itself.
bool sameBits (float a, float b)
{
    return std::bit_cast<juce::uint32> (a) == std::bit_cast<juce::uint32> (b);
}

} // namespace

TEST (TableReader, ReadsAtOneRateExactlyAsWithARateForEachSample)
{
    const auto table = unevenTable (1024);

    for (float rate : { 0.5f, 1.0f, 1.00005f, 1.37f, 2.9f, -3.3f, 7.99f, 40.0f })
        for (bool loop : { true, false })
            for (bool filtered : { true, false })
            {
                TableReader perSample, atOneRate;
                perSample.antiAlias = atOneRate.antiAlias = filtered;
                // Backward reads start near the end and forward ones near the start. Each reader
                // carries its own position, so a wrong advance also spoils later blocks. Unlooped
                // at rate 1, the first six blocks take 917 samples and reach 934.6; the seventh
                // then crosses the end at 1024.
                double positions[2] = { rate < 0.0f ? 900.25 : 17.6, rate < 0.0f ? 900.25 : 17.6 };
                int mismatches = 0;
                std::vector<float> expected (512), heard (512);

                // Uneven block lengths, and positions that run off a table that does not loop.
                for (int n : { 1, 7, 512, 0, 64, 333, 512, 512 })
                {
                    // A block of no samples gives an empty list here, and both calls must still
                    // return the same advance.
                    const std::vector<float> rates ((size_t) n, rate);
                    const auto expectedAdvance =
                        perSample.process (expected.data(), table.data(), 1024, positions[0], rates, loop);
                    const auto advance =
                        atOneRate.processAtRate (heard.data(), table.data(), 1024, positions[1], rate, n, loop);

                    for (int i = 0; i < n; ++i)
                        mismatches += sameBits (expected[(size_t) i], heard[(size_t) i]) ? 0 : 1;

                    EXPECT_EQ (std::bit_cast<juce::uint64> (advance), std::bit_cast<juce::uint64> (expectedAdvance));
                    positions[0] = loop ? std::fmod (positions[0] + expectedAdvance + 1024.0, 1024.0)
                                        : positions[0] + expectedAdvance;
                    positions[1] = loop ? std::fmod (positions[1] + advance + 1024.0, 1024.0) : positions[1] + advance;
                }

                EXPECT_EQ (mismatches, 0)
                    << "rate " << rate << (loop ? ", looped" : "") << (filtered ? ", filtered" : "");
                // Equal samples so far do not prove that the next ones will be equal, so the state
                // left behind is compared too.
                EXPECT_TRUE (atOneRate.readsAs (perSample));
            }
}

TEST (TableReader, AReaderThatTakesAnotherOnesStateReadsOnAsItWould)
{
    const auto table = unevenTable (1024);
    TableReader first, second, sharing;
    std::vector<float> a (256), b (256), c (256);

    EXPECT_TRUE (sharing.readsAs (first));

    // first and second read the same block; sharing skips it and takes first's state instead.
    const auto advance = first.processAtRate (a.data(), table.data(), 1024, 3.5, 2.3f, 256, true);
    second.processAtRate (b.data(), table.data(), 1024, 3.5, 2.3f, 256, true);
    EXPECT_FALSE (sharing.readsAs (first));
    sharing.takeReadStateFrom (first);
    // second has never met sharing, but it made the same read as first, so the copied state has to
    // count as equal to its own.
    EXPECT_TRUE (sharing.readsAs (second));

    for (int block = 0; block < 4; ++block)
    {
        // The start is left unwrapped: one advance is about 588.8 entries, so block 3 begins near
        // 2358.7 in a table of 1024, and both readers must loop from there alike.
        const auto start = 3.5 + advance * (block + 1);
        second.processAtRate (b.data(), table.data(), 1024, start, 2.3f, 256, true);
        sharing.processAtRate (c.data(), table.data(), 1024, start, 2.3f, 256, true);

        for (size_t i = 0; i < b.size(); ++i)
            ASSERT_TRUE (sameBits (b[i], c[i])) << "block " << block << ", sample " << i;
    }

    // A different rate leaves different filters behind.
    first.processAtRate (a.data(), table.data(), 1024, 3.5, 4.1f, 256, true);
    EXPECT_FALSE (first.readsAs (second));
}

TEST (TableReader, ReadsFromItsStoredLapExactlyWhatItsFiltersWouldGive)
{
    const auto uneven = unevenTable (1024), sine = harmonicTable (1024, 3), other = unevenTable (128);
    auto faint = harmonicTable (1024, 1); // so faint that the end-of-block flush of the filters matters

    for (auto& v : faint)
        v *= 1.0e-8f;

    struct Step
    {
        const std::vector<float>* table;
        float rate;
        int blocks;
        bool resetFirst;
    };

    // Long holds that settle into a repeating lap, moves too small to retune the filters, retuning moves,
    // another table, a reset, a backward read and a table too faint to settle.
    const Step steps[] = { { &sine, 2.9f, 40, false },    { &sine, 3.0f, 20, false },   { &sine, 4.7f, 30, false },
                           { &uneven, 4.7f, 60, false },  { &uneven, 4.7f, 20, true },  { &other, 5.3f, 30, false },
                           { &uneven, -3.1f, 5, false },  { &uneven, 3.1f, 40, false }, { &faint, 2.2f, 40, false },
                           { &sine, 1000.5f, 10, false }, { &sine, 2.9f, 20, false } };
    constexpr int lengths[] = { 512, 1, 7, 333, 512, 64 };

    TableReader stored, filtering;
    // This call is the one difference in how the two readers are set up; everything after it is
    // done to both alike.
    stored.reserveLap (1024);
    std::vector<float> expected (512), heard (512);
    double position = 0.25;
    // blocks runs on through all steps and ends at 315, so the last check needs at least 158
    // blocks that began from the lap. It also picks the block length, so steps begin at different
    // places in the cycle: the second starts with block 40, of length 512.
    int mismatches = 0, blocks = 0, storedBlocks = 0;

    for (const auto& step : steps)
    {
        if (step.resetFirst)
        {
            stored.reset (0.0f);
            filtering.reset (0.0f);
        }

        const auto& table = *step.table;
        // A position is wrapped by the size of the table just read, so the first read of the
        // 128-entry table can start well beyond its end.
        const auto size = (int) table.size();

        for (int b = 0; b < step.blocks; ++b, ++blocks)
        {
            const int n = lengths[blocks % 6];
            // Asked before the read, because the read itself may start or leave the lap.
            const bool fromLap = stored.isReadingStoredLap();
            const auto expectedAdvance =
                filtering.processAtRate (expected.data(), table.data(), size, position, step.rate, n, true);
            const auto advance = stored.processAtRate (heard.data(), table.data(), size, position, step.rate, n, true);

            for (int i = 0; i < n; ++i)
                mismatches += sameBits (expected[(size_t) i], heard[(size_t) i]) ? 0 : 1;

            EXPECT_EQ (std::bit_cast<juce::uint64> (advance), std::bit_cast<juce::uint64> (expectedAdvance));
            EXPECT_TRUE (stored.readsAs (filtering)) << "block " << blocks;
            storedBlocks += fromLap ? 1 : 0;
            // fmod keeps the sign of its first argument, so a backward move needs the second one.
            // From 100 at rate -3.1, a block of 512 leads to -1487.2; the inner fmod gives -463.2,
            // and adding 1024 gives 560.8.
            position = std::fmod (std::fmod (position + advance, (double) size) + size, (double) size);
        }
    }

    EXPECT_EQ (mismatches, 0);
    // Most of the held blocks came from the stored lap, so the comparison covers it.
    EXPECT_GT (storedBlocks, blocks / 2);
}

TEST (TableReader, ReproducesTheTableAtRateOneAndInterpolatesAtHalfRate)
{
    const std::vector<float> table { 0.0f, 1.0f, 4.0f, 9.0f, 16.0f, 25.0f };

    struct Case
    {
        float rate;
        double start;
        std::vector<float> expected;
    };

    // The first sample is read at the start position itself and the move comes after it. At rate
    // 0.5 from entry 1 the positions are 1, 1.5, 2 and so on, so the second value is halfway
    // between 1 and 4, which is 2.5. The other two cases run over the table's end and its start.
    for (const auto& c : { Case { 1.0f, 2.0, { 4.0f, 9.0f, 16.0f, 25.0f, 0.0f, 1.0f } },
                           Case { 0.5f, 1.0, { 1.0f, 2.5f, 4.0f, 6.5f, 9.0f, 12.5f } },
                           Case { -1.0f, 3.0, { 9.0f, 4.0f, 1.0f, 0.0f, 25.0f, 16.0f } } })
    {
        TableReader reader;
        reader.antiAlias = false;
        std::vector<float> rates (c.expected.size(), c.rate), out (c.expected.size());

        const auto advance = reader.process (out.data(), table.data(), (int) table.size(), c.start, rates, true);

        EXPECT_DOUBLE_EQ (advance, c.rate * (double) rates.size());

        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_FLOAT_EQ (out[i], c.expected[i]) << "rate " << c.rate << ", sample " << i;
    }
}

TEST (TableReader, FadesRatesBelowOneHundredthTowardsSilence)
{
    // Interpolating between equal entries gives 1 wherever the read falls, so the output is the
    // fade's gain alone: 0.005 gives 0.5 and 0.0025 gives 0.25, whatever the direction.
    const std::vector<float> ones (16, 1.0f);

    for (float rate : { 0.005f, 0.0025f, -0.005f })
    {
        TableReader reader;
        reader.antiAlias = false;
        std::vector<float> rates (4, rate), out (4);
        reader.process (out.data(), ones.data(), 16, 8.0, rates, true);
        EXPECT_FLOAT_EQ (out[3], std::abs (rate) / 0.01f) << rate;
    }
}

TEST (TableReader, RetunesItsFiltersOnlyForMovesOfFivePercent)
{
    TableReader reader;
    reader.setRate (1.0f);
    reader.setRate (1.04f);
    EXPECT_DOUBLE_EQ (reader.getDesignedRate(), 1.0);
    // The move counts from the rate the filters were designed for, not from the last one asked
    // for: 1.06 is 6 percent above 1.0 but less than 2 percent above 1.04.
    reader.setRate (1.06f);
    EXPECT_NEAR (reader.getDesignedRate(), 1.06, 1e-6);
}

TEST (TableReader, PlaysInTuneAtAnyRateAndBlockSize)
{
    // A 1024-entry sine at 48 kHz sounds at rate x 46.875 Hz.
    const auto table = harmonicTable (1024, 1);

    for (float rate : { 0.6137f, 1.0f, 2.3891f, 7.77f, -3.1f })
        for (int blockSize : { 32, 441, 1024 })
        {
            TableReader reader;
            // Reading backwards does not change the pitch, hence the absolute value: -3.1 sounds
            // at 145.3 Hz. In blocks of 32 the position is handed on 2250 times in 1.5 seconds, so
            // a fraction lost at the joins would add up to a wrong pitch.
            const auto expected = std::abs (rate) * 48000.0 / 1024.0;
            const auto heard = pitchOf (play (reader, table, rate, blockSize, 1.5).section (0.25), 0, 20.0, 1000.0);
            EXPECT_NEAR (centsFrom (expected, heard), 0.0, 1.0) << "rate " << rate << ", blocks of " << blockSize;
        }
}

TEST (TableReader, FiltersWhatWouldFoldBackAtHighRates)
{
    // Harmonic 300 of a 1024-entry table read at rate 3 lies at 0.88 of the output rate: it folds back to
    // 5.6 kHz. The fundamental, at 140.6 Hz, must pass.
    auto table = harmonicTable (1024, 300);
    const auto fundamental = harmonicTable (1024, 1);

    for (size_t i = 0; i < table.size(); ++i)
        table[i] += fundamental[i];

    // The harmonic lies at 900/1024 of the output rate, so its mirror image is at 124/1024 of it,
    // 5812.5 Hz.
    const auto foldedHz = (1.0 - 300.0 * 3.0 / 1024.0) * 48000.0;
    const auto fundamentalHz = 3.0 * 48000.0 / 1024.0;

    auto levels = [&] (bool filtered)
    {
        TableReader reader;
        reader.antiAlias = filtered;
        const auto spectrum = Spectrum::of (play (reader, table, 3.0f, 512, 1.0).section (0.1));
        return std::pair { spectrum.levelDbAt (fundamentalHz), spectrum.levelDbAt (foldedHz) };
    };

    const auto [plainFundamental, plainFolded] = levels (false);
    const auto [fundamentalDb, foldedDb] = levels (true);

    // At rate 3 from entry 0 each read lands on a whole entry, so interpolation dulls nothing and
    // the two equal sines come out equally loud. This shows that the drop measured below is the
    // filters' work.
    EXPECT_NEAR (plainFolded, plainFundamental, 1.0);
    EXPECT_NEAR (fundamentalDb, plainFundamental, 0.5);
    EXPECT_LT (foldedDb, fundamentalDb - 20.0);
}

TEST (TableReader, ResamplesAPeriodicTableKeepingItsShapeWithZeroMean)
{
    std::vector<float> source (8192);

    for (size_t i = 0; i < source.size(); ++i)
        source[i] = 0.3f + (float) std::sin (juce::MathConstants<double>::twoPi * 3.0 * (double) i / 8192.0);

    TableReader reader;

    for (size_t length : { 1024u, 128u, 16384u })
    {
        std::vector<float> destination (length);
        reader.resampleTable (destination, source);

        double sum = 0.0, peak = 0.0;

        for (auto v : destination)
        {
            sum += v;
            peak = std::max (peak, (double) std::abs (v));
        }

        // The source is raised by 0.3, and that offset has to be gone. Left in, it would also push
        // the peak to about 1.3, outside the range below.
        EXPECT_NEAR (sum / (double) length, 0.0, 1e-5) << length;
        EXPECT_NEAR (peak, 0.99, 0.12) << length; // three cycles survive, at the interpolator's gain

        // Still three cycles: the table crosses zero upwards three times.
        int upward = 0;

        // The index wraps so that a crossing between the last and the first entry counts. An entry
        // of exactly zero counts once, as the low side of a pair.
        for (size_t i = 0; i < length; ++i)
            upward += destination[i] <= 0.0f && destination[(i + 1) % length] > 0.0f ? 1 : 0;

        EXPECT_EQ (upward, 3) << length;
    }

    std::vector<float> untouched (16, 7.0f);
    // An empty source leaves the destination as it was.
    reader.resampleTable (untouched, {});
    EXPECT_FLOAT_EQ (untouched[0], 7.0f);
}

} // namespace tarnwick
