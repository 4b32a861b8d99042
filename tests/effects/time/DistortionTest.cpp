/*
 * Checks a harmonic generator and two distortion effects by their spectrum, their gain and exact
 * silence. HarmonicGenerator is run by itself on blocks of a buffer, while the two effects are
 * built through makeEffect and rendered in a ProcessorRig or measured with sineGainDb.
 * makeSwitchedOn prepares an effect for the tests that need to hear it, and one test leaves the
 * switch alone to check the starting state.
 */
#include "effects/time/DorskProcessor.h"
#include "effects/time/OverdriveProcessor.h"

#include "MadeEffect.h"
#include "core/hosting/InternalPluginTypes.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace
{
constexpr double rate = 48000.0;

template <typename Effect>
std::unique_ptr<Effect> makeSwitchedOn (int typeId)
{
    auto effect = makeEffect<Effect> (typeId);
    // The overdrive starts switched off and would pass its input through, so the switch has to be
    // set before anything can be measured.
    effect->enabledParam.setPlainValue (1.0f);
    effect->mixParam.setPlainValue (100.0f);
    return effect;
}
} // namespace

TEST (HarmonicGenerator, EachStageAddsItsOwnHarmonicAtFullLevel)
{
    // For a full-scale cosine the shaped Chebyshev polynomial without its lowest term is cos (n theta) plus
    // lower terms, so the n-th harmonic comes out at amplitude 1, at any block length.
    for (int order = HarmonicGenerator::lowestOrder; order <= HarmonicGenerator::highestOrder; ++order)
    {
        HarmonicGenerator stage;
        stage.setOrder (order);
        const auto input = Signal::sine (1000.0, 1.0, 1.0, rate, 2);
        Signal out = input;

        // Blocks alternate between 512 and 37 samples, with the last one cut to what is left, so
        // state carried from block to block is tested at uneven lengths.
        for (int start = 0, k = 0; start < out.getNumSamples(); ++k)
        {
            const int n = juce::jmin (k % 2 == 0 ? 512 : 37, out.getNumSamples() - start);
            // Refers to the memory of out at this offset without copying, so process changes out
            // in place.
            juce::AudioBuffer<float> block (out.buffer.getArrayOfWritePointers(), 2, start, n);
            stage.process (block);
            start += n;
        }

        const auto spectrum = Spectrum::of (out.section (0.5));
        // Amplitude 1 is an RMS of 1 / sqrt (2), or -3.01 dB. For order 3 the level is read at
        // 3000 Hz.
        EXPECT_NEAR (spectrum.levelDbAt (1000.0 * order), -3.01, 0.5) << order;
        ASSERT_TRUE (isFinite (out)) << order;
    }
}

TEST (Overdrive, StartsSwitchedOffAndThenPassesTheBlockUntouched)
{
    SharedRate shared { rate };
    auto drive = makeEffect<OverdriveProcessor> (InternalPluginType::overdrive);
    ASSERT_NE (drive, nullptr);
    EXPECT_EQ (drive->getName(), "Overdrive 5");
    ASSERT_EQ (drive->getNumParams(), 15);
    EXPECT_EQ (drive->getParam (10)->getName (20), "Mid-Hi");
    EXPECT_EQ (drive->getParam (10)->getIdentifier(), drive->equaliser.midHi.getIdentifier());
    EXPECT_EQ (drive->postGainDb.getName (20), "Post Gain");
    // The default is normalised from 0 to 1; the next line checks that it stands for 0 dB.
    EXPECT_NEAR (drive->preGainDb.getDefaultValue(), 0.8064516f, 1e-6f);
    EXPECT_NEAR (drive->preGainDb.getPlainValue(), 0.0f, 1e-4f);
    EXPECT_NEAR (drive->enabledParam.getPlainValue(), 0.0f, 1e-6f);

    drive->getParam (4)->setPlainValue (100.0f); // Dist B, which must not act while switched off
    ProcessorRig rig { *drive, rate, 512 };
    const auto input = Signal::sine (440.0, 0.5, 1.0, rate, 2);
    rig.setInput (input);
    const auto out = rig.render (Seconds (1.0));
    double worst = 0.0;

    // Input and output are compared at the same index, so a delay would fail here as surely as a
    // change of level.
    for (int i = 24000; i < out.getNumSamples(); ++i)
        worst = std::max (worst, (double) std::abs (out.buffer.getSample (0, i) - input.buffer.getSample (0, i)));

    EXPECT_LT (worst, 1e-6);
    // The meter is not fed while the effect is off; the next test sees it filled once the effect
    // is on.
    EXPECT_EQ (drive->meterQueue->getNumReady(), 0);
}

TEST (Overdrive, DistBAddsTheSecondHarmonicAndPreGainSilences)
{
    SharedRate shared { rate };
    auto drive = makeSwitchedOn<OverdriveProcessor> (InternalPluginType::overdrive);
    drive->distortion[0]->setPlainValue (100.0f);
    ProcessorRig rig { *drive, rate, 512 };
    // Two seconds of input cover both one-second renders below, so the silence in the second is
    // not just the input running out.
    rig.setInput (Signal::sine (500.0, 0.5, 2.0, rate, 2));
    const auto spectrum = Spectrum::of (rig.render (Seconds (1.0)).section (0.5));
    // The input is a pure 500 Hz tone, so energy at 1000 Hz is the second harmonic made by the
    // effect. It has to lie within 20 dB of the fundamental.
    EXPECT_GT (spectrum.levelDbAt (1000.0), spectrum.levelDbAt (500.0) - 20.0);
    EXPECT_GT (drive->meterQueue->getNumReady(), 0);

    drive->preGainDb.setPlainValue (-100.0f);
    // The first half second is left out, so the gain change has time to take effect.
    EXPECT_EQ (peakDb (rig.render (Seconds (1.0)).section (0.5)), silenceDb);
}

TEST (Dorsk, TheLimiterMapsOneToOneAndTurnsLouderInputsOver)
{
    EXPECT_NEAR (DorskProcessor::saturate (0.5f), 0.7985f, 1e-3f);
    EXPECT_NEAR (DorskProcessor::saturate (1.0f), 1.0f, 1e-6f);
    // Past 1 the curve turns back down: 2 gives 0.885, less than 1 gives. The next line checks
    // that negative inputs mirror this.
    EXPECT_NEAR (DorskProcessor::saturate (2.0f), 0.885f, 1e-3f);
    EXPECT_NEAR (DorskProcessor::saturate (-2.0f), -0.885f, 1e-3f);

    // About 270 points, far beyond full scale on both sides, confirm that the result stays within
    // -1 to 1.
    for (float x = -50.0f; x <= 50.0f; x += 0.37f)
        ASSERT_LE (std::abs (DorskProcessor::saturate (x)), 1.0f) << x;
}

TEST (Dorsk, TheLowPassDarkensAbove8kHz)
{
    SharedRate shared { 44100.0 };
    auto dorsk = makeSwitchedOn<DorskProcessor> (InternalPluginType::dorsk);
    ASSERT_NE (dorsk, nullptr);
    EXPECT_EQ (dorsk->getName(), "Dorsk");
    ASSERT_EQ (dorsk->getNumParams(), 36);
    EXPECT_EQ (dorsk->useLimiter.getName (20), "Limit");
    EXPECT_NEAR (dorsk->filterMix.getPlainValue(), 1.0f, 1e-6f);

    // Measured against the equaliser alone, which the low-pass follows.
    const double lowOn = sineGainDb (*dorsk, 1000.0, 44100.0), highOn = sineGainDb (*dorsk, 16000.0, 44100.0);
    // The same instance is measured again with only this parameter changed, so whatever the
    // equaliser does cancels out in the differences: about 0 dB at 1 kHz, more than 9 dB down at
    // 16 kHz.
    dorsk->filterMix.setPlainValue (0.0f);
    const double lowOff = sineGainDb (*dorsk, 1000.0, 44100.0), highOff = sineGainDb (*dorsk, 16000.0, 44100.0);

    EXPECT_NEAR (lowOn - lowOff, 0.0, 0.3);
    EXPECT_LT (highOn - highOff, -9.0);
}

TEST (Dorsk, SilenceStaysSilentInEverySetting)
{
    SharedRate shared { rate };

    // The two bits of setting give the four combinations: 2, for example, is limiter off and
    // low-pass on.
    for (int setting = 0; setting < 4; ++setting)
    {
        auto dorsk = makeSwitchedOn<DorskProcessor> (InternalPluginType::dorsk);
        dorsk->useLimiter.setPlainValue ((float) (setting & 1));
        dorsk->filterMix.setPlainValue ((float) (setting >> 1));
        ProcessorRig rig { *dorsk, rate, 512 };
        // No input is set and the whole render is measured from its first sample, so a click or
        // offset at the start would fail too.
        EXPECT_EQ (peakDb (rig.render (Seconds (0.5))), silenceDb) << setting;
    }
}
