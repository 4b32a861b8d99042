#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>

namespace tarnwick
{

/** What the level-history graphs share: their zoom button, the separator grip, the dB grid marks and the
    read-out boxes. Message thread only. */

/** A magnifier whose drags change a history's rate in points per second: right or up faster, left or down
    slower, within 20..2000. The icon grows with the rate. */
class HistoryZoomButton final : public juce::Component
{
public:
    HistoryZoomButton (std::atomic<float>& historyRate, float ratePerPixel);

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;

private:
    std::atomic<float>& rate;
    float perPixel;
    float rateAtStart = 100.0f;
};

/** The level marks of the history grids in dB; the major ones are 0, 1 and 3 and then each double of the
    last major one. `draw (level, major)` runs for each mark up to `upTo`. */
template <typename Draw>
void forEachHistoryGridLevel (float upTo, Draw&& draw)
{
    static constexpr std::array<int, 11> levels { 0, 1, 3, 6, 9, 12, 18, 24, 36, 48, 60 };
    int lastMajor = 0;

    for (int v : levels)
    {
        if ((float) v > upTo)
            break;

        const bool major = v <= 3 || v == 2 * lastMajor;

        if (major)
            lastMajor = v;

        draw (v, major);
    }
}

/** A 6 px line across the graph at y in the background colour, with a light-blue grip at its left end. */
void paintSeparatorGrip (juce::Graphics& g, float width, float y, juce::Colour background);

/** A rounded box beside the pointer with "label value dB", and a dot on the trace at (x, y). */
void paintHistoryReadout (juce::Graphics& g, juce::Component& graph, const juce::String& label, float value, float x,
                          float y, juce::Colour dotColour);

} // namespace tarnwick
