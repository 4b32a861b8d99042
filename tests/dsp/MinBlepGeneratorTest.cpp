#include "dsp/MinBlepGenerator.h"

#include <gtest/gtest.h>

namespace tarnwick
{

TEST (MinBlepGenerator, SharedStepFallsFromOneToNearZero)
{
    const auto& table = MinBlepGenerator::getSharedTable();
    ASSERT_EQ (table.size(), 161u);
    EXPECT_FLOAT_EQ (table.front(), 1.0f);
    EXPECT_NEAR (table.back(), 0.0f, 0.02f);
    EXPECT_GT (table[20], table[60]);
}

TEST (MinBlepGenerator, CorrectionShortensAsTheRatioGrows)
{
    MinBlepGenerator generator;

    for (auto [ratio, length] : { std::pair { 0.5f, 80 }, { 0.25f, 161 }, { 1.0f, 40 }, { 4.0f, 40 } })
    {
        generator.setRatio (ratio);
        const auto& correction = generator.getCorrection();
        ASSERT_EQ (correction.getNumSamples(), length) << ratio;
        EXPECT_NEAR (correction.getSample (0, 0), 1.0f, 0.05f) << ratio;
        EXPECT_NEAR (correction.getSample (0, length - 1), 0.0f, 0.1f) << ratio;
    }

    generator.setRatio (0.0f);
    EXPECT_FLOAT_EQ (generator.getRatio(), 0.001f);
}

TEST (MinBlepGenerator, QueuesElevenStepsAndDropsTheTwelfth)
{
    MinBlepGenerator generator;

    for (int i = 0; i < 12; ++i)
        generator.addStep ({ (float) -i, 0.0f, 1.0f });

    EXPECT_EQ (generator.getNumSteps(), 11);
    generator.clearSteps();
    EXPECT_TRUE (generator.hasNoSteps());
}

TEST (MinBlepGenerator, CorrectionCarriesOverFromBlockToBlock)
{
    // A correction that starts near the end of a block continues in the next one exactly as it would in
    // one long block, and ends once it is used up.
    auto correct = [] (int blockSize)
    {
        MinBlepGenerator generator;
        generator.setRatio (0.5f);
        generator.addStep ({ -5.0f, 0.0f, 2.0f });
        std::vector<float> out (128, 0.0f);

        for (int start = 0; start < 128; start += blockSize)
            generator.applySteps (out.data() + start, blockSize);

        EXPECT_TRUE (generator.hasNoSteps()) << blockSize;
        return out;
    };

    const auto whole = correct (128);
    const auto pieces = correct (16);
    MinBlepGenerator reference;
    reference.setRatio (0.5f);
    const auto& shape = reference.getCorrection();

    EXPECT_FLOAT_EQ (whole[4], 0.0f);
    EXPECT_FLOAT_EQ (whole[5], 2.0f * shape.getSample (0, 0));
    EXPECT_FLOAT_EQ (whole[30], 2.0f * shape.getSample (0, 25));

    for (size_t i = 0; i < whole.size(); ++i)
        EXPECT_FLOAT_EQ (pieces[i], whole[i]) << i;

    // Until a ratio is set the correction is the unscaled one, which does not fit: nothing is added.
    MinBlepGenerator unscaled;
    unscaled.addStep ({ 0.0f, 0.0f, 1.0f });
    std::vector<float> untouched (16, 0.0f);
    unscaled.applySteps (untouched.data(), 16);
    EXPECT_FLOAT_EQ (untouched[0], 0.0f);
}

} // namespace tarnwick
