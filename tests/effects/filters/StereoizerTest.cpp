#include "effects/filters/StereoizerProcessor.h"

#include "FilterFixtures.h"
#include "core/hosting/InternalPluginTypes.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace
{
constexpr double rate = 96000.0;

std::unique_ptr<StereoizerProcessor> makeStereoizer()
{
    return makeEffect<StereoizerProcessor> (InternalPluginType::stereoizer);
}

} // namespace

TEST (Stereoizer, HasItsNameParametersAndFrameSizes)
{
    auto stereoizer = makeStereoizer();
    ASSERT_NE (stereoizer, nullptr);
    EXPECT_EQ (stereoizer->getName(), "Stereoizer");
    EXPECT_EQ (stereoizer->getTypeId(), 54);

    const char* ids[] = { "Mix", "Width", "MinFreq", "MaxFreq" };
    ASSERT_EQ (stereoizer->getNumParams(), 4);

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (stereoizer->getParam (i)->getIdentifier().toString(), ids[i]) << i;

    EXPECT_FLOAT_EQ (stereoizer->width.getPlainValue(), 0.5f);
    EXPECT_NEAR (stereoizer->minFreq.getPlainValue(), 20.0f, 0.01f);
    EXPECT_NEAR (stereoizer->maxFreq.getPlainValue(), 20000.0f, 1.0f);

    // The frame is the block rounded up to a power of two, and never below 512.
    for (auto [block, frame] : { std::pair { 64, 512 }, { 512, 512 }, { 1000, 1024 }, { 4000, 4096 } })
    {
        stereoizer->prepareToPlay (rate, block);
        EXPECT_EQ (stereoizer->getFrameSize(), frame) << block;
    }
}

TEST (Stereoizer, WidthZeroGivesEqualChannelsAtOneAndAHalfTimesTheMonoSum)
{
    SharedRate shared { rate };

    for (int block : { 64, 882, 1024 })
    {
        auto stereoizer = makeStereoizer();
        stereoizer->width.setPlainValue (0.0f);
        ProcessorRig rig { *stereoizer, rate, block };
        const auto input = Signal::sine (1000.0, 0.25, 1.5, rate, 2);
        rig.setInput (input);
        const auto output = rig.render (Seconds (1.5));

        const int settled = (int) rate;
        auto left = output.section (1.0);

        for (int i = 0; i < left.getNumSamples(); ++i)
            ASSERT_NEAR (left.buffer.getSample (0, i), left.buffer.getSample (1, i), 1.0e-6f) << block << " " << i;

        EXPECT_NEAR (rmsDb (output.section (1.0), 0) - rmsDb (input.section (1.0), 0), 3.52, 0.1) << block;
        EXPECT_LT (delayedResidualDb (output.buffer, input.buffer, 1.5, stereoizer->getFrameSize(), settled), -60.0)
            << block;
    }
}

TEST (Stereoizer, EveryBlockPatternGivesTheSameDelayedSignal)
{
    SharedRate shared { rate };
    const auto input = Signal::sine (700.0, 0.5, 0.5, rate, 2);
    const std::vector<std::vector<int>> patterns { { 1 }, { 441 }, { 480 }, { 1, 7, 300, 1000, 13 } };

    for (const auto& pattern : patterns)
    {
        StereoizerProcessor stereoizer;
        stereoizer.width.setPlainValue (0.0f);
        stereoizer.prepareToPlay (rate, 1024);

        const auto output = runOwnStepInBlocks (stereoizer, input.buffer, pattern);
        EXPECT_EQ (stereoizer.getFrameSize(), 1024);
        EXPECT_LT (delayedResidualDb (output, input.buffer, 1.5, 1024, 2048), -60.0) << pattern.front();
    }
}

TEST (Stereoizer, FullWidthDecorrelatesNoiseAndSilenceStaysSilent)
{
    // At 44.1 kHz nearly all of white noise lies within the widened band of 20 Hz to 20 kHz.
    constexpr double rate = 44100.0;
    SharedRate shared { rate };
    auto stereoizer = makeStereoizer();
    stereoizer->width.setPlainValue (1.0f);

    Signal noise;
    noise.sampleRate = rate;
    noise.buffer.setSize (2, (int) (2.0 * rate));
    juce::Random random { 17 };

    for (int i = 0; i < noise.getNumSamples(); ++i)
    {
        const float value = random.nextFloat() * 0.5f - 0.25f;
        noise.buffer.setSample (0, i, value);
        noise.buffer.setSample (1, i, value);
    }

    ProcessorRig rig { *stereoizer, rate, 1024 };
    rig.setInput (noise);
    const auto output = rig.render (Seconds (2.0));
    const auto settled = output.section (1.0);
    // Each instance draws its own phases, so the correlation scatters around the share of the noise's power
    // above 20 kHz (about 0.1); equal channels would give 1.
    EXPECT_LT (std::abs (correlationOf (settled.buffer, settled.buffer, 1)), 0.4);

    // Once the noise has passed, nothing comes out.
    rig.setInput (Signal::sine (1.0, 0.0, 0.5, rate, 2));
    const auto after = rig.render (Seconds (0.5));
    EXPECT_LT (peakDb (after.section (0.1)), -200.0);
}

TEST (Stereoizer, BandEdgesKeepTheirDistance)
{
    SharedRate shared { rate };
    auto stereoizer = makeStereoizer();
    ProcessorRig::dispatchPendingMessages();

    stereoizer->minFreq.setNormalisedValue (0.95f, true, 0.0);
    ProcessorRig::runMessageLoop (std::chrono::milliseconds (50));
    EXPECT_NEAR (stereoizer->maxFreq.getValue(), 1.0f, 1e-5f); // held at the top, still above "Min Freq"
    EXPECT_LT (stereoizer->minFreq.getPlainValue(), stereoizer->maxFreq.getPlainValue());

    stereoizer->maxFreq.setNormalisedValue (0.3f, true, 0.0);
    ProcessorRig::runMessageLoop (std::chrono::milliseconds (50));
    EXPECT_NEAR (stereoizer->minFreq.getValue(), 0.2f, 1e-5f);
    EXPECT_NEAR (stereoizer->maxFreq.getValue(), 0.3f, 1e-5f);

    // Edges that meet at a gap of exactly 0.1 are left alone, so the notifications come to rest.
    for (float top : { 0.0f, 0.37f, 0.61f, 0.83f, 1.0f })
    {
        stereoizer->maxFreq.setValueNotifyingHost (top);
        stereoizer->minFreq.setValueNotifyingHost (top);
        EXPECT_TRUE (notificationsSettle (*stereoizer)) << top;
        EXPECT_LE (stereoizer->minFreq.getPlainValue(), stereoizer->maxFreq.getPlainValue()) << top;
    }
}

TEST (Stereoizer, FeedsEveryTenthSampleToTheScopes)
{
    SharedRate shared { rate };
    StereoizerProcessor stereoizer;
    stereoizer.prepareToPlay (rate, 512);

    float read[8] {};
    juce::AudioBuffer<float> block (2, 25);
    block.clear();

    runOwnStep (stereoizer, block);
    EXPECT_EQ (stereoizer.scopeQueues[0]->read (read, 8), 2);
    EXPECT_EQ (stereoizer.scopeQueues[1]->read (read, 8), 2);

    // The next block goes on where the last left off: its samples 5 and 15.
    runOwnStep (stereoizer, block);
    EXPECT_EQ (stereoizer.scopeQueues[0]->read (read, 8), 2);

    runOwnStep (stereoizer, block);
    EXPECT_EQ (stereoizer.scopeQueues[0]->read (read, 8), 2);
}
