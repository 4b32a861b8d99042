/*
 * Builds the chorus editor, lays its wave and knobs out by the window size, and draws the centre
 * and delay marks over them.
 */
#include "ui/effects/ChorusUI.h"

#include "effects/time/ChorusProcessor.h"

namespace tarnwick
{

juce::Component* ChorusProcessor::createUI()
{
    return new ChorusUI (this);
}

ChorusUI::ChorusUI (ChorusProcessor* p)
    : KnobsAndGraphEditor (*p, std::unique_ptr<juce::Component> (p->lfo.createWaveGraph())), processor (p)
{
    setSize (450, 200);
}

ChorusUI::~ChorusUI() = default;

void ChorusUI::resized()
{
    const int w = getWidth(), h = getHeight();
    setBoundsIfPresent (waveGraph.get(), { 0, 0, w, h / 2 });

    const int q = w / 4;
    knobs.placeRow ({ ChorusProcessor::mixIndex, ChorusProcessor::freqIndex, ChorusProcessor::delayIndex,
                      ChorusProcessor::depthIndex },
                    0.0f, (float) q, h / 2 + 4, { q, h / 2 - 8 });
    knobs.updateNameLabels();
}

float ChorusUI::delayMarkX() const
{
    const int length = processor->getDelayRingLength();

    // Without a ring there is nothing to divide by, so the mark falls on the centre line.
    if (length <= 0)
        return 0.5f * (float) getWidth();

    // With a ring of 1000 samples, a delay of 0 stands at the centre and one of 250 halfway to the
    // left edge.
    return (0.5f - processor->getCurrentDelaySamples() / ((float) length * 0.5f)) * (float) getWidth();
}

void ChorusUI::paintOverChildren (juce::Graphics& g)
{
    g.setColour (juce::Colours::white);
    g.drawVerticalLine (getWidth() / 2, 0.0f, 40.0f);
    g.setColour (juce::Colours::yellowgreen);
    g.drawVerticalLine ((int) delayMarkX(), 0.0f, 40.0f);
}

} // namespace tarnwick
