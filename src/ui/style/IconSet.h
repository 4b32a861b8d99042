#pragma once

#include "core/shared/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace tarnwick
{

/** One icon as plain data: what a `juce::DrawablePath` of the style sheet is set to.

    The defaults are those of a fresh `juce::DrawableShape` (black fills, no stroke), which is what an icon
    that sets no fill or thickness shows. Plain values, so a set of them can be copied to any thread.
*/
struct IconDrawing
{
    juce::Path path;
    juce::FillType strokeFill { juce::Colours::black };
    juce::FillType mainFill { juce::Colours::black };
    float strokeThickness = 0.0f;

    /** Sets path, fills and thickness of a drawable, in place (message thread). */
    void applyTo (juce::DrawablePath& drawable) const;
};

using IconDrawings = std::array<IconDrawing, (size_t) theme::numIcons>;

/** The palette colours that some icons are drawn in. */
struct IconColours
{
    juce::Colour text;        ///< the palette's text colour: icons 9, 21, 24, 26, 29, 31, 36, 38, 40, 57, 84 to 90
    juce::Colour background;  ///< the fill of icon 21
    juce::Colour controlFill; ///< colour 10020 (shade 2): icon 33
};

/** Builds all 91 icons in index order. `priceFace` is the typeface whose "$" becomes icon 65; `random` gives
    the values of icons 63 and 75, which therefore differ on every call. Pure apart from `random`. */
IconDrawings drawIcons (const IconColours& colours, const juce::Typeface::Ptr& priceFace, juce::Random& random);

} // namespace tarnwick
