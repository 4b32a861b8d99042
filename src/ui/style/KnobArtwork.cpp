#include "ui/style/KnobArtwork.h"

#include <map>

namespace tarnwick::knob
{

namespace
{
// 161 x 160: the 270-degree ring, open at the bottom, with rounded ends. Only its outline is used: it clips
// the value arcs, which fill it from 0.8 of the radius outwards.
const char* const ringDocument =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="161" height="160" viewBox="0 0 161 160">
  <defs>
    <radialGradient id="ringFill" gradientUnits="userSpaceOnUse" cx="80.5" cy="80" r="79">
      <stop offset="0.75" stop-color="#181818"/>
      <stop offset="1" stop-color="#303030"/>
    </radialGradient>
  </defs>
  <path d="M25.35 135.15 A78 78 0 1 1 135.65 135.15 A8 8 0 0 1 124.34 123.84 A62 62 0 1 0 36.66 123.84 A8 8 0 0 1 25.35 135.15 Z"
        fill="url(#ringFill)" stroke="#505050" stroke-width="1"/>
</svg>)svg";

// 133 x 133: the body, a shaded rim around a domed face, with the pointer bar at twelve o'clock. The rim
// spans the whole box, so that the pointer layer lines up with it.
const char* const bodyDocument =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="133" height="133" viewBox="0 0 133 133">
  <defs>
    <linearGradient id="rim" gradientUnits="userSpaceOnUse" x1="0" y1="0" x2="0" y2="133">
      <stop offset="0" stop-color="#9F9F9F"/>
      <stop offset="0.5" stop-color="#505050"/>
      <stop offset="1" stop-color="#181818"/>
    </linearGradient>
    <radialGradient id="face" gradientUnits="userSpaceOnUse" cx="58" cy="44" r="78">
      <stop offset="0" stop-color="#BFBFBF"/>
      <stop offset="0.55" stop-color="#707070"/>
      <stop offset="1" stop-color="#303030"/>
    </radialGradient>
    <linearGradient id="bevel" gradientUnits="userSpaceOnUse" x1="0" y1="10" x2="0" y2="123">
      <stop offset="0" stop-color="#DFDFDF"/>
      <stop offset="1" stop-color="#181818"/>
    </linearGradient>
  </defs>
  <circle cx="66.5" cy="66.5" r="66.5" fill="url(#rim)"/>
  <circle cx="66.5" cy="66.5" r="57" fill="url(#face)" stroke="url(#bevel)" stroke-width="2"/>
  <circle cx="66.5" cy="66.5" r="47" fill="none" stroke="#505050" stroke-width="1" stroke-opacity="0.5"/>
  <rect x="63" y="3" width="7" height="17" rx="3" ry="3" fill="white"/>
</svg>)svg";

// 133 x 133: a soft light from above, turned to face the top centre of the screen.
const char* const highlightDocument =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="133" height="133" viewBox="0 0 133 133">
  <defs>
    <linearGradient id="shine" gradientUnits="userSpaceOnUse" x1="0" y1="12" x2="0" y2="70">
      <stop offset="0" stop-color="white" stop-opacity="0.45"/>
      <stop offset="1" stop-color="white" stop-opacity="0"/>
    </linearGradient>
    <radialGradient id="glint" gradientUnits="userSpaceOnUse" cx="66.5" cy="24" r="22">
      <stop offset="0" stop-color="#FFFFFF" stop-opacity="0.5"/>
      <stop offset="1" stop-color="#FFFFFF" stop-opacity="0"/>
    </radialGradient>
  </defs>
  <ellipse cx="66.5" cy="42" rx="44" ry="30" fill="url(#shine)"/>
  <ellipse cx="66.5" cy="24" rx="26" ry="12" fill="url(#glint)"/>
</svg>)svg";

// 133 x 133: the pointer bar alone, lit, drawn over the highlight so that it stays bright at any angle.
const char* const pointerDocument =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="133" height="133" viewBox="0 0 133 133">
  <rect x="62" y="2" width="9" height="19" rx="4" ry="4" fill="white" fill-opacity="0.25"/>
  <rect x="63" y="3" width="7" height="17" rx="3" ry="3" fill="#FFFFFF" fill-opacity="0.7"/>
</svg>)svg";

constexpr int maxCachedColours = 64;

struct Cache
{
    std::map<std::pair<juce::uint32, juce::uint32>, Drawables> entries;
    int parses = 0;
};

Cache& getCache()
{
    static Cache cache;
    return cache;
}

juce::String sixDigits (juce::Colour c)
{
    return c.toDisplayString (false).toUpperCase();
}
} // namespace

const juce::String& getLayerDocument (int layer)
{
    static const std::array<juce::String, numLayers> documents { juce::String (ringDocument),
                                                                 juce::String (bodyDocument),
                                                                 juce::String (highlightDocument),
                                                                 juce::String (pointerDocument) };
    return documents[(size_t) juce::jlimit (0, numLayers - 1, layer)];
}

juce::String recolourDocument (const juce::String& document, juce::Colour fill)
{
    auto text = document;

    for (int b = 0; b <= 256; ++b)
    {
        const auto c = (float) b / 256.0f;
        text = text.replace ("#" + sixDigits (juce::Colours::white.withBrightness (c)),
                             "#" + sixDigits (fill.withBrightness (c)));
    }

    return text.replace ("\"white\"", "\"#" + sixDigits (fill.withBrightness (1.0f)) + "\"");
}

Drawables getDrawables (juce::Colour fill, juce::Colour white)
{
    auto& cache = getCache();
    const auto key = std::make_pair (fill.getARGB(), white.getARGB());

    if (auto found = cache.entries.find (key); found != cache.entries.end())
        return found->second;

    if ((int) cache.entries.size() >= maxCachedColours)
        cache.entries.clear(); // knobs keep what they hold; the next asks parse afresh

    Drawables drawables;

    for (int layer = 0; layer < numLayers; ++layer)
    {
        const auto text = recolourDocument (getLayerDocument (layer), fill);

        if (text.isEmpty())
            continue;

        if (auto xml = juce::parseXML (text))
        {
            if (auto drawable = juce::Drawable::createFromSVG (*xml))
            {
                drawable->replaceColour (juce::Colours::white, white);
                drawables[(size_t) layer] = std::move (drawable);
            }
        }
    }

    ++cache.parses;
    cache.entries[key] = drawables;
    return drawables;
}

int getNumParses()
{
    return getCache().parses;
}

} // namespace tarnwick::knob
