#pragma once

#include "core/shared/Theme.h"
#include "ui/style/IconSet.h"
#include "ui/style/Palette.h"

#include <array>
#include <memory>

namespace tarnwick
{

/** An immutable copy of one theme: the palette, the values of the own colour ids and the 91 icons.

    Every re-theme makes a new one and publishes it whole; a thread that holds one keeps it unchanged for as
    long as it likes. This is how threads other than the message thread take colours and icons, so that a
    load thread copying icon paths never sees them half-rebuilt by a re-theme.
*/
struct ThemeSnapshot
{
    static constexpr int numColourIds = theme::lastColourId - theme::firstColourId + 1;

    Palette palette;
    std::array<juce::Colour, (size_t) numColourIds> colours {}; ///< by id - firstColourId
    std::array<bool, (size_t) numColourIds> colourIsSet {};
    IconDrawings icons;

    /** The colour of an own id; opaque black for an id that the style sheet does not set. */
    juce::Colour getColour (int colourId) const noexcept;

    /** One icon; null for a number outside 0 to 90. */
    const IconDrawing* findIcon (theme::IconId icon) const noexcept;

    /** A theme made without a style sheet, from the default base colour: what threads read before the first
        style sheet exists and after the last one has gone. */
    static std::shared_ptr<const ThemeSnapshot> makeDefault();
};

/** The process's current theme: the one last published, else the default. Any thread. */
std::shared_ptr<const ThemeSnapshot> getCurrentTheme();

/** Makes a theme the current one. Readers holding the old one keep it. Any thread. */
void publishTheme (std::shared_ptr<const ThemeSnapshot> snapshot);

/** Drops the published theme, so that the default is read again (when the last style sheet is deleted). */
void withdrawTheme();

} // namespace tarnwick
