/*
 * Draws a compressor's level history and lets the mouse move its threshold and the line between
 * the two bands. Each paint first pulls new points from the processor's three queues into a
 * scrolling image, then lays that image over a background computed from the compressor's curve,
 * and puts scales and read-outs on top. The conversions between dB and rows are shared by drawing
 * and mouse handling, so a line is grabbed where it is seen. Traces and their colours are fixed in
 * the image once drawn, so a change of scale or colours needs a full redraw.
 */
#include "ui/graphs/CompHistGraph.h"

#include "core/shared/MySharedData.h"
#include "core/shared/Theme.h"
#include "effects/filters/CompressorProcessor.h"
#include "ui/graphs/GraphPainters.h"
#include "ui/style/PanelPainters.h"

#include <cmath>

namespace tarnwick
{

namespace
{
const juce::Identifier infoEnabledKey { "infoEnabled" };
const juce::Identifier separatorKey { "graph_separator_prop" };

constexpr float gripDistance = 10.0f; // how near the threshold line or the separator a press must be
// Needed before a clamp: juce::jlimit hands NaN through unchanged, since both of its comparisons
// fail, and the gradient's divisors would then be NaN. An infinite value counts as 0 too.
float magnitudeOrZero (float value)
{
    return std::isfinite (value) ? std::abs (value) : 0.0f;
}
} // namespace

CompHistGraph::CompHistGraph (CompressorProcessor* compressor)
    : processor (compressor), zoomButton (compressor->historyRate, 200.0f)
{
    auto settings = sharedData->getPluginSettings (processor->getName());
    // Limits a stored value to the same range as a drag, so that neither band can take the whole
    // height. Settings without the property give 0.33.
    separator = juce::jlimit (0.1f, 0.7f, (float) (double) settings.getProperty (separatorKey, 0.33));

    addAndMakeVisible (zoomButton);
    addAndMakeVisible (infoButton);
    infoButton.setClickingTogglesState (true);
    infoButton.setToggleState ((bool) settings.getProperty (infoEnabledKey, true), juce::dontSendNotification);
    infoButton.setColour (juce::TextButton::buttonColourId, juce::Colours::lightblue);
    infoButton.setColour (juce::TextButton::buttonOnColourId, juce::Colours::lightblue);
    infoButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    infoButton.setColour (juce::TextButton::textColourOnId, juce::Colours::white);

    // JUCE skips whatever lies behind an opaque component, so paint has to cover every pixel.
    setOpaque (true);
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

CompHistGraph::~CompHistGraph()
{
    // The view options are written back only here, so a change reaches the settings when the graph
    // is deleted. They are stored under the processor's name, where the constructor looks them up.
    auto settings = sharedData->getPluginSettings (processor->getName());
    settings.setProperty (infoEnabledKey, infoButton.getToggleState(), nullptr);
    settings.setProperty (separatorKey, separator, nullptr);
}

//==================================================================================================
float CompHistGraph::thresholdDb() const
{
    return processor->threshold.getPlainValue();
}

// The power of 2/3 gives the levels near 0 dB more room than the quiet ones. With height 300 and
// separator 0.33 the band starts at 109 and spans 187 px, so -7.5 dB is 0.125 of the floor, which
// becomes 0.25 and lands at y 155.75. Levels above 0 dB stay on the top row, those under the floor
// on the bottom one.
float CompHistGraph::levelToY (float dB) const
{
    const float h = (float) getHeight();
    const float top = h * separator + 10.0f;
    const float span = h - top - 4.0f;
    return top + span * std::pow (juce::jlimit (0.0f, 1.0f, dB / floorDb), 2.0f / 3.0f);
}

// Inverse of levelToY, hence the power of 1.5: a quarter of the way down gives 0.125 of the floor,
// -7.5 dB. Rows outside the band count as its nearest edge.
float CompHistGraph::yToLevel (int y) const
{
    const float h = (float) getHeight();
    const float top = h * separator + 10.0f;
    const float span = h - top - 4.0f;

    // A graph too low to hold the band, for example before its first layout, would otherwise
    // divide by zero or pass jlimit a reversed range.
    if (! (span > 0.0f))
        return 0.0f;

    const float row = juce::jlimit (top, top + span, (float) y);
    return floorDb * std::pow (juce::jlimit (0.0f, 1.0f, (row - top) / span), 1.5f);
}

float CompHistGraph::gainReductionToY (float dB) const
{
    const float band = (float) getHeight() * separator;
    // A threshold of -20 dB gives a full scale of -30 dB. The limit of -3 keeps the divisor below
    // away from zero when the threshold is 0 dB.
    const float full = juce::jmin (1.5f * thresholdDb(), -3.0f);
    // With height 300 and separator 0.33 the band is 99 px high, so at a full scale of -30 a
    // change of -3.75 dB lands at 4 + 79 * 0.25 = 23.75. A positive gain is clamped to 0 and drawn
    // at 4 px.
    const float y = 4.0f + (band - 20.0f) * std::pow (juce::jlimit (full, 0.0f, dB) / full, 2.0f / 3.0f);
    return juce::jlimit (0.0f, juce::jmax (0.0f, band), y);
}

// Picks the scale for a trace. Scrolling and read-outs both go through it, so a read-out sits on
// the curve it describes.
float CompHistGraph::toY (ScrollingLevels::Trace trace, float value) const
{
    return trace == ScrollingLevels::gain ? gainReductionToY (value) : levelToY (value);
}

// A play head that reports no position counts as stopped, which freezes the history.
bool CompHistGraph::isPlaying() const
{
    const auto position = sharedData->sharedPlayHead.getPosition();
    return position.hasValue() && position->getIsPlaying();
}

//==================================================================================================
void CompHistGraph::updateHistoryImage()
{
    // Holding a mouse button freezes the picture even during playback, so the values under the
    // mouse can be read. A redraw that is due still goes through, for instance while the separator
    // is dragged.
    const bool paused = isMouseButtonDown() || ! isPlaying();

    if (paused && ! levels.isRedrawDue())
        return;

    auto& inputQueue = processor->getQueue (CompressorProcessor::inputLevelQueue);

    // Up to three waiting points are left for a later paint, so that columns are drawn in small
    // batches. Only the input queue is asked.
    if (inputQueue.getNumReady() <= 3 && ! levels.isRedrawDue())
        return;

    drawNewColumns (levels.read (inputQueue, processor->getQueue (CompressorProcessor::outputLevelQueue),
                                 processor->getQueue (CompressorProcessor::gainQueue), paused));
}

void CompHistGraph::drawNewColumns (int n)
{
    if (n <= 0)
        return;

    const float h = (float) getHeight();
    const auto [input, output, reduction] =
        levels.scroll (n, [this] (ScrollingLevels::Trace t, float v) { return toY (t, v); });
    const auto closeDown = [this] (const juce::Path& trace) { return levels.closedDown (trace); };

    // One gradient, recoloured for each element, with a band of three stops around the threshold.
    const auto b = findColour (theme::graphBackgroundColourId);
    // Keeping v between 0.1 and 0.9 leaves the stops at v - 0.03 and v + 0.03 strictly inside the
    // gradient. With height 300 and a threshold of -7.5 dB, v is about 0.519.
    const float v = juce::jlimit (0.1f, 0.9f, levelToY (thresholdDb()) / juce::jmax (1.0f, h));
    juce::ColourGradient gradient (b, 0.0f, 0.0f, findColour (theme::shade1ColourId).withAlpha (0.0f), 0.0f, h, false);
    for (float position : { v - 0.03f, v, v + 0.03f })
        gradient.addColour (position, b);

    const auto p = findColour (theme::shade1ColourId).withRotatedHue (-0.07f).withMultipliedSaturation (0.8f);
    const auto q = findColour (theme::shade2ColourId).withRotatedHue (0.02f).withAlpha (1.0f);
    // Stops are set by index, from top to bottom: the top edge, three around the threshold, the
    // bottom edge. All elements share the one gradient, so each recolouring has to come right
    // before the fill or stroke that uses it.
    const auto recolour = [&gradient] (std::array<juce::Colour, 5> stops) -> const juce::ColourGradient&
    {
        for (int i = 0; i < 5; ++i)
            gradient.setColour (i, stops[(size_t) i]);
        return gradient;
    };

    const bool raising = processor->getCompressorMode() == 1 || processor->getCompressorMode() == 3;
    juce::Graphics g (levels.getImage());
    const juce::PathStrokeType traceStroke (1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::butt);

    g.setGradientFill (
        recolour ({ p.withMultipliedBrightness (0.4f), p.withMultipliedBrightness (0.3f),
                    p.withMultipliedBrightness (0.1f), p.withMultipliedBrightness (0.0f), b.withAlpha (0.0f) }));
    g.fillPath (closeDown (input));
    g.setGradientFill (recolour ({ p.withMultipliedBrightness (0.5f), p.withMultipliedBrightness (0.9f),
                                   p.withMultipliedBrightness (1.2f), p, p.withMultipliedBrightness (0.0f) }));
    g.strokePath (input, traceStroke);

    // The output is painted over the input. In modes 1 and 3 each of its stops is translucent, so
    // the input shows through; in the others it is opaque down to the threshold and hides the
    // input beneath it.
    if (raising)
        g.setGradientFill (recolour ({ q.interpolatedWith (juce::Colours::white, 0.75f).withAlpha (0.6f),
                                       q.withMultipliedBrightness (1.1f).withAlpha (0.5f),
                                       q.withMultipliedBrightness (0.9f).withAlpha (0.3f),
                                       findColour (theme::shade1ColourId).withAlpha (0.4f), b.withAlpha (0.0f) }));
    else
        g.setGradientFill (recolour (
            { q.withRotatedHue (-0.02f), q.withRotatedHue (-0.02f).withMultipliedBrightness (1.2f), q,
              q.withRotatedHue (0.07f).withMultipliedBrightness (0.33f).withAlpha (0.5f), b.withAlpha (0.5f) }));
    g.fillPath (closeDown (output));
    g.setGradientFill (
        recolour ({ q.withBrightness (0.8f).withRotatedHue (0.07f), q.withBrightness (0.8f).withRotatedHue (0.03f),
                    q.withBrightness (1.0f), q.withBrightness (0.5f).withRotatedHue (-0.1f), b.withAlpha (0.0f) }));
    g.strokePath (output, traceStroke);

    const auto mark = findColour (theme::highlightColourId);
    g.setGradientFill (juce::ColourGradient (
        mark, 0.0f, 0.0f, mark.withRotatedHue (0.1f).withMultipliedLightness (1.5f), 0.0f, h * separator, false));
    g.strokePath (reduction, juce::PathStrokeType (0.7f));
}

//==================================================================================================
void CompHistGraph::paint (juce::Graphics& g)
{
    // Must come before the image is drawn, or new points would show one paint late. The background
    // goes under the image because the fills are partly transparent.
    updateHistoryImage();
    updateShiftedColours();
    paintActionBackground (g);
    g.drawImageAt (levels.getImage(), 0, 0);
    paintScaleAndReadout (g);
    paintBackgroundGlow (g, *this);
    paintEdgeLighting (g, *this);
}

void CompHistGraph::paintActionBackground (juce::Graphics& g)
{
    const float h = (float) getHeight(), bandTop = h * separator;
    const auto background = findColour (theme::graphBackgroundColourId);

    // Without a lower band the stop positions further down would divide by zero, so a plain fill
    // has to do.
    if (! (h - bandTop > 0.0f))
    {
        g.fillAll (background);
        return;
    }

    const auto clear = background.withAlpha (0.0f);
    juce::ColourGradient gradient (clear, 0.0f, bandTop, clear, 0.0f, h, false);
    const auto mark = findColour (theme::highlightColourId);
    const int mode = processor->getCompressorMode();
    const bool raising = mode == 1 || mode == 3;
    const float t = thresholdDb();
    // The compressor is asked with a linear amplitude, so the dB value is converted first: -20 dB
    // becomes 0.1.
    const auto reductionAt = [this] (float dB) { return processor->getGainReductionDb (std::pow (10.0f, dB / 20.0f)); };
    const float gainAtThreshold = juce::jlimit (1.0f, 6.0f, magnitudeOrZero (reductionAt (t)));
    // Takes the reduction at the end of the scale beyond the threshold, the quiet end for modes 1
    // and 3 and the loud end otherwise. The lower limit of 1 keeps it usable as a divisor.
    const float gainMax = juce::jlimit (1.0f, 60.0f, magnitudeOrZero (reductionAt (raising ? -60.0f : 0.0f)));

    // One colour stop for every 5 px follows the compressor's curve closely enough without asking
    // it for each row.
    for (float y = bandTop; y < h; y += 5.0f)
    {
        const float level = yToLevel ((int) y);
        const float reduction = reductionAt (level);
        // Reduction as a share of the threshold: with a threshold of -20 dB, 5 dB gives 0.25,
        // which halves the opacity of an active row below, and from 10 dB on the row is clear. A
        // threshold of 0 dB would divide by zero and gets a small fixed share.
        const float f = ! juce::exactlyEqual (t, 0.0f) ? juce::jlimit (0.0f, 1.0f, std::abs (reduction / t)) : 0.001f;
        const float hShare = juce::jlimit (0.0f, 1.0f, std::abs (reduction / gainMax));
        const float e = 1.0f - juce::jlimit (0.0f, 1.0f, std::abs (reduction - gainAtThreshold) / gainAtThreshold);
        // Modes 0 and 2 leave levels below the threshold idle, the other modes those above it.
        const bool idle = (mode == 0 || mode == 2) ? t > level : t < level;
        const auto colour =
            idle ? mark.withRotatedHue (-0.2f * hShare).withMultipliedAlpha (e).withMultipliedBrightness (0.8f)
                 : mark.withRotatedHue (-0.5f * f).withMultipliedAlpha ((1.0f - hShare)
                                                                        * (1.0f - juce::jmin (2.0f * f, 1.0f)));
        // The limits keep these stops off the positions 0 and 1, which belong to the transparent
        // ends; the first row would otherwise fall on 0.
        gradient.addColour (juce::jlimit (0.01, 0.99, (double) ((y - bandTop) / (h - bandTop))), colour);
    }

    fillWithVerticalGradientOver (g, getLocalBounds(), background, gradient);
}

void CompHistGraph::paintReadouts (juce::Graphics& g)
{
    const auto mouse = getMouseXYRelative().toFloat();

    // With the mouse at or beyond the left edge there is no column to read.
    if (! (mouse.x > 0.1f))
        return;

    levels.paintReadouts (g, *this, mouse.x, [this] (ScrollingLevels::Trace t, float v) { return toY (t, v); });
}

void CompHistGraph::paintGrid (juce::Graphics& g)
{
    const float w = (float) getWidth();
    const auto grid = findColour (theme::shade2ColourId);
    // Grid levels and labels count dB downwards as positive numbers, so they are negated before
    // they are turned into a row.
    const auto drawGrid = [&] (float upTo, auto&& yOf)
    {
        forEachHistoryGridLevel (upTo,
                                 [&] (int v, bool major)
                                 {
                                     g.setColour (grid.withAlpha (major ? 0.2f : 0.1f));
                                     g.drawHorizontalLine ((int) yOf ((float) -v), 4.0f, w - 4.0f);
                                 });
    };

    const auto drawLabels = [&] (std::initializer_list<int> marks, float below, auto&& yOf)
    {
        // Starts far above the graph so that the first label is always drawn.
        float lastY = -1.0e9f;

        for (int v : marks)
        {
            if ((float) v >= below)
                break;

            const float y = yOf ((float) -v);

            // Leaves out labels that would overlap. With height 150 and separator 0.33, 0 dB is at
            // 59.5, so 1 at about 65.1 is skipped and 3 at about 71.2 is drawn.
            if (y > lastY + 10.0f)
            {
                g.drawText (juce::String ((float) v), juce::Rectangle<float> (0.0f, y - 10.0f, 20.0f, 20.0f),
                            juce::Justification::centred);
                lastY = y;
            }
        }
    };

    const auto levelY = [this] (float dB) { return levelToY (dB); };
    const auto reductionY = [this] (float dB) { return gainReductionToY (dB); };
    drawGrid (60.0f, levelY);
    g.setColour (findColour (theme::textColourId));
    drawLabels ({ 0, 1, 3, 6, 12, 24, 48, 60 }, 61.0f, levelY);

    // Follows the scale of gainReductionToY: a threshold of -20 dB gives 30, so the labels end at
    // 24.
    const float extent = juce::jlimit (6.0f, 60.0f, -1.5f * thresholdDb());
    drawGrid (extent, reductionY);
    g.setColour (findColour (theme::highlightColourId).withMultipliedBrightness (1.2f));
    drawLabels ({ 1, 3, 6, 12, 24, 48, 60 }, extent, reductionY);
}

void CompHistGraph::paintScaleAndReadout (juce::Graphics& g)
{
    const bool held = isMouseButtonDown();

    // Holding a mouse button brings up the scales even with the "i" switch off.
    if (! infoButton.getToggleState() && ! held)
        return;

    const float w = (float) getWidth(), h = (float) getHeight();

    if (held || ! isPlaying())
        paintReadouts (g);

    const float thresholdY = levelToY (thresholdDb());
    g.setColour (findColour (theme::textColourId).withAlpha (0.66f));
    g.drawHorizontalLine ((int) thresholdY, 4.0f, w - 4.0f);

    // This strip has to come after the read-outs and the threshold line, which it dims at the left
    // edge, and before the labels, which stand on it.
    g.setColour (findColour (theme::backgroundColourId).withAlpha (0.8f));
    g.fillRect (0.0f, 0.0f, 22.0f, h);
    g.setFont (juce::FontOptions (10.0f));

    paintSeparatorGrip (g, w, h * separator, findColour (theme::graphBackgroundColourId));
    paintGrid (g);

    if (held)
    {
        g.setColour (findColour (theme::textColourId));
        g.drawText (juce::String (thresholdDb()), juce::Rectangle<float> (0.0f, thresholdY, 20.0f, 20.0f),
                    juce::Justification::centred);
    }
}

//==================================================================================================
bool CompHistGraph::isNearThreshold (float y) const
{
    return std::abs (y - levelToY (thresholdDb())) < gripDistance;
}

// The grip reaches only over the left 30 px, and it can be taken only while the "i" switch is on.
bool CompHistGraph::isOnSeparatorGrip (juce::Point<float> p) const
{
    return infoButton.getToggleState() && std::abs (p.y - (float) getHeight() * separator) < gripDistance
           && p.x < 30.0f;
}

void CompHistGraph::mouseMove (const juce::MouseEvent& e)
{
    const bool resizing = isNearThreshold (e.position.y) || isOnSeparatorGrip (e.position);
    setMouseCursor (resizing ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::NormalCursor);
}

void CompHistGraph::mouseDown (const juce::MouseEvent& e)
{
    // The threshold wins where both are within reach. At 0 dB its line is just 10 px below the
    // separator, so a press halfway between them moves the threshold.
    if (isNearThreshold (e.position.y))
        thresholdDragMark = e.position.y;
    else if (isOnSeparatorGrip (e.position))
        separatorDrag = true;
}

void CompHistGraph::mouseDrag (const juce::MouseEvent& e)
{
    if (separatorDrag)
    {
        // The height is at least 1 here, which avoids a division by zero, and the range matches
        // the one used when the setting is loaded.
        separator = juce::jlimit (0.1f, 0.7f, e.position.y / juce::jmax (1.0f, (float) getHeight()));
        // Every row depends on the separator, so columns already in the image would no longer fit
        // the scale.
        levels.requestRedraw();

        if (auto* parent = getParentComponent())
            parent->resized(); // the editor places the curve graph by this graph's scale
    }
    else if (thresholdDragMark >= 0.0f)
    {
        // yToLevel clamps the row, so a drag past the band stops at 0 dB or at the floor. The mark
        // itself only tells that a threshold drag is running.
        processor->threshold.setPlainValue (yToLevel ((int) e.position.y));
    }
}

void CompHistGraph::mouseUp (const juce::MouseEvent&)
{
    // Both drags end here; otherwise the next drag, begun anywhere on the graph, would go on
    // moving the threshold or the separator.
    thresholdDragMark = -1.0f;
    separatorDrag = false;
}

void CompHistGraph::lookAndFeelChanged()
{
    // The image holds the old colours, so it has to be drawn again in full.
    levels.requestRedraw();
}

void CompHistGraph::resized()
{
    layOutHistoryGraph (*this, levels, zoomButton, infoButton);
}

} // namespace tarnwick
