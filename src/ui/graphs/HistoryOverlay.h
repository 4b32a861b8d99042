#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>

namespace tarnwick
{

class LockFreeQueue;

/** What the level-history graphs share: the scrolling picture of their levels, their zoom button, the
    separator grip, the dB grid marks and the read-out boxes. Message thread only. */

/** The input, output and gain histories of a dynamics graph: rings as wide as the graph, filled from the
    effect's queues, and an image of them that scrolls by the number of new points, so that a paint draws only
    the new columns. The newest point is at the right edge. */
class ScrollingLevels
{
public:
    enum Trace
    {
        input,
        output,
        gain
    };

    /** Levels start at `floorDb`, the gain at 0 dB. */
    explicit ScrollingLevels (float floorDb);

    /** Starts afresh at a graph's new size: rings as wide as it, at the floor, and a full redraw. */
    void restart (int width, int height);

    /** Unless paused, reads what the queues hold into the rings. Returns the columns to draw: the new points,
        or the whole width when a full redraw is due. */
    int read (LockFreeQueue& inputQueue, LockFreeQueue& outputQueue, LockFreeQueue& gainQueue, bool paused);

    /** Scrolls the image left by `n` columns and clears the new ones. Returns the traces through them, each
        starting at the last point drawn, with `toY` mapping a trace's value to y. */
    std::array<juce::Path, 3> scroll (int n, const std::function<float (Trace, float)>& toY);

    /** The trace closed down to the bottom of the image, for filling below it. */
    juce::Path closedDown (const juce::Path& trace) const;

    /** The value drawn at x in a graph of the given width, and the newest value. */
    float valueAt (Trace trace, float x, int graphWidth) const;
    float newest (Trace trace) const;

    /** "IN", "OUT" and "GR" read-outs at x, each beside its trace. */
    void paintReadouts (juce::Graphics& g, juce::Component& graph, float x,
                        const std::function<float (Trace, float)>& toY) const;

    juce::Image& getImage() noexcept { return image; }
    void requestRedraw() noexcept { redrawDue = true; }
    bool isRedrawDue() const noexcept { return redrawDue; }
    int getLength() const noexcept { return length; }
    int getWriteIndex() const noexcept { return writeIndex; }

private:
    void fillRings();

    float floor;
    juce::Image image { juce::Image::ARGB, 400, 400, true };
    std::array<juce::Array<float>, 3> rings;
    int length = 500;
    int writeIndex = 0;
    std::array<float, 3> lastY { 100.0f, 100.0f, 100.0f };
    bool redrawDue = true;
};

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

/** Lays a history graph out at its size: its levels start afresh as wide and as high as the graph, and the zoom
    and "i" buttons sit at its top right. A graph under 30 px either way is left as it was. */
void layOutHistoryGraph (juce::Component& graph, ScrollingLevels& levels, juce::Component& zoomButton,
                         juce::Component& infoButton);

/** A rounded box beside the pointer with "label value dB", and a dot on the trace at (x, y). */
void paintHistoryReadout (juce::Graphics& g, juce::Component& graph, const juce::String& label, float value, float x,
                          float y, juce::Colour dotColour);

} // namespace tarnwick
