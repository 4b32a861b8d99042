/*
 * Turns an analyser's band values into a curve and paints it with a decaying trail. paint drives
 * everything: it rebuilds the path at a limited rate, updates the activity level, fades or clears
 * the trail, adds the current curve to it and draws both. When a rebuild finds too little audio,
 * the last path stays and is painted again. The path is stored in trail image pixels, so the
 * gradient and the image have to share one width.
 */
#include "ui/graphs/FFTGraphView.h"

#include "core/shared/MySharedData.h"
#include "effects/filters/FFTProcessor.h"
#include "ui/style/PanelPainters.h"
#include "ui/style/StyleSheet.h"

#include <cmath>

namespace tarnwick
{

namespace
{
constexpr float curveStrokeWidth = 1.2f;
constexpr float trailOpacity = 0.125f;
constexpr juce::uint32 signalHoldMs = 100; // no new audio for longer than this counts as silence
constexpr int smallestBandCount = 256, largestBandCount = 1024;

void respan (juce::ColourGradient& gradient, float width)
{
    gradient.point1 = { 0.0f, 0.0f };
    gradient.point2 = { width, 0.0f };
}
} // namespace

juce::ColourGradient makeSpectrumGradient (juce::Colour base, float width)
{
    constexpr float endHue = 0.95f;
    juce::ColourGradient gradient (base.withAlpha (0.0f), 0.0f, 0.0f, base.withRotatedHue (endHue).withAlpha (0.0f),
                                   width, 0.0f, false);

    for (const float stop : { 0.2f, 0.4f, 0.6f, 0.8f })
        gradient.addColour (stop, base.withRotatedHue (stop).withAlpha (1.0f));

    return gradient;
}

FFTGraphView::FFTGraphView (FFTProcessor* processorToShow) : processor (processorToShow)
{
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);

    // A curve of the opposite lightness to the graph behind it.
    const float backgroundBrightness = findColour (StyleSheet::graphBackgroundColourId).getBrightness();
    // Brightness moves 0.6 on from the background, wraps at 1 and is squeezed into 0.2 to 1: a
    // background of 0.1 gives 0.76, one of 0.5 gives 0.28.
    const auto base = juce::Colours::purple.withSaturation (0.7f).withBrightness (
        std::fmod (backgroundBrightness + 0.6f, 1.0f) * 0.8f + 0.2f);
    curveGradient = makeSpectrumGradient (base, (float) trailImage.getWidth());

    maxRepaintRate = 30.0f;
    // Comes last because it calls resized, which sizes the bands and stretches the gradient set
    // above.
    setSize (300, 300);
}

FFTGraphView::~FFTGraphView() = default;

void FFTGraphView::setCurveGradient (const juce::ColourGradient& gradient)
{
    curveGradient = gradient;
    respan (curveGradient, (float) getWidth());
}

void FFTGraphView::resized()
{
    if (getWidth() > 20 && getHeight() > 20)
        trailImage = trailImage.rescaled (getWidth(), getHeight(), juce::Graphics::mediumResamplingQuality);

    // About one band for two pixels, rounded up to a power of two: 700 pixels give 350 and so 512
    // bands, while a 300 pixel view is raised to the minimum of 256.
    const int bands = juce::jlimit (smallestBandCount, largestBandCount, juce::nextPowerOfTwo (getWidth() / 2));
    const int previous = bandValues.size();
    bandValues.resize (bands);

    for (int i = previous; i < bands; ++i)
        bandValues.setUnchecked (i, 0.0f);

    respan (curveGradient, (float) trailImage.getWidth());
}

void FFTGraphView::lookAndFeelChanged()
{
    resized();
}

void FFTGraphView::rebuildPath()
{
    const int n = bandValues.size();

    if (processor == nullptr || trailImage.getWidth() < 20 || trailImage.getHeight() < 20 || ! isVisible() || n < 1)
        return;

    // Waits for a quarter of a transform of new audio, 1024 samples for a size of 4096; until then
    // the previous path stays.
    if (processor->getNumReadySamples() < processor->getFFTSize() / 4)
        return;

    const float* values = differenceMode ? processor->getDifferenceSpectrum (n) : processor->getSpectrum (n, true);

    if (values == nullptr)
        return;

    std::copy_n (values, n, bandValues.getRawDataPointer());

    // The two single points fix the unit box's top and bottom, so the fit below keeps the value scale.
    spectrumPath.clear();
    spectrumPath.startNewSubPath (0.0f, 0.0f);
    spectrumPath.startNewSubPath (0.0f, 1.0f);
    bool started = false;

    for (int i = 0; i < n; ++i)
    {
        const float v = bandValues.getUnchecked (i);

        // -1 marks a band that covers no bin.
        if (juce::exactlyEqual (v, -1.0f) || (std::isinf (v) && v > 0.0f))
            continue;

        // Height in the unit box, 0 at the top. A difference of 0 sits halfway up and +4 reaches
        // the top; a spectrum value of 0 sits just above the bottom, at 0.975, and 2 gives 0.475.
        const float y = differenceMode ? 0.5f - 0.125f * v : 0.975f - 0.25f * v;

        if (! started)
        {
            // The first usable band's height is carried back to the left edge, so skipped low
            // bands leave a flat start and not a gap.
            spectrumPath.startNewSubPath (0.0f, 1.0f);
            spectrumPath.lineTo (0.0f, y);
            started = true;
        }

        spectrumPath.lineTo ((float) i, y);
    }

    // Returns to the bottom edge so that the path can be filled, and makes it n units wide.
    spectrumPath.lineTo ((float) n, 1.0f);

    const auto bounds = spectrumPath.getBounds();

    if (bounds.getWidth() > 0.0f && bounds.getHeight() > 0.0f)
        spectrumPath.scaleToFit (0.0f, 0.0f, (float) trailImage.getWidth(), (float) trailImage.getHeight(), false);

    hasPath = true;
}

void FFTGraphView::updateActivity()
{
    const auto now = juce::Time::getMillisecondCounter();
    signalPresent = now - processor->getLastPushTime() <= signalHoldMs;

    if (signalPresent)
    {
        if (activity < maxActivity)
            activity += 10.0f;
    }
    else if (activity > 0.0f)
    {
        // Falls at half the speed of the rise: 10 paints from nothing to full, 20 back to nothing.
        activity -= 5.0f;
    }

    activity = juce::jlimit (0.0f, maxActivity, activity);
}

void FFTGraphView::paint (juce::Graphics& g)
{
    if (getWidth() < 50 || getHeight() < 50 || ! isShowing())
        return;

    const double now = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks());
    bool due = false;

    // Limits the rebuilds, not the painting: a paint that comes too early still fades the trail
    // and redraws the last curve.
    if (now - lastRepaintTime >= 1.0 / (double) maxRepaintRate)
    {
        lastRepaintTime = now;
        due = true;
    }

    if (due || needsRedraw)
    {
        needsRedraw = false;

        if (! sharedData->noGraphPainting.load (std::memory_order_relaxed))
            rebuildPath();
    }

    if (! hasPath || processor == nullptr)
        return;

    updateActivity();

    if (signalPresent)
        multiplyAlphas (trailImage, trailDecay);
    else
        trailImage.clear (trailImage.getBounds());

    if (const float share = activity / maxActivity; share > 0.0f)
    {
        juce::Graphics trail (trailImage);
        // The gradient must be set before the opacity, since setting a new fill replaces the
        // opacity with it.
        trail.setGradientFill (curveGradient);
        trail.setOpacity (share * trailOpacity);

        if (differenceMode)
            trail.strokePath (spectrumPath, juce::PathStrokeType (curveStrokeWidth, juce::PathStrokeType::curved,
                                                                  juce::PathStrokeType::butt));
        else
            trail.fillPath (spectrumPath);
    }

    const auto bounds = spectrumPath.getBounds();

    if (bounds.getWidth() > 0.0f && bounds.getHeight() > 0.0f)
    {
        g.setGradientFill (curveGradient);
        g.strokePath (spectrumPath, juce::PathStrokeType (curveStrokeWidth, juce::PathStrokeType::curved));
        g.drawImageAt (trailImage, 0, 0);
    }
}

} // namespace tarnwick
