/*
 * Plots left against right samples as a glowing trace with video-style feedback. Each render with
 * enough audio reads both queues, dims the image, dots in the samples, redraws the picture turned
 * and zoomed about its centre, and strokes the new trace on top. The feedback settings drift at
 * random, and a smoothed loudness steers the trace colour. With too little audio the picture is
 * left as it stands, without fading.
 */
#include "ui/graphs/Goniometer.h"

#include "core/parameters/MidiParam.h"
#include "core/shared/MySharedData.h"
#include "ui/style/PanelPainters.h"
#include "ui/style/StyleSheet.h"

#include <cmath>

namespace tarnwick
{

namespace
{
constexpr int initialRingLength = 200;
constexpr int smallestImagedSide = 100;
} // namespace

Goniometer::Goniometer (LockFreeQueue::Ptr leftQueue, LockFreeQueue::Ptr rightQueue)
    : XY_Graph (nullptr, -1, -1), queues { std::move (leftQueue), std::move (rightQueue) }
{
    for (auto& ring : rings)
        ring.insertMultiple (0, 0.0f, initialRingLength);

    setColourShift (0.5f, 1.4f);
    setOpaque (true);
}

Goniometer::~Goniometer() = default;

void Goniometer::wander()
{
    // Only on the first beat of a bar, so the picture breathes with the music.
    if (sharedData->sharedPlayHead.getBeatInBar() != 1)
        return;

    auto& random = juce::Random::getSystemRandom();
    // Each step lies between -0.01 and +0.01, one per render during that beat. The limit of 0.05
    // is a share of a quarter turn, so the picture turns by at most 4.5 degrees a frame.
    rotation = juce::jlimit (-0.05f, 0.05f, rotation + 0.01f - 0.02f * random.nextFloat());
    zoom = juce::jlimit (0.95f, 1.5f, zoom + 0.01f - 0.02f * random.nextFloat());
    decay = juce::jlimit (0.5f, 0.99f, decay + 0.05f - 0.1f * random.nextFloat());
}

void Goniometer::renderGraph()
{
    if (queues[0] == nullptr || queues[1] == nullptr || queues[0]->getNumReady() < fewestSamplesToDraw)
        return;

    const int n = queues[0]->getNumReady();

    for (int c = 0; c < 2; ++c)
    {
        // The rings grow to fit the largest block seen and keep that size. Reading in at position
        // 0 lets the loop below index them from 0 without range checks.
        if (rings[(size_t) c].size() < n)
            rings[(size_t) c].resize (n);

        queues[(size_t) c]->readIntoRing (rings[(size_t) c], 0);
    }

    wander();
    multiplyAlphas (image, decay);

    const int w = image.getWidth(), h = image.getHeight();
    const auto text = findColour (StyleSheet::textColourId);
    juce::Path trace;

    for (int i = 0; i < n; ++i)
    {
        const float left = rings[0].getUnchecked (i), right = rings[1].getUnchecked (i);
        // Full scale covers the middle half: in an image 200 pixels wide, +1 lands at 150 and -1
        // at 50. Louder samples can leave the image, hence the check before setting a pixel.
        const int x = w / 2 + (int) ((float) (w / 4) * left);
        const int y = h / 2 + (int) ((float) (h / 4) * right);

        if (i == 0)
            trace.startNewSubPath ((float) x, (float) y);
        else
            trace.lineTo ((float) x, (float) y);

        const float level = std::abs (left * 0.5f) + std::abs (right * 0.5f);
        const float db = level > 0.0f ? 20.0f * std::log10 (level) : -100.0f;
        // Maps -100 to 0 dB onto 0 to 1: 0.5 on both channels is about -6 dB and gives 0.94, while
        // silence gives 0.
        const float t = juce::jlimit (0.0f, 1.0f, (db + 100.0f) / 100.0f);

        if (juce::isPositiveAndBelow (x, w) && juce::isPositiveAndBelow (y, h))
            image.setPixelAt (
                x, y, text.withRotatedHue (t * 0.5f).withSaturation (std::sqrt (t) * 0.6f + 0.4f).withAlpha (1.0f));

        // A running average per sample, which covers about 63 percent of a jump in 250 samples, so
        // the trace colour changes without flicker.
        smoothedLevel = smoothedLevel * 0.996f + t * 0.004f;
    }

    const auto traceColour = text.withRotatedHue (smoothedLevel * 0.6f + 0.05f)
                                 .withBrightness (smoothedLevel * 0.75f + 0.25f)
                                 .withSaturation (smoothedLevel);
    const float cx = (float) w * 0.5f, cy = (float) h * 0.5f;
    juce::ColourGradient fill (traceColour.withAlpha (0.5f), cx, cy, traceColour.withRotatedHue (0.1f).withAlpha (0.1f),
                               0.0f, 0.0f, true);
    fill.addColour (smoothedLevel * 0.2f + 0.4f, traceColour.withRotatedHue (0.1f).withAlpha (0.3f));

    // Feedback: the picture so far, turned and zoomed about the centre, drawn back in place of itself. Laid
    // over itself it would add to what is already there, so that the picture fills up instead of fading.
    copyPixelsInto (image, lastFrame);
    image.clear (image.getBounds());
    drawFeedbackImage (image, lastFrame,
                       juce::AffineTransform::rotation (rotation * juce::MathConstants<float>::halfPi, cx, cy)
                           .scaled (zoom, zoom, cx, cy),
                       0.7f);

    // Stroked after the feedback, so the newest trace stays sharp, while the pixels set above have
    // already been turned and zoomed once.
    juce::Graphics g (image);
    g.setGradientFill (fill);
    g.strokePath (trace, juce::PathStrokeType (2.4f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void Goniometer::resized()
{
    // A very small view skips the base's resize; rendering still works, as it takes its size from
    // the image and not from the component.
    if (getWidth() >= smallestImagedSide && getHeight() >= smallestImagedSide)
        XY_Graph::resized();
}

void Goniometer::mouseDown (const juce::MouseEvent& e)
{
    // Without a horizontal parameter a press does nothing, even if a vertical one is linked.
    auto* x = xParam.get();

    if (x == nullptr)
        return;

    x->beginGesture();
    x->setNormalisedValue (e.position.x / (float) getWidth(), true, 0.0);

    if (auto* y = yParam.get())
    {
        y->beginGesture();
        y->setNormalisedValue (1.0f - e.position.y / (float) getHeight(), true, 0.0);
    }
}

void Goniometer::mouseDrag (const juce::MouseEvent& e)
{
    // A drag can go on outside the component, so the positions are clamped here; y is flipped so
    // that the top edge gives 1.
    if (auto* x = xParam.get())
        x->setNormalisedValue (juce::jlimit (0.0f, 1.0f, e.position.x / (float) getWidth()), true, 0.0);

    if (auto* y = yParam.get())
        y->setNormalisedValue (juce::jlimit (0.0f, 1.0f, 1.0f - e.position.y / (float) getHeight()), true, 0.0);
}

void Goniometer::mouseUp (const juce::MouseEvent&)
{
    if (auto* x = xParam.get())
        x->endGesture();

    if (auto* y = yParam.get())
        y->endGesture();
}

} // namespace tarnwick
