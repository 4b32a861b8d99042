/*
 * Draws a compressor's transfer curve and animates recent level pairs over it, with the work done
 * at paint time. paint rebuilds the curve, fades the trail image, pulls newly queued pairs into
 * two rings, plots them into the trail and lays that over the curve. One warped scale ties it
 * together: dbToPosition and inputX turn levels into pixels, while rebuildCurve and mouseDown run
 * it backwards. Dots and strips live in the trail image and so last from one paint to the next.
 */
#include "ui/graphs/DynamicsCurveGraph.h"

#include "core/shared/Theme.h"
#include "effects/filters/CompressorProcessor.h"
#include "ui/style/PanelPainters.h"

#include <cmath>

namespace tarnwick
{

namespace
{
constexpr int ringLength = 512;
constexpr int stripBins = 60;
constexpr float silenceDb = -100.0f;

float toDb (float linear)
{
    return linear > 0.0f ? juce::jmax (silenceDb, 20.0f * std::log10 (linear)) : silenceDb;
}

juce::ColourGradient stripGradient (float height)
{
    // Runs from the bottom edge to the top, so stop 0 is the quietest bin. The colours are
    // placeholders that fillStrip replaces; what counts is the number of stops, 61 for 60 bins.
    juce::ColourGradient gradient (juce::Colours::grey, 0.0f, height, juce::Colours::grey, 0.0f, 0.0f, false);

    for (int c = 1; c < stripBins; ++c)
        gradient.addColour ((double) c / stripBins, juce::Colours::green);

    return gradient;
}
} // namespace

juce::Component* CompressorProcessor::createDynamicsCurveGraph()
{
    return new DynamicsCurveGraph (this);
}

DynamicsCurveGraph::DynamicsCurveGraph (CompressorProcessor* compressor) : processor (compressor)
{
    // Array::set appends when the index lies past the end, so the strips must hold all their bins
    // before the first pair is stored.
    inputRing.insertMultiple (0, 0.0f, ringLength);
    outputRing.insertMultiple (0, 0.0f, ringLength);
    inputStrip.insertMultiple (0, 0.0f, stripBins);
    outputStrip.insertMultiple (0, 0.0f, stripBins);
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

DynamicsCurveGraph::~DynamicsCurveGraph() = default;

float DynamicsCurveGraph::dbToPosition (float dB) const
{
    // The clamp holds levels above 0 dB at the top and levels below the floor at the bottom. The
    // exponent 1 / 1.5 spreads the loud end: -7.5 dB is 0.125 of the floor and lands at 0.25 of
    // the height.
    return (float) getHeight() * std::pow (juce::jlimit (0.0f, 1.0f, dB / floorDb), 1.0f / power);
}

float DynamicsCurveGraph::inputX (float dB) const
{
    return (float) getWidth() * (1.0f - std::pow (juce::jlimit (0.0f, 1.0f, dB / floorDb), 1.0f / power));
}

void DynamicsCurveGraph::rebuildCurve()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    curve.clear();
    curve.startNewSubPath (0.0f, h);

    for (int x = 0; x < getWidth(); ++x)
    {
        // Inverts inputX for this pixel column: at 0.75 of the width, 0.25 raised to 1.5 is 0.125,
        // hence -7.5 dB.
        const float in = floorDb * std::pow (juce::jlimit (0.0f, 1.0f, 1.0f - (float) x / w), power);
        const float reduction = in > silenceDb ? processor->getGainReductionDb (std::pow (10.0f, in / 20.0f)) : 0.0f;
        const float out = in - reduction;
        curve.lineTo ((float) x, h * std::pow (juce::jlimit (0.0f, 1.0f, out / floorDb), 1.0f / power));
    }
}

void DynamicsCurveGraph::fadeTrail()
{
    multiplyAlphas (trail, 0.9f);
    // The copy has to come before the clear, because the trail is redrawn from it.
    copyPixelsInto (trail, lastTrail);
    trail.clear (trail.getBounds());

    // Old dots fade and drift towards a point low in the middle.
    juce::Graphics g (trail);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    const float cx = (float) trail.getWidth() * 0.5f, cy = (float) trail.getHeight() * 0.9f;
    g.drawImageTransformed (lastTrail, juce::AffineTransform::scale (0.995f, 0.995f, cx, cy));
}

int DynamicsCurveGraph::drawNewPairs (juce::Point<float>& newest)
{
    auto& inQueue = processor->getQueue (CompressorProcessor::curveInputQueue);
    auto& outQueue = processor->getQueue (CompressorProcessor::curveOutputQueue);
    const int n =
        juce::jmin (inQueue.readIntoRing (inputRing, readPosition), outQueue.readIntoRing (outputRing, readPosition));

    const float w = (float) getWidth(), h = (float) getHeight();
    // Positions are worked out in component pixels and then scaled, since the trail keeps its
    // former size when resized turns down a very small component.
    const float scaleX = (float) trail.getWidth() / juce::jmax (1.0f, w);
    const float scaleY = (float) trail.getHeight() / juce::jmax (1.0f, h);
    const float thresholdY = dbToPosition (processor->threshold.getPlainValue());
    const auto dotColour = findColour (theme::highlightColourId);
    juce::Graphics g (trail);

    for (int i = 0; i < n; ++i)
    {
        const int index = (i + readPosition) % ringLength;
        const float x = inputX (toDb (inputRing[index]));
        const float y = dbToPosition (toDb (outputRing[index]));

        // The decay runs once per pair, not per frame, so a bin that is not hit again halves after
        // about 138 pairs.
        for (auto* strip : { &inputStrip, &outputStrip })
            for (auto& bin : *strip)
                bin *= 0.995f;

        // Bin 0 is the quiet end of both strips, hence the flip of y below. An input of -7.5 dB
        // lies at 0.75 of the width and lights bin 44 (59 * 0.75 = 44.25).
        inputStrip.set (juce::jlimit (0, stripBins - 1, (int) (59.0f * x / juce::jmax (1.0f, w))), 1.0f);
        outputStrip.set (juce::jlimit (0, stripBins - 1, (int) (59.0f * (1.0f - y / juce::jmax (1.0f, h)))), 1.0f);

        const float age = n > 1 ? (float) i / (float) (n - 1) : 0.0f;
        g.setColour (dotColour.withAlpha ((0.9f + 0.1f * age) * 0.33f)
                         .withRotatedHue (std::abs (y - thresholdY) / 40.0f * 0.03f));
        g.fillEllipse (x * scaleX - 2.0f, y * scaleY - 2.0f, 4.0f, 4.0f);
        // Stays in component pixels, as paint draws the mark outside the trail. Without new pairs
        // it is left untouched, so the caller must check the count.
        newest = { x, y };
        newestInputFraction = x / juce::jmax (1.0f, w);
    }

    readPosition = (readPosition + n) % ringLength;
    return n;
}

void DynamicsCurveGraph::fillStrip (juce::Graphics& g, juce::ColourGradient& gradient, const juce::Array<float>& strip,
                                    float x)
{
    const auto colour = findColour (theme::highlightColourId);

    for (int i = 0; i < gradient.getNumColours(); ++i)
    {
        const float value = i < strip.size() ? strip[i] : 0.0f; // the top stop stays clear
        gradient.setColour (i, colour.withAlpha (value).withRotatedHue (0.2f * value));
    }

    g.setGradientFill (gradient);
    g.fillRect (x, 0.0f, 4.0f, (float) trail.getHeight());
}

void DynamicsCurveGraph::paint (juce::Graphics& g)
{
    updateShiftedColours();
    rebuildCurve();
    const float w = (float) getWidth(), h = (float) getHeight();
    g.fillAll (findColour (theme::graphBackgroundColourId).withAlpha (0.66f));

    const auto shade = findColour (theme::shade2ColourId);
    juce::Path below;
    below.addTriangle (0.0f, h, w, 0.0f, w, h);
    // The gradient leaves the centre at right angles to the diagonal: in a 200 by 100 view it runs
    // from (100, 50) to (105, 60).
    g.setGradientFill (juce::ColourGradient (shade.withAlpha (0.15f), w / 2.0f, h / 2.0f, shade.withAlpha (0.0f),
                                             w / 2.0f + 0.05f * h, h / 2.0f + 0.05f * w, false));
    g.fillPath (below);

    // Fading comes first, so that this frame's dots and strips go in at full strength and dim from
    // the next paint on.
    fadeTrail();
    juce::Point<float> newest;
    const int n = drawNewPairs (newest);

    {
        juce::Graphics trailGraphics (trail);
        fillStrip (trailGraphics, inputGradient, inputStrip, 0.0f);
        fillStrip (trailGraphics, outputGradient, outputStrip, (float) trail.getWidth() - 4.0f);
    }

    g.setColour (shade);
    g.strokePath (curve, juce::PathStrokeType (1.75f));
    g.drawImage (trail, getLocalBounds().toFloat());

    if (n > 0)
    {
        const auto mark = findColour (theme::highlightColourId);
        const auto dot = juce::Rectangle<float> (7.0f, 7.0f).withCentre (newest);
        g.setColour (mark.withAlpha (0.5f).withRotatedHue (0.1f * newestInputFraction));
        g.fillEllipse (dot);
        g.setColour (mark.withRotatedHue (0.12f * newestInputFraction));
        g.drawEllipse (dot, 1.0f);
        const float unityY = h * (1.0f - newestInputFraction); // the diagonal at that input
        // Spans the gap between unity and the actual output; it has no length when the two levels
        // are equal.
        g.drawLine (newest.x, unityY, newest.x, newest.y, 2.0f);
    }

    g.setColour (shade.withAlpha (0.66f));
    const float thresholdY = dbToPosition (processor->threshold.getPlainValue());
    g.drawLine (4.0f, thresholdY, w - 4.0f, thresholdY, 1.75f);
}

void DynamicsCurveGraph::resized()
{
    if (getWidth() < 30 || getHeight() < 30)
        return;

    trail = trail.rescaled (getWidth(), getHeight());
    inputGradient = stripGradient ((float) getHeight());
    outputGradient = stripGradient ((float) getHeight());
}

void DynamicsCurveGraph::mouseDown (const juce::MouseEvent& e)
{
    processor->threshold.beginGesture();
    processor->ratio.beginGesture();
    const float h = juce::jmax (1.0f, (float) getHeight()), w = juce::jmax (1.0f, (float) getWidth());
    // The inverse of dbToPosition, so a press a quarter of the way down asks for -7.5 dB, where
    // the threshold line is drawn.
    processor->threshold.setPlainValue (floorDb * std::pow (juce::jlimit (0.0f, 1.0f, e.position.y / h), power));
    processor->ratio.setNormalisedValue (juce::jlimit (0.0f, 1.0f, e.position.x / w), true, 0.0);
}

void DynamicsCurveGraph::mouseDrag (const juce::MouseEvent& e)
{
    const float h = juce::jmax (1.0f, (float) getHeight()), w = juce::jmax (1.0f, (float) getWidth());
    processor->threshold.setNormalisedValue (juce::jlimit (0.0f, 1.0f, 1.0f - e.position.y / h), true, 0.0);
    processor->ratio.setNormalisedValue (juce::jlimit (0.0f, 1.0f, e.position.x / w), true, 0.0);
}

void DynamicsCurveGraph::mouseUp (const juce::MouseEvent&)
{
    processor->threshold.endGesture();
    processor->ratio.endGesture();
}

} // namespace tarnwick
