/*
 * Keeps three level histories in rings that share one write index, and scrolls a picture of them.
 * A paint first calls read, which fills the rings and tells how many columns to draw, then passes
 * that count to scroll, which shifts the image and returns the paths for the freed columns. The
 * read-outs find their values through the same index, so they match the traces. The zoom button
 * writes the history's rate through a shared atomic, and the rest is layout and painting.
 */
#include "ui/graphs/HistoryOverlay.h"

#include "core/shared/Theme.h"
#include "dsp/LockFreeQueue.h"

namespace tarnwick
{

ScrollingLevels::ScrollingLevels (float floorDb) : floor (floorDb)
{
    fillRings();
}

void ScrollingLevels::fillRings()
{
    for (int t = 0; t < 3; ++t)
    {
        rings[(size_t) t].clearQuick();
        rings[(size_t) t].insertMultiple (0, t == gain ? 0.0f : floor, length);
    }

    writeIndex = 0;
}

// The width must be above 0, since the ring length is the divisor in the index arithmetic;
// layOutHistoryGraph lets nothing under 30 px through.
void ScrollingLevels::restart (int width, int height)
{
    if (image.getWidth() != width || image.getHeight() != height)
        image = image.rescaled (width, height);

    // The rings start afresh at the new width, and so does the write index, which may lie beyond them.
    length = width;
    fillRings();
    redrawDue = true;
}

int ScrollingLevels::read (LockFreeQueue& inputQueue, LockFreeQueue& outputQueue, LockFreeQueue& gainQueue, bool paused)
{
    int n = 0;

    if (! paused)
    {
        const int start = writeIndex;
        // The three reads start at the same slot and the shared index moves on by the smallest
        // count, so a column is drawn only once each ring has a value for it.
        n = juce::jmin (inputQueue.readIntoRing (rings[input], start), outputQueue.readIntoRing (rings[output], start),
                        gainQueue.readIntoRing (rings[gain], start));
        writeIndex = (writeIndex + n) % length;
    }

    if (redrawDue)
    {
        // The full width replaces the count rather than adding to it, as the points just read are
        // already in the rings.
        n = image.getWidth();
        redrawDue = false;
    }

    return n;
}

std::array<juce::Path, 3> ScrollingLevels::scroll (int n, const std::function<float (Trace, float)>& toY)
{
    const int width = image.getWidth(), height = image.getHeight();
    std::array<juce::Path, 3> traces;

    if (n <= 0)
        return traces;

    if (n < width)
        image.moveImageSection (0, 0, n, 0, width - n, height);

    image.clear ({ width - juce::jmin (n, width), 0, juce::jmin (n, width), height });

    // The last point drawn sat in column width - 1 and has moved left by n. At width 400 and n = 3
    // the traces start at x = 396 and go on to 397, 398 and 399, without a gap.
    const float startX = (float) (width - n - 1);

    for (int t = 0; t < 3; ++t)
        traces[(size_t) t].startNewSubPath (startX, lastY[(size_t) t]);

    for (int k = 0; k < n; ++k)
    {
        // The first new point lies n slots before the write index. With length 400, writeIndex 2
        // and n = 3 the slots are 399, 0 and 1. When n equals the length, n % length is 0 and the
        // walk starts at the oldest point.
        const int index = (k + length + writeIndex - n % length) % length;
        const float x = (float) (width - n + k);

        for (int t = 0; t < 3; ++t)
        {
            lastY[(size_t) t] = toY ((Trace) t, rings[(size_t) t][index]);
            traces[(size_t) t].lineTo (x, lastY[(size_t) t]);
        }
    }

    return traces;
}

juce::Path ScrollingLevels::closedDown (const juce::Path& trace) const
{
    auto area = trace;
    const auto bounds = trace.getBounds();
    area.lineTo (bounds.getRight(), (float) image.getHeight());
    area.lineTo (bounds.getX(), (float) image.getHeight());
    area.closeSubPath();
    return area;
}

float ScrollingLevels::valueAt (Trace trace, float x, int graphWidth) const
{
    // x = graphWidth - 1 gives the slot before writeIndex, the newest. The second modulo brings a
    // negative remainder back into the ring: with length and width 400 and writeIndex 2, x = -10
    // gives -8 and then 392.
    const int index = ((writeIndex + length + (int) x - graphWidth) % length + length) % length;
    return rings[(size_t) trace][index];
}

float ScrollingLevels::newest (Trace trace) const
{
    return rings[(size_t) trace][(writeIndex + length - 1) % length];
}

void ScrollingLevels::paintReadouts (juce::Graphics& g, juce::Component& graph, float x,
                                     const std::function<float (Trace, float)>& toY) const
{
    const auto text = graph.findColour (theme::textColourId);
    const int w = graph.getWidth();

    // toY has to be the mapping that scroll was given, or the dots leave the traces.
    for (auto [trace, label] : { std::pair { input, "IN " }, std::pair { output, "OUT " }, std::pair { gain, "GR " } })
    {
        const float value = valueAt (trace, x, w);
        paintHistoryReadout (g, graph, label, value, x, toY (trace, value),
                             trace == gain ? graph.findColour (theme::highlightColourId) : text);
    }
}

HistoryZoomButton::HistoryZoomButton (std::atomic<float>& historyRate, float ratePerPixel)
    : rate (historyRate), perPixel (ratePerPixel)
{}

void HistoryZoomButton::mouseDown (const juce::MouseEvent&)
{
    rateAtStart = rate.load();
}

void HistoryZoomButton::mouseDrag (const juce::MouseEvent& e)
{
    const auto distance = e.getOffsetFromDragStart().toFloat();
    // The whole offset is added to the rate at the press, and y grows downwards, hence the minus.
    // From 100 at 2 per pixel, 30 px right and 10 px up give 100 + 2 * 40 = 180.
    rate = juce::jlimit (20.0f, 2000.0f, rateAtStart + perPixel * (distance.x - distance.y));
    repaint();
}

void HistoryZoomButton::paint (juce::Graphics& g)
{
    const float w = (float) getWidth();
    // This is half the icon's side: at rate 100 the icon is half as wide as the button, at 2000
    // about 0.94 of it, so it stays inside.
    const float a = w * 0.25f + w * 0.23f * (rate.load() - 100.0f) / 2000.0f;
    const auto square = juce::Rectangle<float> (2.0f * a, 2.0f * a).withCentre (getLocalBounds().toFloat().getCentre());
    juce::DrawablePath icon;
    icon.setPath (theme::getIconPath (theme::IconId::zoomIn));
    icon.setFill (findColour (theme::textColourId));
    icon.drawWithin (g, square, juce::RectanglePlacement::stretchToFit, 1.0f);
}

void layOutHistoryGraph (juce::Component& graph, ScrollingLevels& levels, juce::Component& zoomButton,
                         juce::Component& infoButton)
{
    const int w = graph.getWidth(), h = graph.getHeight();

    if (w < 30 || h < 30)
        return;

    levels.restart (w, h);

    zoomButton.setBounds (w - 25, 3, 22, 22);
    infoButton.setBounds (w - 50, 4, 22, 22);
    graph.repaint();
}

void paintSeparatorGrip (juce::Graphics& g, float width, float s, juce::Colour background)
{
    g.setColour (background);
    g.drawLine (0.0f, s, width, s, 6.0f);
    g.setColour (juce::Colours::lightblue.withAlpha (0.7f));

    // The outer strokes lean outwards by 1 px, which makes the grip widest at x = 10.
    for (auto [x1, y1, x2, y2] : { std::array { 2.0f, s - 2.0f, 10.0f, s - 3.0f },
                                   { 2.0f, s + 2.0f, 10.0f, s + 3.0f },
                                   { 2.0f, s, 18.0f, s },
                                   { 10.0f, s - 3.0f, 18.0f, s - 2.0f },
                                   { 10.0f, s + 3.0f, 18.0f, s + 2.0f } })
        g.drawLine (x1, y1, x2, y2, 1.0f);
}

void paintHistoryReadout (juce::Graphics& g, juce::Component& graph, const juce::String& label, float value, float x,
                          float y, juce::Colour dotColour)
{
    const juce::Rectangle<float> box (x + 3.0f, y, 80.0f, 20.0f);
    g.setColour (graph.findColour (theme::backgroundColourId).withAlpha (0.6f));
    g.fillRoundedRectangle (box, 6.0f);
    g.setColour (dotColour.withMultipliedBrightness (1.2f));
    g.fillEllipse (juce::Rectangle<float> (4.0f, 4.0f).withCentre ({ x, y }));
    g.setFont (juce::FontOptions (12.0f));
    g.drawText (label + juce::String (value, 1) + " dB", box, juce::Justification::centred);
}

} // namespace tarnwick
