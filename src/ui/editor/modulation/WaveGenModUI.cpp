/*
 * Joins an LFO's wave graph with knobs bound to its parameters; the graph takes the height left
 * above the knobs and wears the editor's colours.
 */
#include "WaveGenModUI.h"

#include "core/modulation/WaveGenMod.h"
#include "ui/graphs/WaveGeneratorGraph.h"
#include "ui/style/BM_Slider.h"

namespace tarnwick
{

namespace
{
constexpr int bigKnob = 45;
constexpr int smallKnob = 30;
} // namespace

juce::Component* WaveGenMod::createUI()
{
    return new WaveGenModUI (*this);
}

WaveGenModUI::WaveGenModUI (WaveGenMod& lfo)
    : AutoModUI (AutoMod::Ptr (&lfo)), graph (std::make_unique<WaveGeneratorGraph> (lfo.generator))
{
    // In the order of the Knob enum, whose values index the knobs.
    MidiParam* params[numKnobs] { &lfo.freq, &lfo.amp, &lfo.skew, &lfo.phase, &lfo.sync, &lfo.range };

    for (int k = 0; k < numKnobs; ++k)
    {
        knobs[(size_t) k] = std::make_unique<BM_Slider> (params[k]);
        addAndMakeVisible (*knobs[(size_t) k]);
    }

    knobs[ampKnob]->setDisplayName ("%");
    addAndMakeVisible (*graph);
}

WaveGenModUI::~WaveGenModUI() = default;

void WaveGenModUI::paint (juce::Graphics&)
{
    updateShiftedColours();
    // Done after the shift on each paint, so that the graph follows the colours just updated.
    copyAllExplicitColoursTo (*graph);
}

void WaveGenModUI::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    graph->setBounds (0, 0, w, h - 60);

    // The big knobs start at 0, 45, 90 and 135 and end at 180, where the sync knob begins.
    for (int k = freqKnob; k <= phaseKnob; ++k)
        knobs[(size_t) k]->setBounds (bigKnob * k, h - 50, bigKnob, bigKnob);

    knobs[syncKnob]->setBounds (180, h - 45, smallKnob, smallKnob);
    knobs[rangeKnob]->setBounds (215, h - 45, smallKnob, smallKnob);
}

} // namespace tarnwick
