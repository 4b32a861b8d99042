/*
 * Checks the measuring functions against signals whose right answers follow from arithmetic: pure
 * sines, sawtooths built by adding sines, silence and uniform noise. The first test runs each tone
 * through pitch, spectrum and level readings and compares them with values worked out from its
 * frequency and amplitude. The second checks that signals without a period give a pitch of exactly
 * 0.
 */
#include "support/Measures.h"

#include <gtest/gtest.h>

namespace tarnwick
{
namespace
{

/** A band-limited sawtooth: every harmonic below a quarter of the rate, the k-th at 1/k. */
Signal sawtooth (double hz, double amplitude, double seconds, double sampleRate)
{
    Signal tone = Signal::sine (hz, amplitude, seconds, sampleRate);

    // The quarter-rate limit keeps the partials well below half the rate: 110 Hz at 48000 stops at
    // harmonic 109, 11990 Hz.
    for (int harmonic = 2; harmonic * hz < sampleRate / 4; ++harmonic)
    {
        const auto overtone = Signal::sine (harmonic * hz, amplitude / harmonic, seconds, sampleRate);
        tone.buffer.addFrom (0, 0, overtone.buffer, 0, 0, tone.getNumSamples());
    }

    return tone;
}

TEST (Measures, ReadPitchLevelAndSpectrumOfKnownTones)
{
    struct Case
    {
        double hz, amplitude, sampleRate;
        bool rich;
    };

    for (auto c : { Case { 27.5, 0.5, 48000.0, false }, Case { 440.0, 0.25, 48000.0, false },
                    Case { 1234.5, 1.0, 44100.0, false }, Case { 4186.0, 0.1, 96000.0, false },
                    Case { 110.0, 0.3, 48000.0, true }, Case { 987.77, 0.3, 44100.0, true } })
    {
        SCOPED_TRACE (testing::Message() << c.hz << " Hz at " << c.sampleRate << (c.rich ? ", rich" : ""));
        const auto tone = c.rich ? sawtooth (c.hz, c.amplitude, 1.0, c.sampleRate)
                                 : Signal::sine (c.hz, c.amplitude, 1.0, c.sampleRate);
        const auto spectrum = Spectrum::of (tone);

        EXPECT_NEAR (centsFrom (c.hz, pitchOf (tone)), 0.0, 0.01);
        EXPECT_NEAR (spectrum.peakHz(), c.hz, spectrum.getBinHz());
        EXPECT_NEAR (spectrum.levelDbAt (c.hz), toDb (c.amplitude / std::sqrt (2.0)), 0.05);

        // The second harmonic has half the amplitude, so it reads about 6.02 dB lower. The checks
        // further down expect a single partial, hence the continue.
        if (c.rich)
        {
            EXPECT_NEAR (spectrum.levelDbAt (2 * c.hz) - spectrum.levelDbAt (c.hz), toDb (0.5), 0.05);
            continue;
        }

        EXPECT_NEAR (rmsDb (tone), toDb (c.amplitude / std::sqrt (2.0)), 0.01);
        EXPECT_NEAR (peakDb (tone), toDb (c.amplitude), 0.01);
        EXPECT_NEAR (spectrum.bandLevelDb (0.0, c.sampleRate / 2), rmsDb (tone), 0.05);
        // Starts above the tone's own smeared peak. For 440 Hz at 48000 a bin is about 5.86 Hz, so
        // 660 beats 557 and the band ends at 1320.
        const auto clearOfTheWindow = std::max (1.5 * c.hz, c.hz + 20 * spectrum.getBinHz());
        EXPECT_LT (spectrum.bandLevelDb (clearOfTheWindow, 3.0 * c.hz), rmsDb (tone) - 80.0);
    }

    EXPECT_NEAR (centsFrom (440.0, 880.0), 1200.0, 1e-9);
}

TEST (Measures, FindNoPitchInSilenceOrNoise)
{
    Signal silence;
    silence.buffer.setSize (1, 48000);
    silence.buffer.clear();
    EXPECT_EQ (pitchOf (silence), 0.0);
    EXPECT_EQ (rmsDb (silence), silenceDb);
    EXPECT_EQ (peakDb (silence), silenceDb);

    Signal noise = silence;
    juce::Random random { 42 };

    for (int i = 0; i < noise.getNumSamples(); ++i)
        noise.buffer.setSample (0, i, random.nextFloat() * 2.0f - 1.0f);

    EXPECT_EQ (pitchOf (noise), 0.0);
    // Uniform values from -1 to 1 have a mean square of 1/3, about -4.77 dB.
    EXPECT_NEAR (rmsDb (noise), toDb (1.0 / std::sqrt (3.0)), 0.1);
}

} // namespace
} // namespace tarnwick
