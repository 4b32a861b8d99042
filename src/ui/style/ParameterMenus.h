#pragma once

#include "core/shared/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tarnwick
{

/** One of the scales that pitch quantisation offers: bit k of the mask allows the pitch class k semitones above
    the base key. */
struct QuantizationScale
{
    const char* name;
    int mask;
};

/** The pitch scales in menu order, from "none" (mask 1: no quantisation) to "Mel Minor Asc". */
const std::vector<QuantizationScale>& getQuantizationScales();

/** The beat modes in menu order: off, dotted, straight, triplets, common, all ints. */
struct BeatQuantizationMode
{
    const char* name;
    int mode;
};
const std::vector<BeatQuantizationMode>& getBeatQuantizationModes();

/** The scale list (items 40000 + mask) when `pitch`, else the beat modes (items 50000 + mode); the current one
    ticked. */
juce::PopupMenu createQuantizationMenu (int current, bool pitch);

/** One of the style sheet's icons for a menu item, or the theme's path when another look-and-feel is the default. */
std::unique_ptr<juce::Drawable> menuIconDrawable (theme::IconId id);

} // namespace tarnwick
