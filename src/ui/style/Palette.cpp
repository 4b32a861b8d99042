/*
 * Derives a full set of interface colours from one base colour and pairs them with theme ids.
 * derivePalette first fills the background, shades and texts through a light or a dark branch,
 * then adjusts saturation and hue, and last mixes the accent into the texts. The order matters,
 * because each shade is built from the one before it while the background still has the base's
 * hue. No state is kept between calls.
 */
#include "Palette.h"

namespace tarnwick
{
namespace
{

/** Backgrounds and shades before saturation and hue: the branch for bases of brightness 0.5 and above. The
    brightness formulas are computed in double precision and narrowed. */
void deriveLightShades (Palette& p, float brightness)
{
    // Squeezes brightness 0.5 to 1 into 0.5 to 0.665; the shades then step darker from there.
    p.background = p.base.withBrightness ((float) (((double) brightness - 0.5) * 0.33 + 0.5));
    p.dark = p.background.withMultipliedBrightness (0.3f);
    p.shade1 = p.background.darker (Palette::contrast);
    p.shade2 = p.shade1.darker (0.25f);
    p.shade3 = p.shade2.darker (0.4f);
    p.text = juce::Colours::white;
    p.dimText = juce::Colours::white;
}

/** The branch for bases darker than 0.5. The dim text replaces the text's alpha, it does not multiply it. */
void deriveDarkShades (Palette& p, float brightness)
{
    // Maps brightness 0 to 0.5 onto 0.1 to 0.25, so a black base still gives a visible grey; 0.4
    // becomes 0.22. Here the shades step brighter instead.
    p.background = p.base.withBrightness ((float) ((double) brightness * 0.3 + 0.1));
    p.dark = p.background.darker (0.25f);
    p.shade1 = p.background.brighter (Palette::contrast);
    p.shade2 = p.shade1.brighter (0.25f);
    p.shade3 = p.shade2.brighter (0.1f);
    p.text = juce::Colours::white.withAlpha (0.9f);
    p.dimText = p.text.withAlpha (0.7f);
}

/** Saturation and hue, in this order. S is the base's own saturation, unclamped. */
void applySaturationAndHue (Palette& p, float s)
{
    // These calls replace the saturation and leave brightness, apart from rounding, as the branch
    // set it. Hue turns are fractions of a full circle: 0.02 is 7.2 degrees. A grey base has s =
    // 0, so its shades stay grey.
    p.shade3 = p.shade3.withSaturation (s);
    p.shade2 = p.shade2.withSaturation (s * 0.8f).withRotatedHue (0.02f);
    p.shade1 = p.shade1.withSaturation (s * 0.8f).withRotatedHue (0.02f);
    p.background = p.background.withSaturation (s * 0.6f).withRotatedHue (0.04f);
    p.dark = p.dark.withSaturation (s * 0.6f).withRotatedHue (0.04f);
}

} // namespace

Palette derivePalette (juce::Colour baseColour)
{
    Palette p;
    p.base = baseColour.withAlpha (1.0f);

    const auto brightness = p.base.getBrightness();
    const auto saturation = p.base.getSaturation();

    if (brightness >= 0.5f)
        deriveLightShades (p, brightness);
    else
        deriveDarkShades (p, brightness);

    applySaturationAndHue (p, saturation);

    // The hue opposite the base. The lower limit gives a mid-grey base, with saturation 0, a
    // tinted accent at 0.33.
    p.accent =
        p.base.withRotatedHue (0.5f).withSaturation (juce::jlimit (0.33f, 1.0f, saturation)).withBrightness (0.8f);
    p.titleText = p.text;
    p.accentText = p.text.interpolatedWith (p.accent, 0.5f);
    p.strongAccentText = p.text.interpolatedWith (p.accent, 0.75f);
    // Only this stored number is clamped, 0.9 becoming 0.66; the shades above used the unclamped
    // saturation.
    p.saturation = juce::jlimit (Palette::minSaturation, Palette::maxSaturation, saturation);
    return p;
}

std::array<std::pair<theme::ColourId, juce::Colour>, 23> getOwnColours (const Palette& p)
{
    using namespace theme;
    namespace Colours = juce::Colours;

    // The array size is part of the return type, so a new entry needs a new count here and in the
    // header. The accent has no id of its own and arrives only through the two accent texts.
    return { {
        { baseColourId, p.base },
        { backgroundColourId, p.background },
        { shade1ColourId, p.shade1 },
        { shade2ColourId, p.shade2 },
        { shade3ColourId, p.shade3 },
        { textColourId, p.text },
        { dimTextColourId, p.dimText },
        { titleTextColourId, p.titleText },
        { accentTextColourId, p.accentText },
        { strongAccentTextColourId, p.strongAccentText },
        { whiteColourId, Colours::white },
        { linkColourId, juce::Colour (0xffaaaaee).interpolatedWith (p.text, 0.3f) },
        { graphBackgroundColourId, p.dark },
        { redColourId, Colours::red },
        { orangeRedColourId, Colours::orangered },
        { greenColourId, Colours::green },
        { blueColourId, Colours::blue },
        { greyColourId, Colours::grey },
        { yellowColourId, Colours::yellow },
        { lightBlueColourId, Colours::lightblue },
        { groupBackgroundColourId, p.background },
        { groupTextColourId, p.text },
        { darkShade1ColourId, p.shade1.darker (0.4f) },
    } };
}

juce::Colour getDefaultBaseColour()
{
    // Brightness 0.1 selects the dark branch of derivePalette, which gives a background of about
    // 0.13.
    return juce::Colours::skyblue.withBrightness (0.1f).withSaturation (0.25f);
}

} // namespace tarnwick
