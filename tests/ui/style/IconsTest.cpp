/*
 * Pins down the icon set by its geometry, its fills and its numbering. Most tests build a style
 * sheet, set a base colour, which rebuilds the icons in place, and then inspect the path or fill
 * of single icons. The helpers turn paths into lists of points so that shapes can be measured or
 * compared with a tolerance. Icons with random parts are handled apart, since their paths differ
 * between rebuilds.
 */
#include "ui/style/StyleSheet.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using Id = theme::IconId;

namespace
{

/** The four cap heights of the faders icon: the y of the short horizontal segments. */
std::vector<float> faderCaps (const juce::Path& faders)
{
    // Caps are collected in path order, so two results can be compared element by element to see
    // whether a rebuild moved them.
    std::vector<float> caps;
    juce::Path::Iterator it (faders);
    std::vector<juce::Point<float>> points;

    while (it.next())
        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
            points.push_back ({ it.x1, it.y1 });

    // Each segment is a closed quadrilateral of 4 points; the caps are the ones less than 2 units tall.
    for (size_t i = 0; i + 3 < points.size(); i += 4)
    {
        // Two opposite corners span the first box, and the union adds the other two, so the height
        // is right whichever way the segment was drawn.
        juce::Rectangle<float> box (points[i], points[i + 2]);
        box = box.getUnion ({ points[i + 1], points[i + 3] });

        if (box.getHeight() < 2.0f)
            caps.push_back (box.getCentreY());
    }

    return caps;
}

// Flattens a path to its coordinates in drawing order, curve control points included. The kinds of
// element are dropped, so this suits comparing shapes that are built by the same steps.
std::vector<juce::Point<float>> pointsOf (const juce::Path& path)
{
    std::vector<juce::Point<float>> points;
    juce::Path::Iterator it (path);

    while (it.next())
    {
        using Element = juce::Path::Iterator::PathElementType;
        const auto type = it.elementType;

        // Closing a subpath brings no coordinates. Every other element has a first point: the
        // target of a move or line, or the first control point of a curve.
        if (type != Element::closePath)
            points.push_back ({ it.x1, it.y1 });

        // For a quadratic curve the second point is its end; for a cubic it is the second control
        // point, and the end follows as the third.
        if (type == Element::quadraticTo || type == Element::cubicTo)
            points.push_back ({ it.x2, it.y2 });

        if (type == Element::cubicTo)
            points.push_back ({ it.x3, it.y3 });
    }

    return points;
}

// The points must agree in order as well as in position, so the same outline started at another
// corner counts as different.
bool haveTheSamePoints (const juce::Path& a, const juce::Path& b)
{
    const auto pa = pointsOf (a), pb = pointsOf (b);
    // The sizes are compared first because std::equal is given no end for the second list and
    // would run past it if that were shorter. The small distance allowed absorbs rounding from
    // transforms.
    return pa.size() == pb.size()
           && std::equal (pa.begin(), pa.end(), pb.begin(),
                          [] (auto p, auto q) { return p.getDistanceFrom (q) < 1e-3f; });
}

// A gradient or image fill fails even if its colour field happens to match.
bool isSolid (const juce::FillType& fill, juce::Colour colour)
{
    return fill.isColour() && fill.colour == colour;
}

// The two bases lead to different text colours: opaque white for the first, white at 0.9 alpha for
// the second. That makes a missed rebuild visible.
const juce::Colour lightBase { 0xff3366cc };
const juce::Colour darkBase { 0xff003300 };

} // namespace

TEST (Icons, EveryOneOfTheNinetyOneHasAShape)
{
    StyleSheet sheet;

    for (int i = 0; i < theme::numIcons; ++i)
        EXPECT_FALSE (sheet.getIcon ((Id) i).getPath().getBounds().isEmpty()) << "icon " << i;
}

TEST (Icons, NamedMembersAreTheNumberedIcons)
{
    StyleSheet sheet;

    // Addresses are compared, so the lookup by number has to return the member itself and not an
    // equal copy.
    EXPECT_EQ (&sheet.getIcon (Id::powerOff), &sheet.powerOffIcon);
    EXPECT_EQ (&sheet.getIcon (Id::blockedRed), &sheet.blockedRedIcon);
    EXPECT_EQ (&sheet.getIcon (Id::gem), &sheet.gemIcon);
    EXPECT_EQ (&sheet.getIcon (Id::peak), &sheet.peakIcon);
}

TEST (Icons, ThePlusFollowsTheTextColourThroughLightAndDarkThemes)
{
    StyleSheet sheet;

    sheet.setBaseColour (lightBase);
    EXPECT_TRUE (isSolid (sheet.plusIcon.getFill(), juce::Colours::white));

    sheet.setBaseColour (darkBase);
    EXPECT_TRUE (isSolid (sheet.plusIcon.getFill(), juce::Colours::white.withAlpha (0.9f)));
    // The pause icon carries the theme colour in its stroke, the plus in its fill, so both ways of
    // colouring are covered.
    EXPECT_TRUE (isSolid (sheet.pauseIcon.getStrokeFill(), juce::Colours::white.withAlpha (0.9f)));
}

TEST (Icons, ShareAndRampTakeBackgroundAndShadeTwo)
{
    StyleSheet sheet;
    sheet.setBaseColour (lightBase);

    EXPECT_TRUE (isSolid (sheet.shareIcon.getFill(), sheet.getPalette().background));
    EXPECT_TRUE (isSolid (sheet.rampIcon.getStrokeFill(), sheet.findColour (StyleSheet::shade2ColourId)));
}

TEST (Icons, RebuildingInPlaceKeepsReferencesValid)
{
    StyleSheet sheet;
    // The reference is taken before the rebuild. Code that holds on to an icon relies on the
    // object staying where it is while its path and fills are replaced.
    auto& faders = sheet.fadersIcon;

    sheet.setBaseColour (darkBase);

    EXPECT_EQ (&sheet.getIcon (Id::faders), &faders);
    EXPECT_EQ (faderCaps (faders.getPath()).size(), 4u);
}

// Each cap must lie on a whole number from 2 to 17. One rebuild may repeat the previous positions
// by chance, so the test asks for a change somewhere in ten rebuilds, not in each.
TEST (Icons, FaderCapsAreRandomBetweenTwoAndSeventeenOnEveryRebuild)
{
    StyleSheet sheet;
    bool changed = false;
    auto previous = faderCaps (sheet.fadersIcon.getPath());

    for (int rebuild = 0; rebuild < 10; ++rebuild)
    {
        sheet.setBaseColour (darkBase);
        const auto caps = faderCaps (sheet.fadersIcon.getPath());
        // An assertion, not an expectation: with another number of caps the checks below would
        // measure something else.
        ASSERT_EQ (caps.size(), 4u);

        for (auto y : caps)
        {
            EXPECT_GE (y, 2.0f);
            EXPECT_LE (y, 17.0f);
            EXPECT_EQ (y, std::floor (y));
        }

        changed = changed || caps != previous;
        // Every rebuild is compared with the one just before it; the first is compared with the
        // icon made by the sheet's constructor.
        previous = caps;
    }

    EXPECT_TRUE (changed);
}

TEST (Icons, RethemingWithTheSameColourChangesNoIconButTheTwoRandomOnes)
{
    StyleSheet sheet;
    sheet.setBaseColour (darkBase);
    std::vector<juce::Path> first;

    // The paths are copied, since the icons themselves are overwritten by the next setBaseColour.
    for (int i = 0; i < theme::numIcons; ++i)
        first.push_back (sheet.getIcon ((Id) i).getPath());

    sheet.setBaseColour (darkBase);

    for (int i = 0; i < theme::numIcons; ++i)
    {
        // The faders are left out instead of being required to differ, because four random whole
        // numbers can come out the same twice.
        if (i != (int) Id::faders && i != (int) Id::noise)
        {
            EXPECT_EQ (sheet.getIcon ((Id) i).getPath(), first[(size_t) i]) << "icon " << i;
        }
    }

    EXPECT_NE (sheet.noiseIcon.getPath(), first[(size_t) Id::noise]);
}

TEST (Icons, TheFilterTypeCurvesComeInTheOrderOfTheFilterTypes)
{
    StyleSheet sheet;
    const auto& highPass = sheet.getIcon (Id::highPass).getPath();
    auto mirroredHighPass = highPass;
    // Maps x to 40 - x and y to y - 5. The high-pass spans 0 to 40, so its mirror image covers the
    // same width and sits 5 units higher: (0, 10) becomes (40, 5).
    mirroredHighPass.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f).translated (40.0f, -5.0f));

    // High-pass: stop band low on the left, pass band high on the right. Low-pass: its mirror image.
    EXPECT_EQ (highPass.getBounds(), juce::Rectangle<float> (0.0f, 0.0f, 40.0f, 10.0f));
    // Compared with a tolerance, unlike the exact path comparisons elsewhere, because the
    // transform can leave rounding errors in the coordinates.
    EXPECT_TRUE (haveTheSamePoints (sheet.getIcon (Id::lowPass).getPath(), mirroredHighPass));

    // The peak is the band-pass and the notch together, 20 units tall.
    EXPECT_EQ (sheet.getIcon (Id::bandPass).getPath().getBounds().getHeight(), 10.0f);
    EXPECT_EQ (sheet.getIcon (Id::peak).getPath().getBounds().getHeight(), 20.0f);

    for (auto id : { Id::lowPass, Id::highPass, Id::bandPass, Id::notch, Id::lowShelf, Id::highShelf, Id::peak })
    {
        // Both fills must be gradients, so a curve that fell back to a plain theme colour in
        // either one would be caught.
        EXPECT_TRUE (sheet.getIcon (id).getFill().isGradient());
        EXPECT_TRUE (sheet.getIcon (id).getStrokeFill().isGradient());
    }
}

TEST (Icons, ThePriceIsTheDollarOfTheEmbeddedFace)
{
    StyleSheet sheet;
    juce::GlyphArrangement glyphs;
    // Height 25 and origin (0, 0) have to match the icon's own construction, because the paths are
    // compared exactly below.
    glyphs.addLineOfText (juce::Font (juce::FontOptions (sheet.getTypefaces().regular).withHeight (25.0f)), "$", 0, 0);
    juce::Path dollar;
    glyphs.createPath (dollar);

    // Keeps the comparison from passing merely because both paths are empty, as they would be if
    // the glyph were not found.
    EXPECT_FALSE (dollar.isEmpty());
    EXPECT_EQ (sheet.priceIcon.getPath(), dollar);
    EXPECT_TRUE (isSolid (sheet.priceIcon.getFill(), juce::Colours::green));
}

// Fixes the numeric values behind the names. Inserting or reordering an icon shifts the numbers
// after it and fails here, as does swapping entries of the modulator table, whose index is the
// modulator type.
TEST (Icons, TheModulatorTypesAndCoreRolesHaveTheirNumbers)
{
    EXPECT_EQ ((int) theme::modulatorTypeIcons[0], 57);
    EXPECT_EQ ((int) theme::modulatorTypeIcons[1], 76);
    EXPECT_EQ ((int) theme::modulatorTypeIcons[2], 82);
    EXPECT_EQ ((int) theme::modulatorTypeIcons[3], 73);
    EXPECT_EQ ((int) theme::modulatorTypeIcons[4], 81);
    EXPECT_EQ ((int) theme::modulatorTypeIcons[5], 1);
    EXPECT_EQ ((int) theme::audioNodeMuteIcon, 32);
    EXPECT_EQ ((int) theme::effectSlotEnabledIcon, 0);
    EXPECT_EQ ((int) theme::effectSlotLiveIcon, 2);
    EXPECT_EQ ((int) theme::modulatorSyncIcon, 62);
    EXPECT_EQ ((int) theme::audioNodeMuteColour, 10028);
    EXPECT_EQ ((int) theme::audioNodeSoloColour, 10029);
    EXPECT_EQ ((int) theme::modulatorSeedColour, 10020);
}
