/*
 * Builds the icon set as plain path, fill and stroke values; no drawable is involved until
 * `applyTo` copies one drawing into a `juce::DrawablePath`. `drawIcons` is the way in: it has
 * small functions build the shapes, gives them their colours and stores each result in the array
 * slot of its id. Related icons share a path and differ in colour, rotation or mirroring.
 * Coordinates are path units with y growing downward, so a smaller y is higher on screen. Two
 * icons draw from the same random generator, so the order of those two calls matters for a seeded
 * one.
 */
#include "IconSet.h"

namespace tarnwick
{

// The thickness goes through the drawable's own setter, which keeps its joint and end-cap styles;
// an `IconDrawing` carries no such styles. The drawing is only read, so one can be applied to
// several drawables.
void IconDrawing::applyTo (juce::DrawablePath& drawable) const
{
    drawable.setPath (path);
    drawable.setStrokeFill (strokeFill);
    drawable.setFill (mainFill);
    drawable.setStrokeThickness (strokeThickness);
}

namespace
{

using juce::Colour;
using juce::Path;
using juce::Point;
namespace Colours = juce::Colours;
using Id = theme::IconId;

constexpr float pi = juce::MathConstants<float>::pi;

/** The icons without a drawing of their own are drawn as one family: a 20 x 20 box, outlines 1.5 units
    wide with no fill, each in its own colour. */
constexpr float box = 20.0f;
constexpr float line = 1.5f;

// Icons without a fill must pass this, because the default `mainFill` of an `IconDrawing` is
// opaque black and would show as a solid shape.
const juce::FillType noFill { Colours::transparentBlack };

// The order is stroke, then fill; swapping the two would still compile, as both are a
// `juce::FillType`. Colours and gradients convert to that type, so callers pass either.
IconDrawing make (Path path, juce::FillType stroke, juce::FillType fill, float thickness)
{
    IconDrawing icon;
    icon.path = std::move (path);
    icon.strokeFill = std::move (stroke);
    icon.mainFill = std::move (fill);
    icon.strokeThickness = thickness;
    return icon;
}

/** An outline icon of the family: stroked, not filled. JUCE does not close open sub-paths when it fills, so
    an icon with a fill draws its lines as thin closed segments (`addLineSegment`). */
IconDrawing outline (Path path, Colour colour, float thickness = line)
{
    return make (std::move (path), colour, noFill, thickness);
}

// Needs at least one point, because the first is dereferenced before the loop looks at the end. A
// single point gives an empty sub-path; `closed` joins the last point back to the first.
void addPolyline (Path& p, std::initializer_list<Point<float>> points, bool closed = false)
{
    auto point = points.begin();
    p.startNewSubPath (*point);

    while (++point != points.end())
        p.lineTo (*point);

    if (closed)
        p.closeSubPath();
}

void addLine (Path& p, float x1, float y1, float x2, float y2)
{
    addPolyline (p, { { x1, y1 }, { x2, y2 } });
}

/** Empty sub-paths at two corners, so that the path's bounds are the whole box. */
void widenTo (Path& p, juce::Rectangle<float> area)
{
    // An icon fitted to its bounds then keeps its margin: the cross with inset 6 covers 6 to 14,
    // and without these points it would be scaled up to the size of the cross with inset 0.
    p.startNewSubPath (area.getTopLeft());
    p.startNewSubPath (area.getBottomRight());
}

Path rotated (Path p, float turns, Point<float> centre = { box / 2, box / 2 })
{
    // `turns` is a fraction of a full turn, clockwise on screen because y grows downward. With
    // 0.25, an arrow tip at (10, 1.5) moves to (18.5, 10) and points right.
    p.applyTransform (juce::AffineTransform::rotation (turns * 2.0f * pi, centre.x, centre.y));
    return p;
}

Path mirroredHorizontally (Path p, float width = box)
{
    // Maps x to `width` - x: the scale alone would put the shape at negative x, and the
    // translation brings it back into the box.
    p.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f).translated (width, 0.0f));
    return p;
}

/** A point on a circle at an angle in JUCE's convention: clockwise from twelve o'clock. */
Point<float> onCircle (Point<float> centre, float radius, float angle)
{
    return centre.getPointOnCircumference (radius, angle);
}

/** An open arrowhead at the end of a clockwise arc, pointing along it. */
void addArcArrowhead (Path& p, Point<float> centre, float radius, float angle)
{
    // `along` is the clockwise tangent at `angle` and `outward` the direction away from the
    // centre. For centre (10, 10), radius 8 and angle 0, the tip is (10, 2), `back` is (6.5, 2)
    // and the wings end at (6.5, -1) and (6.5, 5).
    const auto tip = onCircle (centre, radius, angle);
    const Point<float> along { std::cos (angle), std::sin (angle) };
    const Point<float> outward { std::sin (angle), -std::cos (angle) };
    const auto back = tip - along * 3.5f;
    addPolyline (p, { back + outward * 3.0f, tip, back - outward * 3.0f });
}

//==============================================================================
// The icons with a drawing of their own.

IconDrawing powerIcon (Colour colour)
{
    Path p;
    p.startNewSubPath (5.0f, -0.5f);
    p.addLineSegment ({ 5.0f, -0.5f, 5.0f, 4.0f }, 1.0f);
    // The ring starts at its own first point, about (1.46, 1.46), so no line joins it to the bar.
    // It runs anticlockwise from -45 to -315 degrees, which leaves a quarter open at the top for
    // the bar.
    p.startNewSubPath (5.0f + 5.0f * std::sin (-pi / 4), 5.0f - 5.0f * std::cos (-pi / 4));
    p.addArc (0.0f, 0.0f, 10.0f, 10.0f, -pi / 4, -7.0f * pi / 4);
    return make (p, colour, noFill, 1.0f);
}

Path playTriangle()
{
    Path p;
    p.addTriangle (0.0f, 0.0f, 0.0f, 40.0f, 35.0f, 20.0f);
    return p;
}

IconDrawing pauseIcon (Colour text)
{
    // The stroke of 5 around a segment 2 wide covers its inside as well, so each bar appears 7
    // units wide although the icon has no fill.
    Path p;
    p.addLineSegment ({ 5.0f, 0.0f, 5.0f, 20.0f }, 2.0f);
    p.addLineSegment ({ 15.0f, 0.0f, 15.0f, 20.0f }, 2.0f);
    return make (p, text, noFill, 5.0f);
}

IconDrawing stopIcon (Colour stroke, Colour fill)
{
    Path p;
    p.addRectangle (0.0f, 0.0f, 16.0f, 16.0f);
    return make (p, stroke, fill, 3.0f);
}

IconDrawing plusIcon (Colour text)
{
    Path p;
    // The empty sub-paths at (0, 0) and (20, 20) stretch the bounds to 20 units, while the plus
    // itself spans 5 to 15. With thickness 0, the shape shows through its fill.
    p.startNewSubPath (0.0f, 0.0f);
    p.addLineSegment ({ 10.0f, 5.0f, 10.0f, 15.0f }, 1.0f);
    p.addLineSegment ({ 5.0f, 10.0f, 15.0f, 10.0f }, 1.0f);
    p.startNewSubPath (20.0f, 20.0f);
    return make (p, text, text, 0.0f);
}

IconDrawing lockIcon()
{
    Path p;
    p.addRectangle (0.0f, 12.0f, 20.0f, 20.0f);
    p.addArc (2.0f, 0.0f, 16.0f, 16.0f, -pi / 2, pi / 2, true);
    return make (p, Colours::gold, Colours::gold.withAlpha (0.5f), 2.0f);
}

Path magnifier()
{
    Path p;
    p.addEllipse (0.0f, 0.0f, 10.0f, 10.0f);
    addLine (p, 8.0f, 8.0f, 15.0f, 15.0f);
    return p;
}

IconDrawing adsrIcon()
{
    Path p;
    addPolyline (p, { { 0, 10 }, { 2.5f, 0 }, { 6, 5 }, { 10, 5 }, { 15, 10 } });
    return make (p, Colours::orange, noFill, 1.0f);
}

IconDrawing lfoIcon()
{
    Path p;
    p.startNewSubPath (0.0f, 0.0f);

    for (int i = 0; i <= 20; ++i)
        p.lineTo ((float) i, 10.0f * std::sin (2.0f * pi * (float) i / 20.0f));

    p.startNewSubPath (0.0f, 12.0f);
    p.startNewSubPath (0.0f, -12.0f);
    return make (p, Colours::white, noFill, 1.5f);
}

IconDrawing stepSequencerIcon()
{
    Path p;
    // Each bar stands on y = 10, since top plus height is 10 in all four (5 + 5, 2 + 8, 3 + 7, 6 +
    // 4). Keep that sum when changing a height, or the bar leaves the common base.
    p.addRectangle (0.0f, 5.0f, 2.0f, 5.0f);
    p.addRectangle (2.0f, 2.0f, 2.0f, 8.0f);
    p.addRectangle (4.0f, 3.0f, 2.0f, 7.0f);
    p.addRectangle (6.0f, 6.0f, 2.0f, 4.0f);
    return make (p, Colours::lightgreen, Colours::green, 1.0f);
}

IconDrawing envelopeFollowerIcon()
{
    Path p;
    addPolyline (p, { { 0, 10 }, { 2, 6 }, { 4, 8 }, { 6, 4 }, { 8, 2 }, { 10, 5 }, { 12, 3 }, { 14, 8 }, { 16, 10 } });
    return make (p, Colours::lightgrey.withAlpha (0.8f), noFill, 1.0f);
}

IconDrawing settingsIcon()
{
    Path p;
    p.startNewSubPath (10.0f, 0.0f);

    for (int i = 0; i < 10; ++i)
    {
        // Even steps draw a tooth at radius 10 and odd steps a gap at radius 7, each 36 degrees
        // wide, which gives five teeth. The arcs do not start new sub-paths, so JUCE joins them
        // with lines that form the sides of the teeth.
        const auto radius = i % 2 == 0 ? 10.0f : 7.0f;
        p.addCentredArc (10.0f, 10.0f, radius, radius, 0.0f, 0.2f * pi * (float) i, 0.2f * pi * (float) (i + 1));
    }

    // The last arc ends at (10, 3). Closing draws the final side up to (10, 0) and has to come
    // before the hub's ellipse begins another sub-path.
    p.closeSubPath();
    p.addEllipse (7.5f, 7.5f, 5.0f, 5.0f);
    return make (p, Colours::grey, Colours::grey.withAlpha (0.6f), 1.2f);
}

IconDrawing coloursIcon()
{
    Path p;
    p.addRectangle (0.0f, 0.0f, 10.0f, 10.0f);
    const juce::ColourGradient gradient (Colours::red, 0.0f, 0.0f, Colours::blue, 10.0f, 10.0f, false);
    return make (p, gradient, gradient, 2.0f);
}

/** The "$" of the embedded regular face at 25 points, its baseline at y = 0. No thickness is set. */
IconDrawing priceIcon (const juce::Typeface::Ptr& face)
{
    // A null face falls back to JUCE's default font, so the icon still gets a glyph.
    const auto options = face != nullptr ? juce::FontOptions (face) : juce::FontOptions();
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (juce::Font (options.withHeight (25.0f)), "$", 0.0f, 0.0f);
    Path p;
    glyphs.createPath (p);
    return make (p, Colours::green, Colours::green, 0.0f);
}

/** Four faders whose caps sit at random heights from 2 to 17. */
IconDrawing fadersIcon (juce::Random& random)
{
    Path p;

    for (float x = 5.0f; x <= 20.0f; x += 5.0f)
    {
        // The cast drops the fraction: a random value of 0.5 gives 10, 0 gives 2, and values close
        // to 1 give 17.
        const auto y = (float) (int) (16.0f * random.nextFloat() + 2.0f);
        p.addLineSegment ({ x, 0.0f, x, 20.0f }, 1.0f);
        p.addLineSegment ({ x - 1.5f, y, x + 1.5f, y }, 1.0f);
    }

    return make (p, Colours::silver, noFill, 1.2f);
}

/** A random waveform. Only its path is set, so it shows in JUCE's default black fill. */
IconDrawing noiseIcon (juce::Random& random)
{
    Path p;
    p.startNewSubPath (0.0f, 0.0f);

    for (int x = 0; x < 40; ++x)
        p.lineTo ((float) x, 200.0f * random.nextFloat() - 100.0f);

    p.lineTo (41.0f, 0.0f);
    // Proportions are not kept, so the wave fills the 200 by 100 area whatever its highest and
    // lowest random values were.
    p.scaleToFit (0.0f, 0.0f, 200.0f, 100.0f, false);

    IconDrawing icon;
    icon.path = p;
    return icon;
}

//==============================================================================
// The filter-type curves, 40 units wide.

Path highPassCurve()
{
    Path p;
    p.startNewSubPath (0.0f, 10.0f);
    p.lineTo (10.0f, 10.0f);
    p.cubicTo (15.0f, 10.0f, 20.0f, 0.0f, 25.0f, 0.0f);
    p.lineTo (40.0f, 0.0f);
    // This edge gives the fill its lower right corner. At x = 40 it lies beyond the end of
    // `curveGradient` at 39, so the stroke along it is fully transparent.
    p.lineTo (40.0f, 10.0f);
    return p;
}

Path bandPassCurve()
{
    Path p;
    p.startNewSubPath (0.0f, 10.0f);
    p.lineTo (5.0f, 10.0f);
    // The curve is symmetric about x = 20 and begins and ends at y = 10. `addFilterCurves` relies
    // on that base level when it flips the path into the notch and joins both into the peak.
    p.cubicTo (10.0f, 10.0f, 15.0f, 0.0f, 20.0f, 0.0f);
    p.cubicTo (25.0f, 0.0f, 30.0f, 10.0f, 35.0f, 10.0f);
    p.lineTo (40.0f, 10.0f);
    return p;
}

Path highShelfCurve()
{
    Path p;
    p.startNewSubPath (0.0f, 0.0f);
    p.lineTo (18.0f, 0.0f);
    p.cubicTo (20.0f, 0.0f, 20.0f, 10.0f, 22.0f, 10.0f);
    p.lineTo (40.0f, 10.0f);
    p.lineTo (40.0f, 0.0f);

    auto mirrored = p;
    // Flipping about y = 0 turns y into -y, so the two halves form a band that has no height on
    // the left and is 20 units high on the right.
    mirrored.applyTransform (juce::AffineTransform::verticalFlip (0.0f));
    p.addPath (mirrored);
    return p;
}

Path transformed (Path p, const juce::AffineTransform& transform)
{
    p.applyTransform (transform);
    return p;
}

/** Horizontal from x = 1 to 39, transparent at both ends and `colour` from 0.05 to 0.95. */
juce::ColourGradient curveGradient (Colour colour)
{
    juce::ColourGradient gradient (colour.withAlpha (0.0f), 1.0f, 0.0f, colour.withAlpha (0.0f), 39.0f, 0.0f, false);
    // Stops are fractions of the 38-unit length: 0.05 lies at x = 2.9 and 0.95 at x = 37.1. The
    // gradient is symmetric about x = 20, so it suits the mirrored curves too.
    gradient.addColour (0.05, colour);
    gradient.addColour (0.95, colour);
    return gradient;
}

void addFilterCurves (IconDrawings& icons, Colour text)
{
    // Maps (x, y) to (40 - x, -y).
    const auto halfTurn = juce::AffineTransform::rotation (pi, 20.0f, 0.0f);
    const auto highPass = highPassCurve();
    const auto bandPass = bandPassCurve();
    // Maps y to 20 - y, so the base stays at 10 while the top at 0 becomes a dip at 20.
    const auto notch = transformed (bandPass, juce::AffineTransform::verticalFlip (20.0f));
    const auto highShelf = highShelfCurve();
    auto peak = bandPass;
    peak.addPath (notch);

    const auto stroke = curveGradient (text);
    const auto fill = curveGradient (text.withAlpha (0.33f));
    const auto curve = [&] (Id id, Path p) { icons[(size_t) id] = make (std::move (p), stroke, fill, 1.0f); };

    // The flip gives (x, 5 - y) and the half turn then (40 - x, y - 5). The result is the
    // high-pass curve mirrored left to right and moved up by 5: its corner (25, 0) lands on (15,
    // -5).
    curve (Id::lowPass, transformed (highPass, juce::AffineTransform::verticalFlip (5.0f).followedBy (halfTurn)));
    curve (Id::highPass, highPass);
    curve (Id::bandPass, bandPass);
    curve (Id::notch, notch);
    // The shelf is symmetric about y = 0, so the half turn acts as a plain left-right mirror.
    curve (Id::lowShelf, transformed (highShelf, halfTurn));
    curve (Id::highShelf, highShelf);
    curve (Id::peak, peak);
}

//==============================================================================
// The icons drawn from their descriptions, in the family's 20 x 20 box.

IconDrawing liveBoltIcon()
{
    Path p;
    addPolyline (p, { { 12, 0 }, { 3, 12 }, { 9, 12 }, { 7, 20 }, { 17, 7.5f }, { 11, 7.5f }, { 14, 0 } }, true);
    return make (p, Colours::lightblue, Colours::lightblue.withAlpha (0.3f), 1.2f);
}

/** A small ring with a thick rim, as a record button. */
IconDrawing recordRingIcon (float fillAlpha)
{
    Path p;
    p.addEllipse (3.0f, 3.0f, 14.0f, 14.0f);
    return make (p, Colours::darkred, Colours::red.withAlpha (fillAlpha), 3.0f);
}

/** A large ring with a thin rim. */
IconDrawing automateRingIcon (float fillAlpha)
{
    Path p;
    p.addEllipse (1.0f, 1.0f, 18.0f, 18.0f);
    return make (p, Colours::lightblue, Colours::blue.withAlpha (fillAlpha), line);
}

IconDrawing layersIcon()
{
    Path p;
    addPolyline (p, { { 10, 0 }, { 20, 5 }, { 10, 10 }, { 0, 5 } }, true);
    addPolyline (p, { { 0, 10 }, { 10, 15 }, { 20, 10 } });
    addPolyline (p, { { 0, 15 }, { 10, 20 }, { 20, 15 } });
    return outline (p, Colours::darkred);
}

IconDrawing targetIcon()
{
    Path p;
    p.addEllipse (1.0f, 1.0f, 18.0f, 18.0f);
    p.addEllipse (6.0f, 6.0f, 8.0f, 8.0f);
    return outline (p, Colours::goldenrod);
}

Path crossPath (float inset)
{
    Path p;
    addLine (p, inset, inset, box - inset, box - inset);
    addLine (p, box - inset, inset, inset, box - inset);
    widenTo (p, { box, box });
    return p;
}

/** A play triangle against a bar, pointing right; the previous icon is its mirror image. */
Path skipPath()
{
    Path p;
    addPolyline (p, { { 2, 2 }, { 14, 10 }, { 2, 18 } }, true);
    p.addRectangle (15.5f, 2.0f, 2.5f, 16.0f);
    return p;
}

/** The tray with an arrow, as filled shapes: the upload and download icons fill it, the two turned copies too. */
Path trayArrowPath (bool up)
{
    Path p;
    // Tray and arrow together reach from 0 to 20 in both directions, whichever way the arrow
    // points, so the turned copies keep the same bounds without `widenTo`.
    p.addLineSegment ({ 1.0f, 12.0f, 1.0f, 19.0f }, 2.0f);
    p.addLineSegment ({ 0.0f, 19.0f, 20.0f, 19.0f }, 2.0f);
    p.addLineSegment ({ 19.0f, 12.0f, 19.0f, 19.0f }, 2.0f);

    if (up)
        p.addArrow ({ 10.0f, 15.0f, 10.0f, 0.0f }, 2.0f, 8.0f, 6.0f);
    else
        p.addArrow ({ 10.0f, 0.0f, 10.0f, 15.0f }, 2.0f, 8.0f, 6.0f);

    return p;
}

// Shows the fill alone, as the stroke is transparent and has no thickness. The path must therefore
// consist of closed shapes; a bare line would not be seen.
IconDrawing filled (Path p, Colour colour)
{
    return make (std::move (p), Colours::transparentBlack, colour, 0.0f);
}

Path folderPath()
{
    Path p;
    addPolyline (p, { { 0, 2 }, { 7, 2 }, { 9, 5 }, { 20, 5 }, { 20, 18 }, { 0, 18 } }, true);
    return p;
}

IconDrawing shareIcon (Colour text, Colour background)
{
    const Point<float> nodes[] = { { 15.5f, 4.0f }, { 4.5f, 10.0f }, { 15.5f, 16.0f } };
    constexpr float radius = 3.0f;
    Path p;

    for (const auto& end : { nodes[0], nodes[2] })
    {
        const juce::Line<float> link { nodes[1], end };
        // Each link starts and stops one radius from the node centres, so it meets the rims
        // without crossing the discs: of a length of about 12.5, the part from 3 to 9.5 is drawn.
        // It is a closed sliver because this icon has a fill.
        p.addLineSegment ({ link.getPointAlongLine (radius), link.getPointAlongLine (link.getLength() - radius) },
                          0.1f);
    }

    for (const auto& node : nodes)
        p.addEllipse (node.x - radius, node.y - radius, 2 * radius, 2 * radius);

    return make (p, text, background, line);
}

IconDrawing cycleIcon (Colour colour)
{
    const Point<float> centre { 10.0f, 10.0f };
    constexpr float radius = 8.0f;
    Path p;

    // Two arcs of 144 degrees, from 18 to 162 and from 198 to 342, leave gaps of 36 degrees that
    // separate each arrowhead from the tail of the other arc.
    for (const auto start : { 0.1f * pi, 1.1f * pi })
    {
        const auto end = start + 0.8f * pi;
        p.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, start, end, true);
        addArcArrowhead (p, centre, radius, end);
    }

    return outline (p, colour);
}

IconDrawing ringsIcon (Colour colour)
{
    Path p;

    for (const auto radius : { 10.0f, 7.5f, 5.0f, 2.5f })
        p.addEllipse (10.0f - radius, 10.0f - radius, 2 * radius, 2 * radius);

    return outline (p, colour, 1.0f);
}

IconDrawing blockedIcon (Colour colour)
{
    Path p;
    p.addEllipse (1.0f, 1.0f, 18.0f, 18.0f);
    // The ends lie on the rim at -45 and 135 degrees, about (3.6, 3.6) and (16.4, 16.4), so the
    // bar runs from upper left to lower right.
    const auto a = onCircle ({ 10, 10 }, 9.0f, -pi / 4);
    const auto b = onCircle ({ 10, 10 }, 9.0f, 3 * pi / 4);
    addLine (p, a.x, a.y, b.x, b.y);
    return outline (p, colour, 2.0f);
}

IconDrawing rampIcon (Colour colour)
{
    Path p;
    addPolyline (p, { { 0, 20 }, { 20, 20 }, { 20, 0 } }, true);
    return outline (p, colour);
}

IconDrawing invertIcon()
{
    Path p;
    addLine (p, 6.0f, 19.0f, 6.0f, 1.0f);
    addPolyline (p, { { 1.5f, 5.5f }, { 6, 1 }, { 10.5f, 5.5f } });
    addLine (p, 14.0f, 1.0f, 14.0f, 19.0f);
    addPolyline (p, { { 9.5f, 14.5f }, { 14, 19 }, { 18.5f, 14.5f } });
    const juce::ColourGradient gradient (Colours::lightgrey, 0.0f, 0.0f, Colours::dimgrey, 0.0f, 20.0f, false);
    return make (p, gradient, noFill, line);
}

Path doubleChevronRight()
{
    Path p;
    addPolyline (p, { { 3, 3 }, { 10, 10 }, { 3, 17 } });
    addPolyline (p, { { 10, 3 }, { 17, 10 }, { 10, 17 } });
    widenTo (p, { box, box });
    return p;
}

IconDrawing viewPluginIcon (Colour text)
{
    Path p;
    p.addRectangle (1.0f, 1.0f, 18.0f, 18.0f);
    p.addRectangle (6.0f, 6.0f, 8.0f, 8.0f);
    return outline (p, text);
}

IconDrawing listIcon (Colour colour)
{
    Path p;

    for (const auto y : { 4.0f, 10.0f, 16.0f })
    {
        p.addEllipse (0.5f, y - 1.5f, 3.0f, 3.0f);
        addLine (p, 7.0f, y, 20.0f, y);
    }

    return make (p, colour, colour, line);
}

IconDrawing menuIcon()
{
    Path p;

    for (const auto y : { 4.0f, 10.0f, 16.0f })
        addLine (p, 1.0f, y, 19.0f, y);

    return outline (p, Colours::lightblue, 2.0f);
}

IconDrawing copyIcon (Colour colour)
{
    Path p;
    p.addRectangle (1.0f, 7.0f, 12.0f, 12.0f);
    addPolyline (p, { { 7, 7 }, { 7, 1 }, { 19, 1 }, { 19, 13 }, { 13, 13 } });
    return outline (p, colour);
}

Path arrowUpPath()
{
    Path p;
    addLine (p, 10.0f, 19.0f, 10.0f, 1.5f);
    addPolyline (p, { { 3, 8.5f }, { 10, 1.5f }, { 17, 8.5f } });
    // A quarter turn moves the two corner points to (20, 0) and (0, 20), so the rotated arrows
    // still have the whole box as their bounds.
    widenTo (p, { box, box });
    return p;
}

IconDrawing homeIcon (Colour colour)
{
    Path p;
    addPolyline (p, { { 0, 10 }, { 10, 1 }, { 20, 10 } });
    addPolyline (p, { { 3.5f, 7.5f }, { 3.5f, 19 }, { 16.5f, 19 }, { 16.5f, 7.5f } });
    addPolyline (p, { { 8, 19 }, { 8, 13 }, { 12, 13 }, { 12, 19 } });
    return outline (p, colour);
}

IconDrawing starIcon()
{
    Path p;
    p.addStar ({ 10.0f, 10.0f }, 7, 4.5f, 10.0f);
    return outline (p, Colours::lightblue, 1.2f);
}

IconDrawing midiIcon()
{
    Path p;
    p.addRoundedRectangle (0.0f, 0.0f, 20.0f, 20.0f, 1.5f);
    // Lines at 20/3 and 40/3 split the width into three equal keys. They start at y = 12, where
    // the narrow keys centred on them end, so they do not run through those.
    addLine (p, 20.0f / 3, 12.0f, 20.0f / 3, 20.0f);
    addLine (p, 40.0f / 3, 12.0f, 40.0f / 3, 20.0f);
    p.addRectangle (20.0f / 3 - 2.0f, 0.0f, 4.0f, 12.0f);
    p.addRectangle (40.0f / 3 - 2.0f, 0.0f, 4.0f, 12.0f);
    return outline (p, Colours::lightgreen, 1.2f);
}

IconDrawing speakerIcon()
{
    Path p;
    addPolyline (p, { { 0, 7 }, { 5, 7 }, { 11, 2 }, { 11, 18 }, { 5, 13 }, { 0, 13 } }, true);
    p.addCentredArc (11.0f, 10.0f, 4.0f, 4.0f, 0.0f, pi / 4, 3 * pi / 4, true);
    p.addCentredArc (11.0f, 10.0f, 8.0f, 8.0f, 0.0f, pi / 4, 3 * pi / 4, true);
    return outline (p, Colours::salmon);
}

IconDrawing gridIcon()
{
    Path p;
    p.addRoundedRectangle (1.0f, 1.0f, 18.0f, 18.0f, 3.0f);

    for (const auto at : { 7.0f, 13.0f })
    {
        addLine (p, at, 1.0f, at, 19.0f);
        addLine (p, 1.0f, at, 19.0f, at);
    }

    return outline (p, Colours::lightgrey, 1.2f);
}

IconDrawing diagonalArrowIcon()
{
    Path p;
    addLine (p, 3.0f, 17.0f, 17.0f, 3.0f);
    addPolyline (p, { { 8, 3 }, { 17, 3 }, { 17, 12 } });
    widenTo (p, { box, box });
    return outline (p, Colours::yellow);
}

IconDrawing newFolderIcon()
{
    auto p = folderPath();
    addLine (p, 10.0f, 8.0f, 10.0f, 15.0f);
    addLine (p, 6.5f, 11.5f, 13.5f, 11.5f);
    return outline (p, Colours::white);
}

IconDrawing folderIcon()
{
    auto p = folderPath();
    addLine (p, 0.0f, 8.0f, 20.0f, 8.0f);
    return outline (p, Colours::white);
}

IconDrawing documentIcon()
{
    Path p;
    addPolyline (p, { { 3, 0 }, { 12, 0 }, { 17, 5 }, { 17, 20 }, { 3, 20 } }, true);
    addPolyline (p, { { 12, 0 }, { 12, 5 }, { 17, 5 } });
    addLine (p, 6.0f, 10.0f, 14.0f, 10.0f);
    addLine (p, 6.0f, 14.0f, 14.0f, 14.0f);
    return outline (p, Colours::white);
}

/** Twice as tall as wide: a crown, a girdle and a long pavilion. */
IconDrawing gemIcon()
{
    Path p;
    addPolyline (p, { { 4, 0 }, { 16, 0 }, { 20, 6 }, { 10, 30 }, { 0, 6 } }, true);
    addLine (p, 0.0f, 6.0f, 20.0f, 6.0f);
    addPolyline (p, { { 7, 0 }, { 8, 6 }, { 10, 30 }, { 12, 6 }, { 13, 0 } });
    return outline (p, Colours::gold, 1.2f);
}

IconDrawing tickIcon()
{
    Path p;
    addPolyline (p, { { 2, 11 }, { 8, 17 }, { 18, 3 } });
    widenTo (p, { box, box });
    return outline (p, Colours::green, 2.5f);
}

/** The search magnifier with a plus inside, at the same size and stroke. */
IconDrawing zoomInIcon()
{
    auto p = magnifier();
    addLine (p, 5.0f, 2.5f, 5.0f, 7.5f);
    addLine (p, 2.5f, 5.0f, 7.5f, 5.0f);
    return make (p, Colours::white, noFill, 1.0f);
}

IconDrawing cameraIcon()
{
    Path p;
    // With even-odd winding the lens, a shape inside a shape, is left out of the fill and shows as
    // a hole in the body with its rim stroked.
    p.setUsingNonZeroWinding (false);
    addPolyline (p, { { 0, 5 }, { 6, 5 }, { 7.5f, 2 }, { 12.5f, 2 }, { 14, 5 }, { 20, 5 }, { 20, 18 }, { 0, 18 } },
                 true);
    p.addEllipse (6.0f, 7.5f, 8.0f, 8.0f);
    return make (p, Colours::white, Colours::blue, 1.0f);
}

IconDrawing cloudIcon()
{
    Path p;
    p.startNewSubPath (5.0f, 17.0f);
    // This arc goes from the bottom of the left puff, (5, 17), round its left side to the top.
    // JUCE joins the next two arcs to it with lines, and the last one ends at (15.5, 17), so
    // closing the path draws a flat base at y = 17.
    p.addCentredArc (5.0f, 12.0f, 5.0f, 5.0f, 0.0f, pi, 2.0f * pi);
    p.addCentredArc (10.5f, 9.0f, 6.0f, 6.0f, 0.0f, -1.2f, 1.35f);
    p.addCentredArc (15.5f, 12.5f, 4.5f, 4.5f, 0.0f, 0.1f, pi);
    p.closeSubPath();
    return outline (p, Colours::beige);
}

IconDrawing pagesIcon()
{
    Path p;
    p.addRectangle (1.0f, 7.0f, 12.0f, 12.0f);
    // Each further sheet sits 3 units right of and 3 above the one in front. It is an open line
    // that begins and ends on that sheet's edge, so its hidden part is not drawn.
    addPolyline (p, { { 4, 7 }, { 4, 4 }, { 16, 4 }, { 16, 16 }, { 13, 16 } });
    addPolyline (p, { { 7, 4 }, { 7, 1 }, { 19, 1 }, { 19, 13 }, { 16, 13 } });
    return outline (p, Colours::white);
}

IconDrawing userIcon()
{
    Path p;
    p.addEllipse (6.0f, 1.0f, 8.0f, 8.0f);
    p.addCentredArc (10.0f, 20.0f, 8.5f, 8.0f, 0.0f, -pi / 2, pi / 2, true);
    return outline (p, Colours::lightgrey);
}

IconDrawing mixerIcon()
{
    Path p;
    const float x[] = { 2.5f, 7.5f, 12.5f, 17.5f };
    const float knob[] = { 13.0f, 6.0f, 10.0f, 15.0f };

    for (int i = 0; i < 4; ++i)
    {
        p.addLineSegment ({ x[i], 0.0f, x[i], 20.0f }, 0.5f);
        p.addRoundedRectangle (x[i] - 2.25f, knob[i] - 1.5f, 4.5f, 3.0f, 1.0f);
    }

    return make (p, Colours::lightgrey, Colours::lightgrey, 1.0f);
}

IconDrawing linkIcon()
{
    Path p;
    // The corner radius is half the height of 7, which makes the ends round. The two links overlap
    // from x = 8 to 12 and are then turned 45 degrees anticlockwise.
    p.addRoundedRectangle (0.0f, 6.5f, 12.0f, 7.0f, 3.5f);
    p.addRoundedRectangle (8.0f, 6.5f, 12.0f, 7.0f, 3.5f);
    return outline (rotated (p, -0.125f), Colours::lightblue);
}

IconDrawing reloadIcon()
{
    const Point<float> centre { 10.0f, 10.0f };
    constexpr float radius = 8.0f;
    constexpr float end = 1.85f * pi;
    Path p;
    // The arc runs clockwise from 45 to 333 degrees, which leaves a gap of 72 degrees after the
    // arrowhead.
    p.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, 0.25f * pi, end, true);
    addArcArrowhead (p, centre, radius, end);
    return outline (p, Colours::lightgreen);
}

IconDrawing modMixIcon()
{
    Path p;
    p.addLineSegment ({ 1.0f, 19.0f, 19.0f, 1.0f }, 0.5f);
    p.addEllipse (3.0f, 12.0f, 4.0f, 4.0f);
    p.addEllipse (13.0f, 4.0f, 4.0f, 4.0f);
    return make (p, Colours::lightblue, Colours::lightblue, 1.0f);
}

} // namespace

//==============================================================================
IconDrawings drawIcons (const IconColours& colours, const juce::Typeface::Ptr& priceFace, juce::Random& random)
{
    IconDrawings icons;
    // Slots are chosen by id, so the order of the calls does not affect placement. The 84 calls
    // here and the seven curves of `addFilterCurves` fill 91 slots; an id without a call would
    // keep the default `IconDrawing` with its empty path.
    const auto set = [&icons] (Id id, IconDrawing icon) { icons[(size_t) id] = std::move (icon); };
    const auto text = colours.text;

    set (Id::powerOff, powerIcon (Colours::grey));
    set (Id::powerOn, powerIcon (Colours::gold));
    set (Id::live, liveBoltIcon());
    // The off and on versions share a shape and differ in the alpha of the fill: half for off,
    // full for on.
    set (Id::recordOff, recordRingIcon (0.5f));
    set (Id::recordOn, recordRingIcon (1.0f));
    set (Id::automateOff, automateRingIcon (0.5f));
    set (Id::automateOn, automateRingIcon (1.0f));
    set (Id::layers, layersIcon());
    set (Id::play, make (playTriangle(), Colours::green, Colours::darkgreen, 3.0f));
    set (Id::pause, pauseIcon (text));
    set (Id::playActive, make (playTriangle(), Colours::green, Colours::lightgreen, 3.0f));
    set (Id::playDisabled, make (playTriangle(), Colours::lightgrey, noFill, 3.0f));
    set (Id::target, targetIcon());
    set (Id::stop, stopIcon (Colours::blue, Colours::darkblue));
    set (Id::cross, outline (crossPath (2.0f), Colours::red, 2.0f));
    set (Id::next, make (skipPath(), Colours::green, Colours::darkgreen, line));
    set (Id::previous, make (mirroredHorizontally (skipPath()), Colours::green, Colours::darkgreen, line));
    set (Id::stopActive, stopIcon (Colours::skyblue, Colours::blue));
    set (Id::upload, filled (trayArrowPath (true), Colours::white));
    set (Id::download, filled (trayArrowPath (false), Colours::white));
    set (Id::newFolder, newFolderIcon());
    set (Id::share, shareIcon (text, colours.background));
    set (Id::trayArrowRight, filled (rotated (trayArrowPath (true), 0.25f), Colours::green));
    set (Id::trayArrowLeft, filled (rotated (trayArrowPath (true), 0.75f), Colours::yellowgreen));
    set (Id::close, outline (crossPath (0.0f), text, 2.0f));
    set (Id::cycleGreen, cycleIcon (Colours::darkgreen));
    set (Id::cycle, cycleIcon (text));
    set (Id::cycleYellowGreen, cycleIcon (Colours::yellowgreen));
    set (Id::ringsWhite, ringsIcon (Colours::white));
    set (Id::rings, ringsIcon (text));
    set (Id::ringsYellowGreen, ringsIcon (Colours::yellowgreen));
    set (Id::blocked, blockedIcon (text));
    set (Id::blockedRed, blockedIcon (Colours::red));
    set (Id::ramp, rampIcon (colours.controlFill));
    set (Id::rampGold, rampIcon (Colours::goldenrod));
    set (Id::invert, invertIcon());
    set (Id::forward, outline (doubleChevronRight(), text, 2.0f));
    set (Id::forwardBlue, outline (doubleChevronRight(), Colours::lightblue, 2.0f));
    set (Id::back, outline (mirroredHorizontally (doubleChevronRight()), text, 2.0f));
    set (Id::backBlue, outline (mirroredHorizontally (doubleChevronRight()), Colours::lightblue, 2.0f));
    set (Id::viewPlugin, viewPluginIcon (text));
    set (Id::list, listIcon (Colours::grey));
    set (Id::listActive, listIcon (Colours::gold));
    set (Id::menu, menuIcon());
    set (Id::copy, copyIcon (Colours::grey));
    set (Id::copyActive, copyIcon (Colours::lightyellow));
    set (Id::arrowUp, outline (arrowUpPath(), Colours::white));
    set (Id::arrowRight, outline (rotated (arrowUpPath(), 0.25f), Colours::white));
    set (Id::arrowUpActive, outline (arrowUpPath(), Colours::goldenrod));
    set (Id::arrowDown, outline (rotated (arrowUpPath(), 0.5f), Colours::white));
    set (Id::arrowDownActive, outline (rotated (arrowUpPath(), 0.5f), Colours::goldenrod));
    set (Id::home, homeIcon (Colours::lightblue));
    set (Id::homeActive, homeIcon (Colours::gold));
    set (Id::star, starIcon());
    set (Id::midi, midiIcon());
    set (Id::speaker, speakerIcon());
    set (Id::grid, gridIcon());
    set (Id::plus, plusIcon (text));
    set (Id::smallCross, outline (crossPath (6.0f), Colours::lightblue));
    set (Id::diagonalArrow, diagonalArrowIcon());
    set (Id::folder, folderIcon());
    set (Id::document, documentIcon());
    set (Id::gem, gemIcon());
    // Takes four values from `random`, and the noise icon further down takes forty more. Swapping
    // the two calls would change both pictures for a given seed.
    set (Id::faders, fadersIcon (random));
    set (Id::lock, lockIcon());
    set (Id::price, priceIcon (priceFace));
    set (Id::tick, tickIcon());
    set (Id::search, make (magnifier(), Colours::white, noFill, 1.0f));
    set (Id::zoomIn, zoomInIcon());
    set (Id::camera, cameraIcon());
    set (Id::cloud, cloudIcon());
    set (Id::pages, pagesIcon());
    set (Id::user, userIcon());
    set (Id::adsr, adsrIcon());
    set (Id::mixer, mixerIcon());
    set (Id::noise, noiseIcon (random));
    set (Id::lfo, lfoIcon());
    set (Id::colours, coloursIcon());
    set (Id::settings, settingsIcon());
    set (Id::link, linkIcon());
    set (Id::reload, reloadIcon());
    set (Id::stepSequencer, stepSequencerIcon());
    set (Id::envelopeFollower, envelopeFollowerIcon());
    set (Id::modMix, modMixIcon());
    addFilterCurves (icons, text);
    return icons;
}

} // namespace tarnwick
