/*
 * Builds the vibrato's editor, with the wave graph in the upper half and the knobs below, and ties
 * the graph's axes to freq and depth.
 */
#include "ui/effects/VibratoUI.h"

#include "effects/time/VibratoProcessor.h"

namespace tarnwick
{

juce::Component* VibratoProcessor::createUI()
{
    return new VibratoUI (this);
}

VibratoUI::VibratoUI (VibratoProcessor* p)
    : KnobsAndGraphEditor (*p, std::unique_ptr<juce::Component> (p->lfo.createWaveGraph()))
{
    linkGraphAxes (waveGraph.get(), *p, VibratoProcessor::freqIndex, VibratoProcessor::depthIndex);
    setSize (450, 200);
}

void VibratoUI::resized()
{
    const int w = getWidth(), h = getHeight();
    setBoundsIfPresent (waveGraph.get(), { 0, 0, w, h / 2 });

    // At 450 x 200 each of the five slots is 90 px wide and 92 high from y 104, which leaves 4 px
    // free at the bottom.
    const float x = (float) w / 5.0f;
    knobs.placeRow ({ VibratoProcessor::mixIndex, VibratoProcessor::freqIndex, VibratoProcessor::delayIndex,
                      VibratoProcessor::depthIndex, VibratoProcessor::warpIndex },
                    0.0f, x, h / 2 + 4, { (int) x, h / 2 - 8 });
}

} // namespace tarnwick
