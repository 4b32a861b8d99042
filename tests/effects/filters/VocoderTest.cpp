/*
 * Checks a pitch-shifting effect on sines at 96 kHz: the shifted pitch, the delay and gain without
 * a shift, uneven block lengths and the channel count. Two tests build the effect through
 * makeEffect and run it in a ProcessorRig; the others prepare a Vocoder directly and feed it
 * through runOwnStepInBlocks, so there prepareToPlay has to come first. Where output is compared
 * with input, the delay lines the two up before the residual is measured.
 */
#include "effects/filters/Vocoder.h"

#include "FilterFixtures.h"
#include "core/hosting/InternalPluginTypes.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace
{
constexpr double rate = 96000.0;

} // namespace

TEST (Vocoder, ShiftsASineByAnOctaveEitherWay)
{
    SharedRate shared { rate };

    // Twelve semitones double the frequency, 440 * 2^(12/12) = 880 Hz, and minus twelve halve it
    // to 220 Hz.
    for (auto [semitones, expectedHz] : { std::pair { 12.0f, 880.0 }, { -12.0f, 220.0 } })
    {
        auto vocoder = makeEffect<Vocoder> (InternalPluginType::vocoder);
        ASSERT_NE (vocoder, nullptr);
        vocoder->pitchShift.setPlainValue (semitones);

        ProcessorRig rig { *vocoder, rate, 2048 };
        rig.setInput (Signal::sine (440.0, 0.25, 2.0, rate, 2));
        const auto output = rig.render (Seconds (2.0)).section (1.0);

        for (int c = 0; c < 2; ++c)
            EXPECT_NEAR (Spectrum::of (output, c, 15).peakHz (50.0, 5000.0), expectedHz, 5.0) << semitones << " " << c;
    }
}

TEST (Vocoder, WithoutAShiftReturnsTheInputAtUnityGainAfterThreeQuartersOfAFrame)
{
    SharedRate shared { rate };
    auto vocoder = makeEffect<Vocoder> (InternalPluginType::vocoder);
    EXPECT_EQ (vocoder->getName(), "Vocoder");
    EXPECT_EQ (vocoder->getTypeId(), 31);
    EXPECT_EQ (vocoder->getParam (1)->getIdentifier().toString(), "PitchShift");
    EXPECT_EQ (vocoder->getParam (2)->getIdentifier().toString(), "PitchShift2");

    ProcessorRig rig { *vocoder, rate, 2048 };
    const auto input = Signal::sine (440.0, 0.25, 1.5, rate, 2);
    rig.setInput (input);
    const auto output = rig.renderSamples (70 * 2048); // whole blocks: a shorter last one would add delay

    EXPECT_EQ (vocoder->getFrameSize(), 2048);
    // Three quarters of the frame: 2048 * 3 / 4 = 1536. The residual below uses the same figure,
    // so the reported delay and the real one both have to match it.
    EXPECT_EQ (vocoder->getDelaySamples(), 1536);
    EXPECT_NEAR (rmsDb (output.section (1.0), 0) - rmsDb (input.section (1.0), 0), 0.0, 0.1);
    EXPECT_LT (delayedResidualDb (output.buffer, input.buffer, 1.0, 1536, (int) rate), -60.0);
}

TEST (Vocoder, AnyBlockPatternPlaysWithoutGapsAtOneFixedDelay)
{
    SharedRate shared { rate };
    const auto input = Signal::sine (523.0, 0.25, 0.5, rate, 2);

    // Whole hops keep three quarters of a frame; other lengths settle, once, on at most a frame less one.
    const std::vector<std::pair<std::vector<int>, int>> cases {
        { { 512 }, 384 }, { { 128 }, 384 }, { { 1 }, 511 }, { { 441 }, -1 }, { { 1, 100, 333, 7, 512 }, -1 }
    };

    for (const auto& [pattern, expectedDelay] : cases)
    {
        Vocoder vocoder;
        vocoder.prepareToPlay (rate, 512);
        const auto output = runOwnStepInBlocks (vocoder, input.buffer, pattern);
        // Read after the run, because uneven lengths settle on their delay while playing.
        const int delay = vocoder.getDelaySamples();

        // A negative entry leaves the exact delay open; it still has to stay under the 512-sample
        // frame and line the output up with the input.
        if (expectedDelay >= 0)
        {
            EXPECT_EQ (delay, expectedDelay) << pattern.front();
        }

        EXPECT_LT (delay, 512) << pattern.front();
        EXPECT_LT (delayedResidualDb (output, input.buffer, 1.0, delay, 4096), -60.0) << pattern.front();
    }
}

TEST (Vocoder, TinyAndHugePreparedBlocksStillWork)
{
    SharedRate shared { rate };

    for (int block : { 1, 2, 40000 })
    {
        Vocoder vocoder;
        vocoder.prepareToPlay (rate, block);
        EXPECT_GE (vocoder.getFrameSize(), 4) << block;

        const auto input = Signal::sine (300.0, 0.25, 100000.0 / rate, rate, 2);
        // Prepared for 1 or 2 samples, the effect is fed 37 at a time, more than it was told to
        // expect. At 40000 the 100000 samples make two and a half blocks.
        const auto output = runOwnStepInBlocks (vocoder, input.buffer, { block == 40000 ? 40000 : 37 });
        EXPECT_LT (delayedResidualDb (output, input.buffer, 1.0, vocoder.getDelaySamples(), 90000), -40.0) << block;
    }
}

TEST (Vocoder, ProcessesOnlyTheFirstTwoChannels)
{
    SharedRate shared { rate };
    Vocoder vocoder;
    vocoder.prepareToPlay (rate, 512);

    const auto sine = Signal::sine (440.0, 0.25, 0.2, rate, 3);
    const auto stereo = runOwnStepInBlocks (vocoder, sine.buffer, { 512 });
    // A sine of amplitude 0.25 has an RMS of about 0.177, so 0.1 shows that signal passes without
    // fixing the gain. Starting at sample 4096 skips the delay.
    EXPECT_GT (stereo.getRMSLevel (1, 4096, 8192), 0.1f);
    EXPECT_EQ (stereo.getMagnitude (2, 0, stereo.getNumSamples()), 0.0f);

    Vocoder monoVocoder;
    monoVocoder.prepareToPlay (rate, 512);
    const auto mono = runOwnStepInBlocks (monoVocoder, Signal::sine (440.0, 0.25, 0.2, rate, 1).buffer, { 512 });
    EXPECT_GT (mono.getRMSLevel (0, 4096, 8192), 0.1f);
}
