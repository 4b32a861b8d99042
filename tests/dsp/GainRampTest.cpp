/*
 * Checks that the project's gain-ramp helpers give the same sample values as the ramps of
 * juce::AudioBuffer. Two copies of one source go through the same steps, a ramp in place and then
 * a ramped add on top.
 */
#include "dsp/GainRamp.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarnwick
{

TEST (GainRamp, ScalesAndAddsAsJucesRampsDoForSteadyAndMovingGains)
{
    juce::AudioBuffer<float> source (1, 300);

    for (int i = 0; i < 300; ++i)
        source.setSample (0, i, std::sin (0.1f * (float) i) * 0.7f);

    // The add takes each pair reversed, so { 0.2, 0.9 } rises first and falls second.
    for (auto [start, end] :
         { std::pair { 1.0f, 1.0f }, { 0.0f, 0.0f }, { 0.37f, 0.37f }, { 0.2f, 0.9f }, { 1.0f, 0.0f } })
    {
        juce::AudioBuffer<float> expected (source), heard (source);

        expected.applyGainRamp (0, 0, 300, start, end);
        applyGainRamp (heard, 0, 300, start, end);
        expected.addFromWithRamp (0, 0, source.getReadPointer (0), 300, end, start);
        addWithGainRamp (heard, 0, source.getReadPointer (0), 300, end, start);

        int mismatches = 0;

        for (int i = 0; i < 300; ++i)
            mismatches += juce::exactlyEqual (heard.getSample (0, i), expected.getSample (0, i)) ? 0 : 1;

        EXPECT_EQ (mismatches, 0) << start << " to " << end;
    }
}

} // namespace tarnwick
