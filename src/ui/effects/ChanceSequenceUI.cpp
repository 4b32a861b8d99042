/*
 * Draws a bar for each step's probability and lets the mouse set them directly in the sequence.
 * Mouse position becomes a step and a chance, which go into the sequence's atomics; paint reads
 * them back through chanceAt, along with the current step and the shared transport's position. The
 * component keeps no copy of the pattern, so what it shows is what the sequence holds at that
 * moment.
 */
#include "ui/effects/ChanceSequenceUI.h"

#include "core/shared/MySharedData.h"
#include "core/shared/Theme.h"
#include "effects/filters/ChanceSequence.h"
#include "ui/graphs/GraphPainters.h"

namespace tarnwick
{

namespace
{
constexpr int numSteps = ChanceSequence::numSteps;

bool isLightPalette()
{
    return juce::LookAndFeel::getDefaultLookAndFeel().findColour (theme::baseColourId).getBrightness() >= 0.5f;
}
} // namespace

ChanceSequenceUI::ChanceSequenceUI (ChanceSequence* sequenceToEdit)
    : sequence (sequenceToEdit), sharedData (getSharedData())
{
    setOpaque (true);
    startTimer (100);
    // Covers presses, which is why mouseDown asks for no repaint; drags are not included, so
    // mouseDrag does.
    setRepaintsOnMouseActivity (true);
}

ChanceSequenceUI::~ChanceSequenceUI()
{
    stopTimer();
}

void ChanceSequenceUI::setStepFromMouse (const juce::MouseEvent& e)
{
    const auto pos = e.getPosition();
    const int w = getWidth(), h = getHeight();

    // A position beyond the left or right edge is ignored, while one above or below is clamped
    // further down, so a drag past the top still sets a chance of 1.
    if (sequence == nullptr || pos.x < 0 || pos.x > w || w <= 0 || h <= 0)
        return;

    // Clamped below 1, so that a click on the right edge lands on the last step.
    const int step = (int) ((float) numSteps * juce::jlimit (0.0f, 0.99f, (float) pos.x / (float) w));
    // The top of the view is certainty: at a height of 100, y = 25 stores 0.75.
    const float chance = juce::jlimit (0.0f, 1.0f, 1.0f - (float) pos.y / (float) h);
    // One atomic value per step, with no other data published alongside it, so relaxed order is
    // enough.
    sequence->probabilities[(size_t) step].store (chance, std::memory_order_relaxed);
}

void ChanceSequenceUI::mouseDown (const juce::MouseEvent& e)
{
    setStepFromMouse (e);
}

void ChanceSequenceUI::mouseDrag (const juce::MouseEvent& e)
{
    setStepFromMouse (e);
    repaint();
}

float ChanceSequenceUI::chanceAt (int stepOnScreen) const
{
    // The same mapping as in setStepFromMouse, so that a bar shows the step a click on it would
    // set.
    const int k = (int) ((float) numSteps * juce::jlimit (0.0f, 0.99f, (float) stepOnScreen / (float) numSteps));
    return sequence != nullptr ? sequence->probabilityOf (k) : 0.0f;
}

void ChanceSequenceUI::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();

    if (w < 80)
        return;

    const bool light = isLightPalette();
    const auto surface = findColour (theme::shade2ColourId);
    const auto a = surface.withBrightness (light ? 0.45f : 0.25f);
    const auto bk = surface.withBrightness (light ? 0.3f : 0.1f);

    // Each quarter of the width is one beat, fading from A to Bk with a hard edge at the next beat.
    juce::ColourGradient beats (a, 0.0f, 0.0f, bk, (float) w, 0.0f, false);
    beats.addColour (0.25, bk);
    beats.addColour (0.2501, a);
    beats.addColour (0.5, bk);
    beats.addColour (0.501, a);
    beats.addColour (0.75, bk);
    beats.addColour (0.7501, a);
    g.setGradientFill (beats);
    g.fillAll();

    const float stepWidth = (float) (w - 8) / (float) numSteps;
    // Without a sequence this is -1, which matches no step, so no bar is highlighted.
    const int current = sequence != nullptr ? sequence->currentStep.load (std::memory_order_relaxed) : -1;

    for (int i = 0; i < numSteps; ++i)
    {
        const auto c = i == current ? findColour (theme::highlightColourId) : a.withBrightness (light ? 0.3f : 0.6f);
        // Capped 3 pixels above the bottom so that a chance of 0 still leaves a line one pixel
        // high. At a height of 100, 0.25 gives a bar from 76 to 99.
        const float top = juce::jmin ((1.0f - chanceAt (i)) * (float) h, (float) h - 3.0f);
        const juce::Rectangle<float> bar (5.0f + (float) i * stepWidth, top + 1.0f, stepWidth - 2.0f,
                                          juce::jmax ((float) h - 2.0f - top, 1.0f));

        // The gradient spans the whole view rather than the bar, so the shade at a given height is
        // the same in all bars of one colour.
        g.setGradientFill ({ c.withMultipliedBrightness (0.85f), 0.0f, 0.0f, c.withMultipliedBrightness (0.33f), 0.0f,
                             (float) h, false });
        g.fillRect (bar);
        g.setGradientFill ({ c.withMultipliedBrightness (1.05f), 0.0f, 0.0f, c.withMultipliedBrightness (0.75f), 0.0f,
                             (float) h, false });
        g.drawRect (bar, 1.0f);
    }

    // The play position within one measure of the shared transport, whatever its metre.
    const auto position = sharedData->sharedPlayHead.getPosition();
    // Falls back to 0 when the transport has no position, which puts the line at the left edge.
    const double ppq = position.hasValue() ? position->getPpqPosition().orFallback (0.0) : 0.0;
    // At least 1, because the position is divided by it. In 4/4, ppq 5 is 1.25 bars, so the line
    // stands a quarter of the way across.
    const int beatsPerBar = juce::jmax (1, sharedData->sharedPlayHead.getTimeSigNumerator());
    const int x = (int) (std::fmod (ppq / beatsPerBar, 1.0) * w);
    g.setColour (findColour (theme::highlightColourId));
    g.drawVerticalLine (x, 2.0f, (float) h - 2.0f);

    paintEdgeLighting (g, *this);
    paintBackgroundGlow (g, *this);

    g.setColour (findColour (theme::textColourId).withAlpha (0.6f));
    g.setFont (juce::FontOptions (12.0f, juce::Font::italic));
    g.drawText ("Measure", juce::Rectangle<int> (14, 5, 50, 12), juce::Justification::centredLeft, true);

    // A turn of about 90 degrees anticlockwise around a point near the lower left corner, so the
    // label reads upwards and its right-justified end lies near the top.
    const auto pivot = juce::AffineTransform::rotation (-1.57f, 10.0f, (float) h);
    g.addTransform (pivot);
    g.drawText ("Chance", juce::Rectangle<int> (5, h - 10, h - 12, 12), juce::Justification::centredRight, true);
    // The graphics state was not saved, so the inverse transform is what restores the coordinates.
    g.addTransform (pivot.inverted());
}

} // namespace tarnwick
