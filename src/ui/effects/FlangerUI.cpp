/*
 * Lays out two graphs side by side, each framed by a fader on its left and one below it. Both
 * graphs are linked to the parameters of their own faders, the x axis to the one below and the y
 * axis to the one on the left, so a change of the faders' sides must be made in the links too. The
 * constructor creates the graphs before setSize, which runs resized() at once.
 */
#include "ui/effects/FlangerUI.h"

#include "effects/time/FlangerProcessor.h"
#include "ui/graphs/SharedViews.h"

namespace tarnwick
{

juce::Component* FlangerProcessor::createUI()
{
    return new FlangerUI (this);
}

using Side = EffectKnobs::Side;

FlangerUI::FlangerUI (FlangerProcessor* p)
    : KnobsAndGraphEditor (*p, std::unique_ptr<juce::Component> (createWaveGeneratorGraph (p->lfo.generator))),
      scope (createGoniometer (p->leftMeter, p->rightMeter))
{
    linkGraphAxes (waveGraph.get(), *p, FlangerProcessor::freqIndex, FlangerProcessor::depthIndex);
    addIfPresent (*this, scope.get());
    linkGraphAxes (scope.get(), *p, FlangerProcessor::feedbackIndex, FlangerProcessor::spreadIndex);
    setSize (500, 200);
    setTooltip ("Flanger\nA flanger creates a subtle audio doubling effect.  We use stereo spreading and feedback "
                "to heighten the effect.");
}

void FlangerUI::resized()
{
    const int w = getWidth(), h = getHeight();
    const juce::Rectangle<int> graph (15, 0, w / 2 - 20, (int) (h * 0.55f));
    setBoundsIfPresent (waveGraph.get(), graph);
    knobs.placeBeside (FlangerProcessor::freqIndex, graph, Side::below, 15);
    knobs.placeBeside (FlangerProcessor::depthIndex, graph, Side::left, 15);

    // Square knobs under the frequency bar, smaller when the editor is short.
    const int c = graph.getBottom() + 15 + 4;
    // At 500 x 200 the graph is 230 x 110 and c is 129, so the knobs are min (57, 71) = 57 wide;
    // at a height of 150 they shrink to 49.
    const int x = juce::jmin (graph.getWidth() / 4, h - c);
    knobs.placeRow ({ FlangerProcessor::mixIndex, FlangerProcessor::warpIndex, FlangerProcessor::toneIndex,
                      FlangerProcessor::phaseIndex },
                    15.0f, (float) x, c, { x, x });

    const int e = graph.getRight() + 25;
    const juce::Rectangle<int> scopeArea (e, 0, w - e, h - 15);
    setBoundsIfPresent (scope.get(), scopeArea);
    knobs.placeBeside (FlangerProcessor::spreadIndex, scopeArea, Side::left, 15);
    knobs.placeBeside (FlangerProcessor::feedbackIndex, scopeArea, Side::below, 15);
}

} // namespace tarnwick
