/*
 * Paints the shared look of graphs with functions that keep no state between calls.
 * paintCurveGraph makes a whole plot: it fills the background, fits the curve to the component and
 * hands the pixel curve to paintCurveOverBaseline, which shades the area that makeCurveAreaPath
 * outlines and then strokes the line on top. The glow and the rim stand apart from that path and
 * go over what is already drawn.
 */
#include "GraphPainters.h"

#include "ui/style/PanelPainters.h"
#include "ui/style/StyleSheet.h"

#include <cmath>

namespace tarnwick
{

void paintBackgroundGlow (juce::Graphics& g, juce::Component& component)
{
    drawSheen (g, component); // the same light as the panels'
}

void paintEdgeLighting (juce::Graphics& g, juce::Component& component)
{
    const auto monitor = component.getParentMonitorArea();
    const auto screen = component.getScreenBounds();
    // The angle sets the run from the component's right edge to the middle of the monitor against
    // the height of its centre on the screen. With the edge 500 px left of the middle and the
    // centre at y = 500 it is 0.79, so e1 gets brightness 0.79 and e2 its sine, 0.71.
    const float angle = std::atan2 ((float) (monitor.getX() + monitor.getWidth() / 2 - screen.getRight()),
                                    (float) screen.getY() + (float) screen.getHeight() * 0.5f);

    const auto rim = component.findColour (StyleSheet::shade1ColourId);
    const auto e1 = rim.withBrightness (angle);
    const auto e2 = rim.withBrightness (std::sin (angle));
    const auto bounds = component.getLocalBounds();
    const int w = bounds.getWidth();
    const int h = bounds.getHeight();
    const int strip = 4;

    const auto fill = [&g] (juce::Rectangle<int> area, juce::ColourGradient gradient)
    {
        g.setGradientFill (gradient);
        g.fillRect (area);
    };

    // removeFromRight and its kin cut the strip off b itself, so b goes back to the full bounds
    // before the next edge. The strips then overlap in the corners instead of stopping 4 px short.
    auto b = bounds;
    fill (b.removeFromRight (strip), { e1.withAlpha (0.1f), (float) (w - strip), 0.0f, e1, (float) w, 0.0f, false });
    b = bounds;
    fill (b.removeFromLeft (strip), { e1.withAlpha (0.1f), (float) strip, 0.0f, e1, 0.0f, 0.0f, false });
    b = bounds;
    fill (b.removeFromTop (strip), { e1, 0.0f, 0.0f, e1.withAlpha (0.1f), 0.0f, (float) strip, false });
    b = bounds;
    fill (b.removeFromBottom (strip), { e2.withAlpha (0.1f), 0.0f, (float) (h - strip), e2, 0.0f, (float) h, false });
}

juce::Path makeCurveAreaPath (const juce::Path& curve, float baseY)
{
    const auto bounds = curve.getBounds();
    juce::Path area;
    area.startNewSubPath (bounds.getX(), baseY);

    bool started = false;

    for (juce::Path::Iterator it (curve); it.next();)
    {
        using Type = juce::Path::Iterator::PathElementType;

        if (it.elementType == Type::startNewSubPath)
        {
            // Stopping at a second sub-path keeps the two range points that paintCurveGraph
            // appends out of the area, though the bounds above still count them.
            if (started)
                break;

            started = true;
            area.lineTo (it.x1, it.y1);
        }
        else if (it.elementType == Type::lineTo)
            area.lineTo (it.x1, it.y1);
        else if (it.elementType == Type::quadraticTo)
            area.quadraticTo (it.x1, it.y1, it.x2, it.y2);
        else if (it.elementType == Type::cubicTo)
            area.cubicTo (it.x1, it.y1, it.x2, it.y2, it.x3, it.y3);
    }

    area.lineTo (bounds.getRight(), baseY);
    return area;
}

void paintCurveOverBaseline (juce::Graphics& g, juce::Component& component, const juce::Path& pixelCurve, float baseY,
                             float strokeWidth)
{
    const auto background = component.findColour (StyleSheet::graphBackgroundColourId);
    const auto w = (float) component.getWidth();
    const auto fh = (float) component.getHeight();

    // A dark background gives a light curve, and the reverse.
    const auto curveColour = background.withBrightness (std::fmod (background.getBrightness() + 0.5f, 1.0f));

    const auto areaEnds = curveColour.withAlpha (0.66f).withRotatedHue (0.1f);
    juce::ColourGradient shade (areaEnds, 0.0f, 0.0f, areaEnds, 0.0f, fh, false);

    // The test avoids a division by zero, and the limit keeps the stop within the 0..1 that
    // addColour asks for when the baseline lies outside the component.
    if (fh > 0.0f)
        shade.addColour (juce::jlimit (0.0, 1.0, (double) (baseY / fh)), curveColour.withAlpha (0.0f));

    g.setGradientFill (shade);
    g.fillPath (makeCurveAreaPath (pixelCurve, baseY));

    juce::ColourGradient line (curveColour, w * 0.5f, fh * 0.5f, curveColour.withRotatedHue (0.2f).withAlpha (0.2f),
                               0.0f, 0.0f, true);
    line.addColour (0.7, curveColour.withAlpha (0.8f));
    g.setGradientFill (line);
    g.strokePath (pixelCurve, juce::PathStrokeType (strokeWidth));
}

juce::AffineTransform paintCurveGraph (juce::Graphics& g, juce::Component& component, juce::Path curve,
                                       juce::Point<float> valueRange, float baseLevel, float marginPx)
{
    const int w = component.getWidth();
    const int h = component.getHeight();

    // The width is tested before the range points go in: at x = 0 they would give a vertical curve
    // at x = 5 a width of 5 and hide that it has none.
    if (w < 20 || juce::exactlyEqual (curve.getBounds().getWidth(), 0.0f))
        return {};

    const auto background = component.findColour (StyleSheet::graphBackgroundColourId);
    g.setColour (background);
    g.fillRect (0, 0, w, h);

    // Two single points make the fit span the whole value range, whatever the curve's own extent.
    curve.startNewSubPath (0.0f, valueRange.x);
    curve.startNewSubPath (0.0f, valueRange.y);

    const auto fh = (float) h;
    // Nothing flips y, so larger values land lower. With a margin of 4 in 200 by 100 px the fit
    // fills x 4..196 and y 8..92, each axis stretched on its own.
    const auto transform = curve.getTransformToScaleToFit (marginPx, 2.0f * marginPx, (float) w - 2.0f * marginPx,
                                                           fh - 4.0f * marginPx, false, juce::Justification::centred);
    curve.applyTransform (transform);

    float baseX = 0.0f;
    float baseY = baseLevel;
    transform.transformPoint (baseX, baseY);
    baseY = juce::jlimit (0.0f, fh, baseY);

    paintCurveOverBaseline (g, component, curve, baseY, 1.5f);

    return transform;
}

} // namespace tarnwick
