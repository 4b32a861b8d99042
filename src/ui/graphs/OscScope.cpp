/*
 * Draws the latest samples as a curve over a fading, drifting trail of earlier ones. Each paint
 * nudges the drift and the fade at random and, when a frame is due, calls takeNewSamples, which
 * reads the queue into the ring, dims and shifts trailImage and strokes the new curve into it.
 * What lasts from frame to frame is thus in the ring and the image, and paint shows the image
 * under the glow and the rim.
 */
#include "ui/graphs/OscScope.h"

#include "ui/graphs/GraphPainters.h"
#include "ui/style/PanelPainters.h"
#include "ui/style/StyleSheet.h"

namespace tarnwick
{

OscScope::OscScope (LockFreeQueue::Ptr queueToShow) : queue (std::move (queueToShow))
{
    // The ring is filled up front because takeNewSamples reads it unchecked over its whole length.
    ring.insertMultiple (0, 0.0f, ringLength);
    driftX = (random.nextFloat() - 0.5f) * 3.0f;
    driftY = (random.nextFloat() - 0.5f) * 10.0f;
    wander = random.nextFloat() * 10.0f;
    setOpaque (true);
}

OscScope::~OscScope() = default;

void OscScope::resized()
{
    // Under 50 px the image keeps its old size; otherwise the trail is scaled along rather than
    // lost.
    if (getWidth() >= 50 && getHeight() >= 50)
        trailImage = trailImage.rescaled (getWidth(), getHeight(), juce::Graphics::mediumResamplingQuality);
}

void OscScope::takeNewSamples()
{
    if (queue->getNumReady() > 0)
    {
        // The queue drops what the ring cannot hold and wraps the rest round from the write position.
        const int count = queue->readIntoRing (ring, writePosition);
        writePosition = (writePosition + count) % ringLength;
    }

    juce::Path path;
    float level = 0.0f;

    for (int i = 0; i < ringLength; ++i)
    {
        // After a read, writePosition is the slot of the oldest sample, so i runs from old to new.
        const float v = ring.getUnchecked ((i + writePosition) % ringLength);
        level = juce::jmax (level, v);

        if (i == 0)
        {
            // Two single points fix the vertical range to +-1.1.
            path.startNewSubPath (0.0f, 1.1f);
            path.startNewSubPath (0.0f, -1.1f);
            path.startNewSubPath (0.0f, v);
        }
        else
        {
            path.lineTo ((float) i, v);
        }
    }

    level = juce::jlimit (0.0f, 2.0f, level);

    if (path.getBounds().getWidth() < 0.01f)
        return;

    const float w = (float) trailImage.getWidth(), h = (float) trailImage.getHeight();
    // While no sample passes 1.1 either way, the range points land at 5 % and 95 % of the height
    // and silence stays in the middle.
    path.scaleToFit (0.0f, 0.05f * h, w, 0.9f * h, false);

    // The trail is dimmed before the new curve goes in, so that curve starts undimmed. Loudness
    // clears the trail faster: at fade 0.5 the factor is 0.8 in silence and 0.6 at level 1.
    multiplyAlphas (trailImage, juce::jlimit (0.0f, 1.0f, fade * 0.2f + 0.7f - level * 0.2f));
    // The casts drop the fraction, so a drift under 1 px leaves the trail in place.
    trailImage.moveImageSection ((int) driftX, (int) driftY, 0, 0, trailImage.getWidth(), trailImage.getHeight());

    const auto centre = findColour (StyleSheet::textColourId)
                            .withRotatedHue (level * 0.35f)
                            .withBrightness (level * 0.5f + 0.5f)
                            .withSaturation (level * 0.9f + 0.1f);
    const auto edge = findColour (StyleSheet::backgroundColourId)
                          .withMultipliedBrightness (level * 0.5f + 0.5f)
                          .withSaturation (level * 0.9f + 0.1f);

    juce::Graphics g (trailImage);
    g.setGradientFill (juce::ColourGradient (centre, w * 0.5f, h * 0.5f, edge, 0.0f, h * 0.5f, true));
    g.strokePath (path, juce::PathStrokeType (1.5f));
}

void OscScope::paint (juce::Graphics& g)
{
    driftX += (random.nextFloat() - 0.5f) * wander / 30.0f;
    driftY += (random.nextFloat() - 0.5f) * wander / 20.0f;
    fade = juce::jlimit (0.0f, 1.0f, fade + (random.nextFloat() - 0.5f) * wander / 20.0f);

    const double now = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks());
    bool due = needsRedraw;

    if (now - lastRepaintTime >= 1.0 / (double) maxRepaintRate)
    {
        lastRepaintTime = now;
        due = true;
    }

    needsRedraw = false;
    g.fillAll (findColour (StyleSheet::graphBackgroundColourId));

    // This test follows fillAll because an opaque component must cover its whole area, even with
    // no queue to show.
    if (queue == nullptr)
        return;

    // Between frames the last picture is drawn again as it stands: the scope is opaque.
    if (due)
        takeNewSamples();

    g.drawImageAt (trailImage, 0, 0);
    paintBackgroundGlow (g, *this);
    paintEdgeLighting (g, *this);
}

} // namespace tarnwick
