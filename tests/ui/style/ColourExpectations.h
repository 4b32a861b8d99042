/*
 * Compares a colour with an expected 0xRRGGBB value channel by channel and hands back a test
 * assertion result, so a failure prints both colours and the tolerance.
 */
#pragma once

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <cstdlib>

namespace tarnwick::testing
{

/** Passes when the colour's red, green and blue lie within `tolerance` of the expected 0xRRGGBB. */
inline ::testing::AssertionResult isNearRgb (juce::Colour actual, juce::uint32 expectedRgb, int tolerance = 2)
{
    // The OR supplies an opaque alpha, so callers pass 0x3366cc rather than 0xff3366cc. The alpha
    // of `actual` is not compared.
    const auto expected = juce::Colour (0xff000000 | expectedRgb);
    const auto off = [] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b); };

    // The limit holds per channel and is inclusive: with a tolerance of 2, 0x32 passes against
    // 0x30 and 0x33 does not.
    if (off (actual.getRed(), expected.getRed()) <= tolerance
        && off (actual.getGreen(), expected.getGreen()) <= tolerance
        && off (actual.getBlue(), expected.getBlue()) <= tolerance)
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "got " << actual.toDisplayString (false) << ", expected "
                                         << expected.toDisplayString (false) << " within " << tolerance;
}

} // namespace tarnwick::testing
