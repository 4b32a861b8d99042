#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace tarnwick::knob
{

/** The four layers of the knob drawing: ring outline, body with pointer, highlight, pointer alone. */
inline constexpr int numLayers = 4;

/** The artwork of one layer as SVG text, its greys written as six upper-case hex digits or "white". */
const juce::String& getLayerDocument (int layer);

/** The layer's document with every grey g replaced by the fill colour at g's brightness, and "white" by the
    fill colour at full brightness. */
juce::String recolourDocument (const juce::String& document, juce::Colour fill);

/** The four layers parsed for one fill colour, with white then replaced by `white` (the background colour at
    full brightness). Parsed once for each pair of colours and shared by every knob that asks for it. Message
    thread only. */
using Drawables = std::array<std::shared_ptr<const juce::Drawable>, numLayers>;
Drawables getDrawables (juce::Colour fill, juce::Colour white);

/** How many colour pairs have been parsed since the process started (the cache's misses). */
int getNumParses();

} // namespace tarnwick::knob
