/*
 * Checks how a ColorShiftingComponent derives its colours from its parent's base colour and from
 * its place on the display. The fixture gives a parent the seed colour and puts a child at a
 * chosen distance from the centre; updateShiftedColours() then computes the hue shift and writes
 * the colours, and the child counts those writes. Positions depend on the primary display, so each
 * test makes sure there is one before it builds anything.
 */
#include "ui/style/ColorShiftingComponent.h"
#include "core/shared/Theme.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace
{

const juce::Colour seed { 0xff3366cc };

/** Counts the colour writes that reach it. */
struct ShiftingChild final : ColorShiftingComponent
{
    void colourChanged() override { ++colourWrites; }
    int colourWrites = 0;
};

/** A parent as large as the display that shows it, holding the seed as its base colour, with one child whose
    centre lies `offsetX` to the right of the display's centre. */
struct Fixture
{
    // Needs a primary display, since the pointer is used unchecked. Half the child's 100 px is
    // taken off its position, so that its centre, not its corner, lies at the offset.
    explicit Fixture (int offsetX)
    {
        area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
        parent.setBounds (area);
        parent.setColour (theme::baseColourId, seed);
        parent.addAndMakeVisible (child);
        child.setBounds (area.getWidth() / 2 + offsetX - 50, area.getHeight() / 2 - 50, 100, 100);
    }

    juce::Rectangle<int> area;
    juce::Component parent;
    ShiftingChild child;
};

// Hue is a circle from 0 to 1, so a shift past the end wraps: from 0.98 to 0.02 the plain
// difference is -0.96, and adding 1 gives 0.04.
float hueDifference (juce::Colour shifted, juce::Colour original)
{
    auto difference = shifted.getHue() - original.getHue();
    return difference < 0.0f ? difference + 1.0f : difference;
}

bool hasDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

} // namespace

TEST (ColorShiftingComponent, HueGrowsWithTheDistanceFromTheDisplaysCentre)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    for (auto [offset, extraHue] : { std::pair { 0, 0.0f }, std::pair { 480, 0.0375f } })
    {
        Fixture f (offset);
        // The extra hue is stated for a width of 1920, where 480 px is a quarter of the display,
        // and scales with the real width: 0.02 + 0.0375 = 0.0575 there, and 0.02 + 0.01875 on one
        // 3840 wide.
        const auto expectedShift = 0.02f + extraHue * 1920.0f / (float) f.area.getWidth();
        f.child.updateShiftedColours();

        EXPECT_NEAR (f.child.getHueShift(), expectedShift, 1.0e-4f) << offset;
        const auto base = f.child.findColour (theme::baseColourId);
        EXPECT_NEAR (hueDifference (base, seed), expectedShift, 0.005f) << offset;
        EXPECT_NEAR (base.getBrightness() / seed.getBrightness(), 0.95f, 0.01f) << offset;
    }
}

TEST (ColorShiftingComponent, OnAFullHdDisplayAChild480PxOutShiftsTheBaseBy0_0575)
{
    if (! hasDisplay() || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea.getWidth() != 1920)
        GTEST_SKIP() << "needs a display 1920 wide";

    Fixture f (480);
    f.child.updateShiftedColours();
    EXPECT_NEAR (hueDifference (f.child.findColour (theme::baseColourId), seed), 0.0575f, 0.005f);
}

TEST (ColorShiftingComponent, WritesOnlyWhenTheParentsShiftedBaseDiffers)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    Fixture f (200);
    f.child.updateShiftedColours();
    const auto firstWrites = f.child.colourWrites;
    EXPECT_GT (firstWrites, 30); // own ids and widget ids
    EXPECT_EQ (f.child.findColour (juce::Label::outlineColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (f.child.findColour (juce::Label::textColourId), f.child.findColour (theme::textColourId));

    f.child.updateShiftedColours();
    // The parent's colour and the child's place are unchanged, so the second update must write
    // nothing; otherwise each update would set off needless repaints.
    EXPECT_EQ (f.child.colourWrites, firstWrites);

    f.parent.setColour (theme::baseColourId, juce::Colour (0xff003300));
    f.child.updateShiftedColours();
    EXPECT_GT (f.child.colourWrites, firstWrites);
}

TEST (ColorShiftingComponent, WithoutAParentOnlyTheShiftIsComputed)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    ShiftingChild orphan;
    // Covering the whole display puts the centre at distance zero, so the shift is exactly the 0.1
    // set below.
    orphan.setBounds (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea);
    orphan.setColourShift (0.1f, 1.0f);
    orphan.updateShiftedColours();

    EXPECT_NEAR (orphan.getHueShift(), 0.1f, 1.0e-4f);
    EXPECT_EQ (orphan.colourWrites, 0);
    EXPECT_FALSE (orphan.isColourSpecified (theme::baseColourId));
}

TEST (ColorShiftingComponent, AHalfTurnShiftGivesTheComplementMoreSaturated)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    Fixture f (0);
    // This colour has a saturation of 64 / 128 = 0.5, which leaves room for the factor 1.4 to
    // reach 0.7. The seed's 0.75 would go past 1 and be cut off, hiding the factor.
    f.parent.setColour (theme::baseColourId, juce::Colour (0xff806040));
    f.child.setColourShift (0.5f, 1.4f);
    f.child.updateShiftedColours();

    const auto original = f.parent.findColour (theme::baseColourId);
    const auto shifted = f.child.findColour (theme::baseColourId);
    EXPECT_NEAR (hueDifference (shifted, original), 0.5f, 0.01f);
    EXPECT_GT (shifted.getSaturation(), original.getSaturation() * 1.3f);
}
