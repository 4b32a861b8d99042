/*
 * Checks a bit and sample-rate reducer at 48 kHz by feeding it steady levels, a ramp or nothing
 * and reading exact sample values back. The tests start from makeCrusher, set the parameters that
 * matter, then render through a ProcessorRig; the last one passes a saved state to a second
 * instance instead. Noise and spread are set explicitly where sample values are compared, since
 * either would change them.
 */
#include "effects/time/BitCrusherProcessor.h"

#include "MadeEffect.h"
#include "core/hosting/InternalPluginTypes.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace
{
constexpr double rate = 48000.0;

std::unique_ptr<BitCrusherProcessor> makeCrusher()
{
    auto crusher = makeEffect<BitCrusherProcessor> (InternalPluginType::bitCrusher);
    // Fully wet, so that the rendered samples are the crushed signal with no dry part mixed in.
    crusher->mix.setPlainValue (100.0f);
    return crusher;
}

/** A steady level on each channel. */
Signal levels (float left, float right, double seconds)
{
    Signal signal;
    signal.sampleRate = rate;
    signal.buffer.setSize (2, (int) (seconds * rate));
    // setSize does not promise cleared memory, so both channels are filled over their full length.
    juce::FloatVectorOperations::fill (signal.buffer.getWritePointer (0), left, signal.getNumSamples());
    juce::FloatVectorOperations::fill (signal.buffer.getWritePointer (1), right, signal.getNumSamples());
    return signal;
}
} // namespace

TEST (BitCrusher, TwoBitsTruncateTowardsZero)
{
    SharedRate shared { rate };
    auto crusher = makeCrusher();
    ASSERT_NE (crusher, nullptr);
    EXPECT_EQ (crusher->getName(), "BitCrusher");
    ASSERT_EQ (crusher->getNumParams(), 16);
    EXPECT_EQ (crusher->rateReduction.getName (20), "Rate Redux");
    EXPECT_EQ (crusher->getParam (9)->getName (20), "Filter Freq");
    EXPECT_EQ (crusher->getGroupName (8), "Filter");
    EXPECT_NEAR (crusher->bits.getPlainValue(), 16.0f, 1e-6f);

    crusher->bits.setPlainValue (2.0f);
    crusher->noiseDb.setPlainValue (-100.0f);
    // Keeps the sides apart. With a spread of 0 they would fold to their mid, and 0.3 and -0.3
    // would cancel to 0.
    crusher->spread.setPlainValue (100.0f);

    ProcessorRig rig { *crusher, rate, 512 };
    rig.setInput (levels (0.3f, -0.3f, 1.0));
    const auto out = rig.render (Seconds (1.0)).section (0.5);

    // A stride of 97 shares no factor with the block length of 512, so the checks land on changing
    // positions within a block.
    for (int i = 0; i < out.getNumSamples(); i += 97)
    {
        ASSERT_NEAR (out.buffer.getSample (0, i), 0.25f, 1e-6f) << i;
        // In steps of a quarter, -0.3 is -1.2 steps and truncates to -1, giving -0.25; rounding
        // down would give -0.5.
        ASSERT_NEAR (out.buffer.getSample (1, i), -0.25f, 1e-6f) << i;
    }
}

TEST (BitCrusher, RateReductionHoldsRunsOfFourFromEachBlocksStart)
{
    SharedRate shared { rate };
    auto crusher = makeCrusher();
    crusher->bits.setPlainValue (24.0f);
    crusher->noiseDb.setPlainValue (-100.0f);
    crusher->spread.setPlainValue (100.0f);
    crusher->rateReduction.setPlainValue (4.0f);

    const int blockSize = 50; // not a multiple of four, so every block restarts the pattern
    ProcessorRig rig { *crusher, rate, blockSize };
    auto ramp = levels (0.0f, 0.0f, 1.0);

    // The ramp climbs from -0.5 by 1/48000 a sample, so neighbouring inputs differ and a held
    // value can be told from a fresh one. At 24 bits the steps are fine enough to keep that
    // difference.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < ramp.getNumSamples(); ++i)
            ramp.buffer.setSample (c, i, (float) i / (float) ramp.getNumSamples() - 0.5f);

    rig.setInput (ramp);
    const auto out = rig.render (Seconds (1.0));

    // Sample 24000 is 480 blocks of 50, so start stays on a block boundary.
    for (int start = 24000; start < 24000 + 20 * blockSize; start += blockSize)
    {
        for (int j = 1; j < blockSize; ++j)
        {
            const float sample = out.buffer.getSample (0, start + j);
            // The first sample of the run holding j: for j = 6 that is 4. The last run, from 48,
            // is cut to two samples.
            const float held = out.buffer.getSample (0, start + j - j % 4);

            if (j % 4 == 0)
                EXPECT_NE (sample, out.buffer.getSample (0, start + j - 1)) << start << " " << j;
            else
                EXPECT_EQ (sample, held) << start << " " << j;
        }

        // A pattern running on across blocks would fail here at 24050, which is 2 past a multiple
        // of four and would still be held.
        EXPECT_NE (out.buffer.getSample (0, start), out.buffer.getSample (0, start - 1)) << start;
    }
}

TEST (BitCrusher, NoiseFollowsTheSignalInNoiseMode)
{
    SharedRate shared { rate };

    for (bool follow : { true, false })
    {
        auto crusher = makeCrusher();
        crusher->noiseDb.setPlainValue (0.0f);
        crusher->noiseMode.setPlainValue (follow ? 1.0f : 0.0f);
        ProcessorRig rig { *crusher, rate, 512 };
        // No input is set, so what is heard is the noise itself: exact silence when it follows the
        // signal, a clear level when it does not.
        const auto out = rig.render (Seconds (1.0)).section (0.5);

        if (follow)
            EXPECT_EQ (peakDb (out), silenceDb);
        else
            EXPECT_GT (rmsDb (out), -20.0);
    }
}

TEST (BitCrusher, SpreadZeroFoldsToTheMid)
{
    SharedRate shared { rate };
    auto crusher = makeCrusher();
    crusher->bits.setPlainValue (24.0f);
    crusher->noiseDb.setPlainValue (-100.0f);
    crusher->spread.setPlainValue (0.0f);
    ProcessorRig rig { *crusher, rate, 512 };
    rig.setInput (levels (0.5f, -0.1f, 1.0));
    const auto out = rig.render (Seconds (1.0)).section (0.5);
    // The mid of the two inputs, (0.5 - 0.1) / 2 = 0.2, on both sides.
    EXPECT_NEAR (out.buffer.getSample (0, 100), 0.2f, 1e-5f);
    EXPECT_NEAR (out.buffer.getSample (1, 100), 0.2f, 1e-5f);
}

TEST (BitCrusher, ALoadedStateKeepsItsFilterAndNarrowsBits)
{
    SharedRate shared { rate };
    auto crusher = makeCrusher();
    crusher->noiseFilter.freq.setPlainValue (1500.0f);
    crusher->bits.setPlainValue (30.0f);
    const auto saved = crusher->createStateTree (false);
    EXPECT_TRUE (saved.getChildWithName ("filter").isValid());

    auto restored = makeCrusher();
    // A new instance starts with the wider range, which shows that it is loading the state that
    // narrows it to 24. The saved 30 then has to come back within the new limit.
    EXPECT_NEAR (restored->bits.getRange().end, 32.0f, 1e-6f);
    applyState (*restored, saved);

    // The filter may still be busy after the state is applied, so the message loop runs until it
    // is done, for about a second at most.
    for (int i = 0; i < 100 && restored->noiseFilter.isBusy(); ++i)
        ProcessorRig::runMessageLoop (std::chrono::milliseconds (10));

    EXPECT_NEAR (restored->noiseFilter.freq.getPlainValue(), 1500.0f, 2.0f);
    EXPECT_NEAR (restored->bits.getRange().end, 24.0f, 1e-6f);
    EXPECT_LE (restored->bits.getPlainValue(), 24.0f);
}
