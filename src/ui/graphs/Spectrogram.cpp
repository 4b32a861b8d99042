/*
 * Turns the frames of an analysis history into a picture, one column a frame, and paints it under
 * a line at the current frame, a frequency grid and lit edges. The work is done in paint:
 * drawNewFrames fills the columns from lastDrawnFrame up to the frame being written, taking one
 * value per pixel row from getViewValue, and the image is then stretched over the component. A
 * finished column stays until the history comes round to it again, so a new choice in viewSelector
 * shows only in columns drawn after it.
 */
#include "ui/graphs/Spectrogram.h"

#include "core/shared/MySharedData.h"
#include "core/shared/ProgramConstants.h"
#include "effects/filters/FFT_History.h"
#include "ui/graphs/GraphPainters.h"
#include "ui/style/StyleSheet.h"

#include <cmath>

namespace tarnwick
{

namespace
{
constexpr float brightestValue = 2.5f;
constexpr float edgeHalfThickness = 2.0f;

// Edges count clockwise: 0 top, 1 right, 2 bottom, 3 left. Each strip lies t outside and t inside
// the bounds, with slanted ends so that neighbours meet along the corner's diagonal: at w = 100
// and t = 2 the top one runs from -2 to 102 outside and from 2 to 98 inside. The bottom is the top
// one flipped, the right is the left one turned by half a circle.
juce::Path makeEdgeStripPath (juce::Component& component, int edge, float t)
{
    const float w = (float) component.getWidth(), h = (float) component.getHeight();
    juce::Path strip;

    if (edge == 0 || edge == 2)
    {
        strip.addQuadrilateral (-t, -t, w + t, -t, w - t, t, t, t);

        if (edge == 2)
            strip.applyTransform (juce::AffineTransform::verticalFlip (h));
    }
    else
    {
        strip.addQuadrilateral (-t, -t, -t, h + t, t, h - t, t, t);

        if (edge == 1)
            strip.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::pi, w * 0.5f, h * 0.5f));
    }

    // A shift below one pixel, away from the monitor's centre.
    const auto monitor = component.getParentMonitorArea().getCentre().toFloat();
    const auto centre = component.getScreenBounds().getCentre().toFloat();
    const auto offset = (centre - monitor) / juce::Point<float> (juce::jmax (1.0f, w), juce::jmax (1.0f, h));
    strip.applyTransform (juce::AffineTransform::translation (-offset.x, -offset.y));
    return strip;
}

// Samples are taken two pixels inside the image, and their alpha falls with their brightness, so
// black adds nothing to an edge. The points are in the image's own pixels: the colours line up
// with a component of the same size.
juce::ColourGradient makeEdgeSampleGradient (const juce::Image& image, int edge)
{
    const float w = (float) image.getWidth(), h = (float) image.getHeight();
    juce::Point<float> from, to;

    switch (edge)
    {
        case 0: from = { 2.0f, 2.0f }, to = { w - 2.0f, 2.0f }; break;
        case 1: from = { w - 2.0f, 2.0f }, to = { w - 2.0f, h - 2.0f }; break;
        case 2: from = { 2.0f, h - 2.0f }, to = { w - 2.0f, h - 2.0f }; break;
        default: from = { 2.0f, 2.0f }, to = { 2.0f, h - 2.0f }; break;
    }

    const auto sample = [&] (float proportion)
    {
        const auto at = from + (to - from) * proportion;
        const auto pixel = image.getPixelAt ((int) at.x, (int) at.y);
        return pixel.withMultipliedAlpha (0.75f * pixel.getBrightness());
    };

    juce::ColourGradient gradient (sample (0.0f), from, sample (1.0f), to, false);

    for (int i = 1; i < 100; ++i)
        gradient.addColour (i / 100.0, sample ((float) i / 100.0f));

    return gradient;
}

template <size_t N>
float valueAt (const std::array<float, N>& values, float p, float scale = 1.0f)
{
    // The cut to a whole number gives each entry an equal share of p: with 40 entries, p = 0.5
    // reads entry 20. At p = 1 the index is N, past the last entry, and the result is 0.
    const int index = (int) ((float) N * p);
    return juce::isPositiveAndBelow (index, (int) N) ? values[(size_t) index] * scale : 0.0f;
}
} // namespace

void paintLitEdges (juce::Graphics& g, juce::Component& component, int, const juce::Image* sampleImage)
{
    const auto colour = component.findColour (StyleSheet::shade1ColourId);
    const auto monitor = component.getParentMonitorArea().getCentre().toFloat();
    const auto centre = component.getScreenBounds().getCentre().toFloat();
    // Measured clockwise from straight up, to match the edge numbers: a component directly to the
    // right of the monitor's centre gives a quarter turn, so edge 1 has cosine 1 and the largest
    // lift.
    const float angle = std::atan2 (centre.x - monitor.x, monitor.y - centre.y);
    // Reaches its full 0.5 at a distance of 200 pixels. At 100 it is 0.25, which keeps the
    // brightness factors between 0.75 and 1.25.
    const float strength = juce::jlimit (0.0f, 1.0f, centre.getDistanceFrom (monitor) / 200.0f) * 0.5f;

    for (int edge = 0; edge < 4; ++edge)
    {
        const auto strip = makeEdgeStripPath (component, edge, edgeHalfThickness);
        const float lift = std::cos (angle - (float) edge * juce::MathConstants<float>::halfPi) * strength + 1.0f;
        g.setColour (colour.withMultipliedBrightness (lift));
        g.fillPath (strip);

        if (sampleImage != nullptr && sampleImage->isValid())
        {
            g.setGradientFill (makeEdgeSampleGradient (*sampleImage, edge));
            g.fillPath (strip);
        }
    }
}

Spectrogram::Spectrogram (FFT_History* historyToShow) : history (historyToShow)
{
    int id = fftMagnitude;

    // These names must keep the order of the View enum, because the ids are simply counted up from
    // fftMagnitude and getViewValue compares them with the enum.
    for (const auto* name : { "FFT Mag", "FFT Phase", "FFT Change", "Mel FFT", "Mel Change", "MFCC", "MFCC Change" })
        viewSelector.addItem (name, id++);

    viewSelector.setSelectedId (fftMagnitude, juce::dontSendNotification);
    addChildComponent (viewSelector);

    if (history != nullptr)
    {
        const juce::ScopedLock sl (history->getListLock());

        if (const auto* frame = history->getFrame (0); frame != nullptr && frame->bins.size() >= 2)
            image = juce::Image (juce::Image::ARGB, 1000, (int) frame->bins.size() / 2, true);
    }

    setInterceptsMouseClicks (true, true);
    setOpaque (true);
}

Spectrogram::~Spectrogram() = default;

void Spectrogram::resized()
{
    viewSelector.setBounds (4, 4, 100, 20);
}

float Spectrogram::getViewValue (int frameIndex, float p) const
{
    const auto* frame = history != nullptr ? history->getFrame (frameIndex) : nullptr;

    if (frame == nullptr)
        return 0.0f;

    const int view = viewSelector.getSelectedId();

    if (view == fftMagnitude || view == fftPhase || view == fftChange)
    {
        // The bins run from 0 Hz in steps of the sample rate over the transform length.
        const float hz = spectrumMelRange.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, p));
        const int fftSize = (int) frame->bins.size();
        const double rate = sharedData->deviceSetup.sampleRate;
        // At 48000 Hz and a length of 2048, 1000 Hz falls in bin 42 (42.67 cut down). Without a
        // sample rate the bin is -1, which the check below turns into 0, like a bin at or above
        // half the length.
        const int bin = rate > 0.0 ? (int) (hz * (float) fftSize / (float) rate) : -1;

        if (! juce::isPositiveAndBelow (bin, fftSize / 2))
            return 0.0f;

        const auto& record = frame->bins[(size_t) bin];

        if (view == fftMagnitude)
            return record.magnitude;

        if (view == fftChange)
            return record.magnitudeChange;

        // No deviation gives 1, drawn at brightness 1 / 2.5 = 0.4, which leaves room for both
        // signs. The phase of a nearly silent bin means little, so it stays black.
        return record.magnitude > 0.01f ? record.phaseDeviation + 1.0f : 0.0f;
    }

    switch (view)
    {
        case melChange: return valueAt (frame->melChange, p);
        case cepstrum: return valueAt (frame->cepstrum, p, 0.25f);
        case melSpectrum:
        case cepstrumChange: // the history keeps no change of the cepstrum: it shows the mel spectrum
        default: return valueAt (frame->melBands, p);
    }
}

void Spectrogram::drawNewFrames()
{
    const int frames = history->getNumFrames();
    const int writing = history->getCurrentFrame();

    // With no frames the remainder below would divide by zero, and a write position outside the
    // range would keep the loop from ending.
    if (frames <= 0 || ! juce::isPositiveAndBelow (writing, frames))
        return;

    if (image.getWidth() != frames || image.getHeight() != getHeight())
        image = image.rescaled (frames, juce::jmax (1, getHeight()), juce::Graphics::mediumResamplingQuality);

    const int w = image.getWidth(), h = image.getHeight();
    lastDrawnFrame %= frames;

    // Stops short of the frame being written, whose values may still change, and wraps at the end:
    // with 8 frames, 6 as the next to draw and 2 being written, it draws 6, 7, 0 and 1.
    while (lastDrawnFrame != writing)
    {
        const int f = lastDrawnFrame;
        // Taken anew for each column, so that the writing thread does not wait for the whole
        // catch-up.
        const juce::ScopedLock sl (history->getListLock());
        float brightness = 0.0f;

        for (int row = 0; row < h; ++row)
        {
            const float p = 1.0f - (float) row / (float) h;

            // A negative value (a fall) repeats the brightness of the row above.
            if (const float v = getViewValue (f, p); v >= 0.0f)
                brightness = juce::jlimit (0.0f, 1.0f, v / brightestValue);

            const auto colour = juce::Colours::purple.withRotatedHue (p).withBrightness (brightness);

            for (int x = f * w / frames; x < (f + 1) * w / frames; ++x)
                image.setPixelAt (x, row, colour);
        }

        lastDrawnFrame = (lastDrawnFrame + 1) % frames;
    }
}

void Spectrogram::paintFrequencyGrid (juce::Graphics& g, juce::Component& component)
{
    const float w = (float) component.getWidth(), h = (float) component.getHeight();
    g.setFont (11.0f);

    for (int hz = 30; hz <= 20000;)
    {
        // The same mel range as in getViewValue, so that a line falls on the row showing its
        // frequency.
        const float y = h * (1.0f - spectrumMelRange.convertTo0to1 ((float) hz));
        g.setColour (juce::Colours::white.withAlpha (0.07f));
        g.drawHorizontalLine ((int) y, 30.0f, w - 4.0f);

        if (hz == 100 || hz == 1000 || hz == 10000)
        {
            g.setColour (juce::Colours::white.withAlpha (0.3f));
            g.drawText (juce::String (hz), juce::Rectangle<float> (4.0f, y - 10.0f, 26.0f, 20.0f),
                        juce::Justification::centred);
        }

        // Gives 30, 40 to 100, 200 to 1000, 2000 to 10000, then 12000 to 20000. The labels rely on
        // these steps landing exactly on 100, 1000 and 10000.
        hz += hz < 100 ? 10 : hz < 1000 ? 100 : hz < 10000 ? 1000 : 2000;
    }
}

void Spectrogram::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();

    // The view is opaque: the fade from transparent black needs a ground of its own.
    g.fillAll (findColour (StyleSheet::graphBackgroundColourId));
    g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, 0.0f, 0.0f,
                                             findColour (StyleSheet::shade1ColourId), 0.0f, h, false));
    g.fillAll();

    if (history == nullptr)
        return;

    drawNewFrames();
    g.drawImage (image, getLocalBounds().toFloat());

    if (const int frames = history->getNumFrames(); frames > 0)
    {
        const float x = (float) history->getCurrentFrame() / (float) frames * w;
        g.setColour (juce::Colours::gold.withAlpha (0.5f));
        g.drawLine (x, 4.0f, x, h - 4.0f, 2.5f);
    }

    paintFrequencyGrid (g, *this);
    paintBackgroundGlow (g, *this);
    paintLitEdges (g, *this, 0, nullptr);
}

} // namespace tarnwick
