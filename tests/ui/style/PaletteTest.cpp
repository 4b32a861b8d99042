/*
 * Checks the colours worked out from a single base colour, either through a StyleSheet, which is
 * given the base and asked for colours by id, or straight from derivePalette. Surfaces of two
 * sample bases are compared with fixed RGB values; the remaining tests look at the boundary
 * between light and dark bases, at black, at alpha and at how saturation and accent follow the
 * base.
 */
#include "ColourExpectations.h"
#include "ui/style/StyleSheet.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using tarnwick::testing::isNearRgb;

namespace
{

// Values are 0xRRGGBB without alpha. The tests fill the members by position, so reordering them
// would silently swap the expectations.
struct SurfaceColours
{
    juce::uint32 background, shade1, shade2, shade3, graphBackground;
};

void expectSurfaces (const StyleSheet& sheet, SurfaceColours expected)
{
    EXPECT_TRUE (isNearRgb (sheet.findColour (StyleSheet::backgroundColourId), expected.background));
    EXPECT_TRUE (isNearRgb (sheet.findColour (StyleSheet::shade1ColourId), expected.shade1));
    EXPECT_TRUE (isNearRgb (sheet.findColour (StyleSheet::shade2ColourId), expected.shade2));
    EXPECT_TRUE (isNearRgb (sheet.findColour (StyleSheet::shade3ColourId), expected.shade3));
    EXPECT_TRUE (isNearRgb (sheet.findColour (StyleSheet::graphBackgroundColourId), expected.graphBackground));
}

} // namespace

// Palettes worked out from the formulas by hand, within 2 per channel.
TEST (Palette, ALightBlueBaseGivesDarkBlueSurfacesWithOpaqueWhiteText)
{
    StyleSheet sheet;
    // The brightest channel, 0xcc, gives a brightness of 204 / 255 = 0.8, well on the light side
    // of the 0.5 boundary.
    sheet.setBaseColour (juce::Colour (0xff3366cc));

    expectSurfaces (sheet, { 0x545a99, 0x38498b, 0x2c3b6f, 0x14274f, 0x191b2e });
    EXPECT_EQ (sheet.findColour (StyleSheet::textColourId), juce::Colours::white);
}

TEST (Palette, ADarkGreenBaseGivesGreenSurfacesWithTextAtNinetyPercent)
{
    StyleSheet sheet;
    // 0x33 is a brightness of 0.2, on the dark side, where the text is no longer fully opaque.
    sheet.setBaseColour (juce::Colour (0xff003300));

    expectSurfaces (sheet, { 0x102916, 0x0c3c12, 0x14631d, 0x007100, 0x0d2012 });
    EXPECT_EQ (sheet.findColour (StyleSheet::textColourId), juce::Colours::white.withAlpha (0.9f));
}

TEST (Palette, TheBaseColoursAlphaIsIgnored)
{
    const auto seeThrough = derivePalette (juce::Colour (0x803366cc));
    const auto opaque = derivePalette (juce::Colour (0xff3366cc));

    EXPECT_EQ (seeThrough.background, opaque.background);
    EXPECT_EQ (seeThrough.shade3, opaque.shade3);
    EXPECT_EQ (seeThrough.accent, opaque.accent);

    StyleSheet sheet;
    sheet.setBaseColour (juce::Colour (0x803366cc));
    // The base itself reads back opaque as well, not only the colours derived from it.
    EXPECT_EQ (sheet.findColour (StyleSheet::baseColourId), juce::Colour (0xff3366cc));
}

TEST (Palette, HalfBrightnessTakesTheLightBranch)
{
    const auto p = derivePalette (juce::Colour::fromHSV (0.6f, 0.5f, 0.5f, 1.0f));

    // Eight-bit channels can't hold 0.5 exactly: the nearest are 127 / 255 = 0.498 and 128 / 255 =
    // 0.502, both within the tolerance.
    EXPECT_NEAR (p.background.getBrightness(), 0.5f, 0.005f);
    EXPECT_EQ (p.text, juce::Colours::white);
    EXPECT_EQ (p.dimText, juce::Colours::white);
}

TEST (Palette, ABlackBaseGivesGreyShadesAndAGreyAccent)
{
    const auto p = derivePalette (juce::Colours::black);

    // Black has a brightness of 0, yet the background doesn't follow it all the way down.
    EXPECT_NEAR (p.background.getBrightness(), 0.1f, 0.005f);

    for (auto shade : { p.background, p.dark, p.shade1, p.shade2, p.shade3 })
        EXPECT_EQ (shade.getSaturation(), 0.0f) << shade.toDisplayString (true);

    // The accent's saturation is set while the colour is still black (which stays black), before its
    // brightness, and JUCE reads a colour's saturation afresh from its channels: the accent comes out grey.
    EXPECT_EQ (p.accent, juce::Colour (0xffcccccc));
    EXPECT_NEAR (p.accent.getBrightness(), 0.8f, 0.005f);
    EXPECT_EQ (p.dimText, juce::Colours::white.withAlpha (0.7f));
}

TEST (Palette, TheAccentOfAColouredBaseIsItsComplementAtEightyPercent)
{
    const auto p = derivePalette (juce::Colour (0xff3366cc));

    // The base has a hue of 220 degrees and the accent one of 40, half a turn away; the saturation
    // of 0.75 is the same in both.
    EXPECT_EQ (p.accent, juce::Colour (0xffcc9933));
    EXPECT_EQ (p.accentText, juce::Colours::white.interpolatedWith (p.accent, 0.5f));
    EXPECT_EQ (p.strongAccentText, juce::Colours::white.interpolatedWith (p.accent, 0.75f));
}

// Each surface takes a fixed share of the base's saturation, and a base at 1.0 shows that share
// directly. The light blue base above fits too: its saturation is 0.75, and 0.6 of that is the
// 0.45 of its background, 0x545a99. The tolerance covers the rounding of channels to eight bits.
TEST (Palette, AFullySaturatedBaseGradesTheSaturationOfEachSurface)
{
    const auto p = derivePalette (juce::Colour (0xff0000ff).withBrightness (0.3f));

    EXPECT_NEAR (p.shade3.getSaturation(), 1.0f, 0.02f);
    EXPECT_NEAR (p.shade2.getSaturation(), 0.8f, 0.02f);
    EXPECT_NEAR (p.shade1.getSaturation(), 0.8f, 0.02f);
    EXPECT_NEAR (p.background.getSaturation(), 0.6f, 0.02f);
    EXPECT_NEAR (p.dark.getSaturation(), 0.6f, 0.02f);
    EXPECT_NEAR (p.accent.getSaturation(), 1.0f, 0.02f);
}

// The editor stores "sat" and "contrast" with its colours.
TEST (Palette, SaturationIsTheBasesClampedToTheColourPanelsRangeAndContrastIsConstant)
{
    StyleSheet sheet;

    sheet.setBaseColour (juce::Colour::fromHSV (0.3f, 0.9f, 0.4f, 1.0f));
    // 0.9 is cut to the upper limit of 0.66, and black's 0 is raised to the lower limit of 0.1
    // below.
    EXPECT_FLOAT_EQ (sheet.getSaturation(), 0.66f);

    sheet.setBaseColour (juce::Colours::black);
    EXPECT_FLOAT_EQ (sheet.getSaturation(), 0.1f);

    sheet.setBaseColour (juce::Colour::fromHSV (0.3f, 0.4f, 0.4f, 1.0f));
    // Between the limits the base's own saturation comes back, read from rounded channels, hence
    // the looser comparison.
    EXPECT_NEAR (sheet.getSaturation(), 0.4f, 0.01f);
    EXPECT_FLOAT_EQ (sheet.getContrast(), 0.1f);
}
