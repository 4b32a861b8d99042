#include "dsp/GrainBuffer.h"

#include <gtest/gtest.h>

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

} // namespace tarnwick
