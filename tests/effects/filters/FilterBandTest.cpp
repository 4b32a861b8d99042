/*
 * Checks a single filter band without a plug-in around it: when it leaves audio alone, how its
 * coefficients glide, how designs are limited, and whether a cascade of sections is exact, stable
 * and able to recover from bad input. The tests write type and order before calling setParameters,
 * then hand buffers to process, which overwrites them in place. Because new coefficients are
 * reached gradually, a test that needs the final filter first runs silence through the band or
 * measures only the later part of a signal.
 */
#include "effects/filters/FilterBand.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tarnwick;

namespace
{
juce::AudioBuffer<float> impulse (int numChannels, int numSamples)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    // A new AudioBuffer holds undefined samples, so it has to be cleared before the single 1 is
    // written to each channel.
    buffer.clear();

    for (int c = 0; c < numChannels; ++c)
        buffer.setSample (c, 0, 1.0f);

    return buffer;
}

juce::AudioBuffer<float> silence (int numChannels, int numSamples)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    buffer.clear();
    return buffer;
}

/** The band's steady gain in dB for a sine, measured by running it through in blocks. */
double sineGainDb (FilterBand& band, double hz, double rate, double seconds = 1.0)
{
    // At 44100 Hz and one second this is 44100 samples: 86 blocks of 512 and a last one of 68,
    // which the jmin below trims.
    const int total = (int) (rate * seconds);
    const int blockSize = 512;
    double inputSquares = 0.0, outputSquares = 0.0;

    for (int start = 0; start < total; start += blockSize)
    {
        const int n = juce::jmin (blockSize, total - start);
        juce::AudioBuffer<float> block (1, n);

        for (int i = 0; i < n; ++i)
            block.setSample (0, i, (float) std::sin (juce::MathConstants<double>::twoPi * hz * (start + i) / rate));

        // process overwrites its block, so the input is copied first to have something to compare
        // with.
        juce::AudioBuffer<float> input (block);
        band.process (block);

        // Only blocks starting in the second half count, which keeps the glide and the filter's
        // onset out of the result. For 44100 samples the first counted block starts at 22528, the
        // first multiple of 512 from 22050 on.
        if (start >= total / 2)
        {
            for (int i = 0; i < n; ++i)
            {
                inputSquares += (double) input.getSample (0, i) * input.getSample (0, i);
                outputSquares += (double) block.getSample (0, i) * block.getSample (0, i);
            }
        }
    }

    // The sums are of squares, hence 10 and not 20 times the logarithm: a band that doubles the
    // amplitude gives a ratio of 4, about 6 dB.
    return 10.0 * std::log10 (outputSquares / inputSquares);
}
} // namespace

TEST (FilterBand, PassesTheBlockUntilPlacedAndEnabledAndStartsSilent)
{
    FilterBand band;

    // The three combinations in which at least one flag is missing; in each the impulse must come
    // out unchanged on both channels.
    for (const auto& [set, enabled] : { std::pair { false, false }, { true, false }, { false, true } })
    {
        band.set = set;
        band.enabled = enabled;
        auto block = impulse (2, 64);
        band.process (block);
        EXPECT_EQ (block.getSample (0, 0), 1.0f) << set << enabled;
        EXPECT_EQ (block.getSample (1, 0), 1.0f) << set << enabled;
    }

    // Placed but never designed: the all-zero coefficient set is silent.
    band.set = band.enabled = true;
    auto block = impulse (2, 64);
    band.process (block);
    EXPECT_EQ (block.getMagnitude (0, 64), 0.0f);
}

TEST (FilterBand, FiltersOnlyTheChannelsItIsMeantTo)
{
    // Returns a low-pass whose coefficients have arrived but whose state is still zero, so the
    // impulse that follows meets the final filter. It never writes set or enabled, so the tests
    // below also rely on the band being active after setParameters.
    auto settledBand = []
    {
        auto band = std::make_unique<FilterBand>();
        band->type = FilterBand::lowPass;
        band->setParameters (44100.0, 1000.0f, 0.7f, 1.0f);
        auto quiet = silence (2, 1000);
        band->process (quiet); // the glide ends in silence
        return band;
    };

    auto band = settledBand();
    band->useRight = false;
    auto stereo = impulse (2, 64);
    band->process (stereo);
    EXPECT_LT (stereo.getSample (0, 0), 0.5f); // filtered
    EXPECT_EQ (stereo.getSample (1, 0), 1.0f); // untouched
    EXPECT_EQ (stereo.getSample (1, 1), 0.0f);

    auto mono = settledBand();
    auto one = impulse (1, 64);
    mono->process (one);
    EXPECT_LT (one.getSample (0, 0), 0.5f);
    // The tail after the first sample must be non-zero: a muted channel would also pass the check
    // above, but only a running filter rings on.
    EXPECT_GT (one.getMagnitude (0, 1, 63), 0.0f);
}

TEST (FilterBand, CoefficientsGlideToTheirTargetsIn441SamplesAt44100)
{
    // Silence keeps the filter state at zero, so an impulse after it shows only the coefficients reached.
    auto responseAfter = [] (int silentSamples)
    {
        FilterBand band;
        band.type = FilterBand::lowPass;
        band.setParameters (44100.0, 2000.0f, 2.0f, 1.0f);
        auto quiet = silence (1, silentSamples);
        band.process (quiet);
        auto probe = impulse (1, 32);
        band.process (probe);
        return probe;
    };

    const auto settled = responseAfter (2000);
    // 441 samples are 10 ms at 44100 Hz. The whole probe must then match the band that had 2000
    // samples to settle, so no part of the glide may remain.
    const auto atTarget = responseAfter (441);
    const auto justShort = responseAfter (400); // the first ten probe samples still run mid-glide

    for (int i = 0; i < 32; ++i)
        EXPECT_NEAR (atTarget.getSample (0, i), settled.getSample (0, i), 1e-7f) << i;

    // The counterpart of the loop above: with fewer than 441 samples of silence the response must
    // still differ, which rules out a glide that jumps to its target early.
    EXPECT_GT (std::abs (justShort.getSample (0, 0) - settled.getSample (0, 0)), 1e-6f);
}

TEST (FilterBand, DesignsWithinTwentyHertzToTwentyKilohertz)
{
    FilterBand::Coefficients a {}, b {}, allpassA {}, allpassB {};

    // 25000 Hz lies above half the sample rate and must be designed as 20000 Hz; 10 Hz must be
    // designed as 20 Hz. The comparison is exact, so the limit has to be applied before any
    // coefficient is computed.
    for (const auto& [asked, used] : { std::pair { 25000.0, 20000.0 }, { 10.0, 20.0 } })
    {
        ASSERT_TRUE (FilterBand::design (FilterBand::lowPass, 44100.0, asked, 1.0, 1.0, a, allpassA));
        ASSERT_TRUE (FilterBand::design (FilterBand::lowPass, 44100.0, used, 1.0, 1.0, b, allpassB));
        EXPECT_EQ (a, b) << asked;
        EXPECT_EQ (allpassA, allpassB) << asked;
    }

    // Type numbers that name no shape are refused through the return value, here one below and one
    // above those in use.
    EXPECT_FALSE (FilterBand::design (0, 44100.0, 1000.0, 1.0, 1.0, a, allpassA));
    EXPECT_FALSE (FilterBand::design (9, 44100.0, 1000.0, 1.0, 1.0, a, allpassA));
}

TEST (FilterBand, ThreePeakSectionsShareTheGainAndTheAllpassKeepsLevel)
{
    FilterBand band;
    band.type = FilterBand::peak;
    // The 12 dB asked for is the total of the cascade, 4 dB for each of three sections. If every
    // section took the full gain, the result would be 36 dB.
    band.order = 3;
    band.setParameters (44100.0, 1000.0f, 1.0f, juce::Decibels::decibelsToGain (12.0f));
    EXPECT_NEAR (sineGainDb (band, 1000.0, 44100.0), 12.0, 0.1);

    FilterBand allpass;
    allpass.type = FilterBand::lowPass;
    allpass.setParameters (44100.0, 1000.0f, 1.0f, 1.0f);

    for (double hz : { 100.0, 1000.0, 8000.0 })
    {
        const int n = 44100;
        juce::AudioBuffer<float> sine (1, n);

        for (int i = 0; i < n; ++i)
            sine.setSample (0, i, (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / 44100.0));

        // The second half is 22050 samples, which holds whole cycles of all three tones (50 at 100
        // Hz), so the level doesn't depend on where a cycle is cut. The first half lets the state
        // left by the previous tone die away.
        const auto before = sine.getRMSLevel (0, n / 2, n / 2);
        allpass.processAllpass (sine);
        EXPECT_NEAR (juce::Decibels::gainToDecibels (sine.getRMSLevel (0, n / 2, n / 2) / before), 0.0f, 0.05f) << hz;
    }
}

TEST (FilterBand, StaysStableNearTwentyHertzAtTwice192kHz)
{
    // At 384000 Hz one cycle of 20 Hz takes 19200 samples, which puts the poles very close to the
    // unit circle, where rounding errors matter most. Eight sections in a row add to the strain.
    constexpr double rate = 2 * 192000.0;

    for (int type : { FilterBand::lowPass, FilterBand::highPass, FilterBand::lowShelf, FilterBand::peak })
    {
        FilterBand band;
        band.type = type;
        band.order = 8;
        band.prepare (rate);
        band.setParameters (rate, 20.0f, 0.707f, 2.0f);

        // A step, then a second of ones: a low-pass must settle at its DC gain of 1.
        const int blockSize = 4096;
        float last = 0.0f;
        bool finite = true;
        float largest = 0.0f;

        for (int start = 0; start < (int) rate * 2; start += blockSize)
        {
            juce::AudioBuffer<float> block (2, blockSize);
            block.clear();
            juce::FloatVectorOperations::fill (block.getWritePointer (0), 1.0f, blockSize);
            juce::FloatVectorOperations::fill (block.getWritePointer (1), 1.0f, blockSize);
            band.process (block);

            // Finiteness is tracked sample by sample because the comparisons inside a maximum are
            // false for a NaN and could let it slip by.
            for (int i = 0; i < blockSize; ++i)
                finite = finite && std::isfinite (block.getSample (0, i));

            largest = juce::jmax (largest, block.getMagnitude (0, 0, blockSize));
            last = block.getSample (0, blockSize - 1);
        }

        EXPECT_TRUE (finite) << type;
        EXPECT_LT (largest, 10.0f) << type;

        // Only the low-pass has a final value that is checked; for the other shapes, staying
        // finite and below 10 is enough.
        if (type == FilterBand::lowPass)
        {
            EXPECT_NEAR (last, 1.0f, 0.01f);
        }
    }
}

TEST (FilterBand, QRangeFollowsTheShapeAndOrder)
{
    MidiParam q ("Res", { 0.0f, 1.0f });
    // The range starts at limits that match none of the expected ones, so a case can't pass unless
    // updateQRange writes both ends.
    q.setCurrentRange (0.01f, 10.0f);
    FilterBand band;
    band.qParam = &q;

    // For low-pass and high-pass the top is 12 divided by the order: 12 / 4 = 3 and 12 / 2 = 6.
    // Peak and low shelf keep 12 even at order 4.
    for (const auto& [type, order, top] : { std::tuple { FilterBand::lowPass, 4, 3.0f },
                                            { FilterBand::highPass, 2, 6.0f },
                                            { FilterBand::peak, 4, 12.0f },
                                            { FilterBand::lowShelf, 4, 12.0f } })
    {
        band.type = type;
        band.order = order;
        band.updateQRange();
        EXPECT_NEAR (q.getRange().start, 0.1f, 1e-6f) << type;
        EXPECT_NEAR (q.getRange().end, top, 1e-5f) << type;
    }
}

TEST (FilterBand, SettledCascadeMatchesItsSectionsRunOneAfterAnother)
{
    // Once the glide is over, every order gives exactly what the same number of JUCE sections in a row gives,
    // sample for sample, at ragged block lengths, with the right channel left alone.
    constexpr double rate = 96000.0;

    for (int order : { 1, 2, 3, 8 })
    {
        FilterBand band;
        band.type = FilterBand::lowPass;
        band.order = order;
        band.useRight = false;
        band.prepare (rate);
        // Both are float constants, so setParameters and design receive the same rounded numbers;
        // a double 723.6 would differ slightly and spoil the exact comparison.
        constexpr float hz = 723.6f, q = 0.70710677f;
        band.setParameters (rate, hz, q, 1.0f);

        // Silence lets the glide finish while the state stays at zero, which is also where the
        // fresh reference filters start.
        auto settling = silence (2, 2000);
        band.process (settling);

        FilterBand::Coefficients section {}, allpass {};
        ASSERT_TRUE (FilterBand::design (FilterBand::lowPass, rate, hz, q, 1.0, section, allpass));
        std::vector<juce::dsp::IIR::Filter<double>> reference ((size_t) order);

        // A section stores five values with a0 taken as 1, so the 1.0 goes fourth, where the JUCE
        // constructor expects a0.
        for (auto& filter : reference)
            filter.coefficients = new juce::dsp::IIR::Coefficients<double> (section[0], section[1], section[2], 1.0,
                                                                            section[3], section[4]);

        // Seeding with the order repeats the same noise on every run.
        juce::Random random (order);
        int mismatches = 0;

        for (int n : { 1024, 100, 1, 777, 3000 })
        {
            juce::AudioBuffer<float> block (2, n);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    block.setSample (c, i, random.nextFloat() - 0.5f);

            juce::AudioBuffer<float> input (block);
            band.process (block);

            // The reference stays in double through all sections and is rounded to float once, at
            // the comparison; rounding between sections would change the last bits.
            juce::AudioBuffer<double> expected (1, n);
            for (int i = 0; i < n; ++i)
                expected.setSample (0, i, (double) input.getSample (0, i));

            for (auto& filter : reference)
            {
                juce::dsp::AudioBlock<double> audio (expected);
                filter.process (juce::dsp::ProcessContextReplacing<double> (audio));
            }

            for (int i = 0; i < n; ++i)
            {
                mismatches += ! juce::exactlyEqual (block.getSample (0, i), (float) expected.getSample (0, i));
                mismatches += ! juce::exactlyEqual (block.getSample (1, i), input.getSample (1, i));
            }
        }

        EXPECT_EQ (mismatches, 0) << order;
    }
}

TEST (FilterBand, ABlockThatIsNotANumberLeavesSilenceAndTheBandStartsAfresh)
{
    // The voices' filters and the crossovers hold their sections' states from block to block: one sample that is
    // not a number, or infinite, would stay there for good.
    for (const float fault : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        FilterBand band;
        band.type = FilterBand::peak;
        band.order = 3;
        band.setParameters (44100.0, 1000.0f, 1.0f, juce::Decibels::decibelsToGain (12.0f));
        // The result is ignored: this run of 4410 samples finishes the glide and fills the
        // sections' states before the fault arrives.
        sineGainDb (band, 1000.0, 44100.0, 0.1);

        auto block = impulse (2, 64);
        block.setSample (0, 10, fault);
        band.process (block);

        // The fault sits in the left channel only, yet both channels must be silent, including the
        // samples ahead of it.
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ (block.getMagnitude (c, 0, 64), 0.0f) << fault;

        // A NaN left in any state would make this gain NaN and fail the check; 12 dB shows that
        // the coefficients survived the restart.
        EXPECT_NEAR (sineGainDb (band, 1000.0, 44100.0), 12.0, 0.1) << fault;
    }
}
