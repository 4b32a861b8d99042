#include "effects/filters/EnvFollowerProcessor.h"

#include "FilterFixtures.h"
#include "core/hosting/InternalPluginTypes.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace
{
constexpr double rate = 48000.0;

/** A steady block whose RMS is the given level in dB, in every channel. */
juce::AudioBuffer<float> levelBlock (float levelDb, int numChannels = 2, int numSamples = 480)
{
    juce::AudioBuffer<float> block (numChannels, numSamples);

    for (int c = 0; c < numChannels; ++c)
        juce::FloatVectorOperations::fill (block.getWritePointer (c), juce::Decibels::decibelsToGain (levelDb, -200.0f),
                                           numSamples);

    return block;
}

int stageOf (EnvFollowerProcessor& follower)
{
    return follower.envelope.getCurrentState()->stage;
}

std::unique_ptr<EnvFollowerProcessor> makeFollower()
{
    auto follower = makeEffect<EnvFollowerProcessor> (InternalPluginType::envelopeFollower);
    follower->prepareToPlay (rate, 480);
    return follower;
}
} // namespace

TEST (EnvelopeFollower, IsMadeForTypeOneButDescribesItselfWithoutAnId)
{
    auto follower = makeFollower();
    ASSERT_NE (follower, nullptr);
    EXPECT_EQ (follower->getName(), "Envelope Follower");
    EXPECT_EQ (follower->getTypeId(), -1);
    EXPECT_EQ (follower->enabledParam.getPlainValue(), 0.0f);

    const std::pair<const char*, const char*> expected[] = {
        { "Mode", "Mode" },
        { "Threshold", "Threshold" },
        { "Attack", "A" },
        { "Decay", "D" },
        { "Sustain", "S" },
        { "Release", "R" },
        { "AttackSlope", "A Slope" },
        { "ReleaseSlope", "R Slope" },
    };

    ASSERT_EQ (follower->getNumParams(), 8);

    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (follower->getParam (i)->getIdentifier().toString(), expected[i].first) << i;
        EXPECT_EQ (follower->getParam (i)->getName (20), expected[i].second) << i;
    }

    EXPECT_NEAR (follower->threshold.getPlainValue(), -40.0f, 1e-3f);
    EXPECT_NEAR (follower->threshold.convertFrom0to1 (0.5f), -40.0f, 0.01f);

    // The proxies are the envelope's own values.
    follower->release.setPlainValue (250.0f);
    EXPECT_NEAR (follower->envelope.release.getPlainValue(), 250.0f, 0.5f);
}

TEST (EnvelopeFollower, OpensAboveTheThresholdAndReleasesBelowIt)
{
    auto follower = makeFollower();

    // Silence never triggers, even at the lowest threshold: the test is strictly above.
    follower->threshold.setPlainValue (-100.0f);
    auto quiet = levelBlock (-300.0f);
    runOwnStep (*follower, quiet);
    EXPECT_FALSE (follower->envelope.isActive());
    follower->threshold.setPlainValue (-40.0f);

    // A steady -20 dB starts the envelope once and leaves it at sustain for as long as it lasts.
    for (int i = 0; i < 300; ++i)
    {
        auto loud = levelBlock (-20.0f);
        const auto before = loud;
        runOwnStep (*follower, loud);
        ASSERT_EQ (loud.getSample (0, 17), before.getSample (0, 17)); // the audio passes unchanged
    }

    EXPECT_EQ (stageOf (*follower), ADSRMod::sustainStage);
    EXPECT_NEAR (follower->leftLevel.load(), 0.1f, 1e-4f);
    EXPECT_NEAR (follower->envelopeOutput[0].load(), follower->envelope.sustainLevel.load(), 1e-3f);
    EXPECT_FLOAT_EQ (follower->envelopeOutput[1].load(), follower->envelopeOutput[0].load());

    // Falling below releases; rising again during the release restarts the attack from nothing.
    runOwnStep (*follower, quiet);
    EXPECT_EQ (stageOf (*follower), ADSRMod::releaseStage);
    auto again = levelBlock (-20.0f, 2, 1);
    runOwnStep (*follower, again);
    EXPECT_EQ (stageOf (*follower), ADSRMod::attackStage);
    EXPECT_LT (follower->envelopeOutput[0].load(), 0.01f);
    EXPECT_GT (follower->previousOutput[0].load(), 0.0f);
}

TEST (EnvelopeFollower, AMonoBlockHalvesWithTheLastRightLevel)
{
    auto follower = makeFollower();

    // -34 dB in one channel with nothing yet on the right is -40 dB: not above the threshold.
    auto mono = levelBlock (-34.0f, 1);
    runOwnStep (*follower, mono);
    EXPECT_FALSE (follower->envelope.isActive());

    auto louder = levelBlock (-30.0f, 1);
    runOwnStep (*follower, louder);
    EXPECT_TRUE (follower->envelope.isActive());
    EXPECT_FLOAT_EQ (follower->rightLevel.load(), 0.0f);
}
