#pragma once

#include "core/shared/Theme.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <utility>

namespace tarnwick
{

/** The colours that the whole user interface is themed with, all derived from one base colour.

    A plain value: `derivePalette` is a pure function, so a palette can be made and compared on any thread.
*/
struct Palette
{
    juce::Colour base;             ///< the colour given, made opaque
    juce::Colour background;       ///< panel and window background
    juce::Colour dark;             ///< darker background of graphs, lists and menus
    juce::Colour shade1;           ///< first surface shade
    juce::Colour shade2;           ///< second surface shade
    juce::Colour shade3;           ///< third surface shade
    juce::Colour accent;           ///< complementary accent
    juce::Colour text;             ///< main text
    juce::Colour dimText;          ///< secondary text
    juce::Colour titleText;        ///< text of titles
    juce::Colour accentText;       ///< text half-way towards the accent
    juce::Colour strongAccentText; ///< text three quarters towards the accent

    /** The base colour's saturation clamped to the colour panel's range, stored by the editor as "sat"
       . */
    float saturation = 0.0f;

    /** The brightness step from the background to shade 1 (darker (0.1) or brighter (0.1)), which is the same
        for every base colour; stored by the editor as "contrast", read by nothing. */
    static constexpr float contrast = 0.1f;

    static constexpr float minSaturation = 0.1f; ///< the colour panel's saturation range
    static constexpr float maxSaturation = 0.66f;
};

/** The palette of one base colour. The base's alpha is ignored. */
Palette derivePalette (juce::Colour baseColour);

/** The values of the style sheet's own colour ids, in the order in which `setBaseColour` sets them.
    All own ids but 10005 (the highlight, which the constructor sets once). */
std::array<std::pair<theme::ColourId, juce::Colour>, 23> getOwnColours (const Palette& palette);

/** The base colour of a style sheet that nobody has re-themed yet: dark, slightly blue. */
juce::Colour getDefaultBaseColour();

} // namespace tarnwick
