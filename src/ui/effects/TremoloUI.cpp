/*
 * Builds the tremolo's editor and lays it out: warp and mix share the top row, depth stands at the
 * left, and freq goes under the wave.
 */
#include "ui/effects/TremoloUI.h"

#include "effects/time/TremoloProcessor.h"

namespace tarnwick
{

juce::Component* TremoloProcessor::createUI()
{
    return new TremoloUI (this);
}

using Side = EffectKnobs::Side;

TremoloUI::TremoloUI (TremoloProcessor* p)
    : KnobsAndGraphEditor (*p, std::unique_ptr<juce::Component> (p->lfo.createWaveGraph()))
{
    setSize (450, 200);
    setTooltip ("Tremolo\nA Tremolo creates a subtle audio doubling effect.  We use stereo spreading and feedback "
                "to heighten the effect.");
}

void TremoloUI::resized()
{
    // The 45 px taken off the height are the 25 above the graph and 20 below it for the freq knob:
    // at 450 x 200 the graph spans y 25 to 180.
    const int w = getWidth(), h = getHeight();
    knobs.place (TremoloProcessor::warpIndex, { 20, 0, w / 2 - 25, 20 });
    knobs.place (TremoloProcessor::mixIndex, { w / 2 + 25, 0, w / 2 - 25, 20 });
    knobs.place (TremoloProcessor::depthIndex, { 0, 25, 20, h - 45 });

    const juce::Rectangle<int> graph (20, 25, w - 20 - 5, h - 45);
    setBoundsIfPresent (waveGraph.get(), graph);
    knobs.placeBeside (TremoloProcessor::freqIndex, graph, Side::below, 20);
}

} // namespace tarnwick
