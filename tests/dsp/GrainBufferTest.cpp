#include "dsp/GrainBuffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarnwick
{

TEST (GrainBuffer, WritesAFadingGrainOnceAndDucksTheDrySignal)
{
    GrainBuffer grains;
    grains.setGrainLength (200);

    juce::AudioBuffer<float> source (2, 1000);

    for (int i = 0; i < 1000; ++i)
        for (int c = 0; c < 2; ++c)
            source.setSample (c, i, c == 0 ? 0.5f : -0.5f);

    grains.addGrain (100.0, source, 1.0f, 1.0f, 10);

    juce::AudioBuffer<float> out (2, 2000);
    out.clear();
    grains.mixInto (out);

    EXPECT_FLOAT_EQ (out.getSample (0, 9), 0.0f);
    EXPECT_FLOAT_EQ (out.getSample (0, 10), 0.5f); // starts at the grain's level
    EXPECT_FLOAT_EQ (out.getSample (1, 10), -0.5f);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (out.getSample (0, 110) / 0.5f), -50.0f, 0.1f); // half-way down
    EXPECT_FLOAT_EQ (out.getSample (0, 210), 0.0f);

    // The ring gives each grain out once.
    juce::AudioBuffer<float> later (2, 2000);
    later.clear();
    grains.mixInto (later);
    EXPECT_FLOAT_EQ (later.getMagnitude (0, 2000), 0.0f);
}

TEST (GrainBuffer, AQuietGrainWritesNothingButStillDucks)
{
    GrainBuffer grains;
    grains.setGrainLength (2000);

    juce::AudioBuffer<float> source (1, 4000);
    source.clear();
    source.setSample (0, 10, 1.0f);

    for (auto [level, rate] : { std::pair { 0.00005f, 1.0f }, { 1.0f, 0.0005f } })
    {
        grains.addGrain (0.0, source, level, rate, 0);

        juce::AudioBuffer<float> dry (1, 4000);
        for (int i = 0; i < 4000; ++i)
            dry.setSample (0, i, 1.0f);

        grains.mixInto (dry);
        EXPECT_LT (dry.getSample (0, 0), 1.2e-4f) << "ducked to about -80 dB";
        EXPECT_NEAR (dry.getSample (0, 1000), juce::Decibels::decibelsToGain (-40.0f), 1e-3f);
        EXPECT_FLOAT_EQ (dry.getSample (0, 3999), 1.0f) << "recovered after a grain";
    }
}

TEST (GrainBuffer, AddingABlocksGrainsTogetherSoundsAsAddingThemOneByOne)
{
    // A ring of noise as a delay line holds it, and grains as its jumps start them: at every sample with rates
    // all over (a noise LFO), at the steps of a square, and some running off either end of the source.
    juce::Random random { 11 };
    juce::AudioBuffer<float> source (2, 48000);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < source.getNumSamples(); ++i)
            source.setSample (c, i, random.nextFloat() - 0.5f);

    const auto atEverySample = [&]
    {
        std::vector<GrainBuffer::Grain> grains;

        for (int i = 0; i < 512; ++i)
            grains.push_back ({ (double) random.nextInt (48000), (random.nextFloat() - 0.5f) * 800.0f, i });

        return grains;
    };

    const std::vector<std::vector<GrainBuffer::Grain>> blocks = {
        atEverySample(),
        { { 1000.0, 1.0f, 3 }, { 20000.0, -1.0f, 300 } },
        { { 47500.0, 1.5f, 0 }, { 100.0, -0.9f, 10 }, { 30000.0, 0.001f, 11 }, { 47990.0, 1.0f, 12 } },
        atEverySample(),
    };

    GrainBuffer oneByOne, together;

    for (const auto& block : blocks)
    {
        for (const auto& grain : block)
            oneByOne.addGrain (grain.start, source, 1.0f, grain.rate, grain.offset);

        together.addGrains (block, source, 1.0f);

        // Mixed out a block at a time, onto a dry signal that the ducking shapes.
        juce::AudioBuffer<float> first (2, 512), second (2, 512);

        for (auto* out : { &first, &second })
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (out->getWritePointer (c), 0.25f, 512);

        oneByOne.mixInto (first);
        together.mixInto (second);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ (second.getSample (c, i), first.getSample (c, i)) << "channel " << c << ", sample " << i;
    }

    // What is left in the rings comes out the same too.
    juce::AudioBuffer<float> first (2, 20000), second (2, 20000);
    first.clear();
    second.clear();
    oneByOne.mixInto (first);
    together.mixInto (second);

    for (int i = 0; i < 20000; ++i)
        ASSERT_EQ (second.getSample (0, i), first.getSample (0, i)) << i;
}

} // namespace tarnwick
