#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnwick
{

/** The common look of graphs, meters and pads: a soft glow that follows the component's place on the
    screen, a thin lit rim, and a curve plot with a shaded area. Plain functions, message thread. */

/** Fills the clip region with a faint radial glow (alpha at most 0.05) over what is already drawn. */
void paintBackgroundGlow (juce::Graphics& g, juce::Component& component);

/** A 4 px lit rim along the four edges; the bottom edge takes its own brightness. */
void paintEdgeLighting (juce::Graphics& g, juce::Component& component);

/** The outline of the area between the curve's first sub-path and the horizontal line at `baseY`. */
juce::Path makeCurveAreaPath (const juce::Path& curve, float baseY);

/** The shaded area between a curve in pixels and the line at `baseY`, transparent at that line and strongest at
    the top and bottom edges, then the curve stroked `strokeWidth` wide, both in the colour of the opposite
    lightness to the graph background. */
void paintCurveOverBaseline (juce::Graphics& g, juce::Component& component, const juce::Path& pixelCurve, float baseY,
                             float strokeWidth);

/** Background, shaded area and curve. `valueRange` holds two values in curve units that the fit always
    spans; `baseLevel` is where the shading fades out. Returns the curve-to-pixel transform (the identity
    when nothing was drawn: a component narrower than 20 px, or a curve without width). */
juce::AffineTransform paintCurveGraph (juce::Graphics& g, juce::Component& component, juce::Path curve,
                                       juce::Point<float> valueRange, float baseLevel, float marginPx);

} // namespace tarnwick
