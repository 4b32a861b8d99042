/*
 * Builds the editor of a delay with two taps and keeps its graphs tied to the right parameters.
 * The constructor makes a filter graph for each tap and, where a matching modulator exists, a wave
 * graph, links them to pairs of parameters and then sets the size. A change message from the
 * processor runs updateGraphAxes, which picks gain or resonance for the vertical axis and lays out
 * again, since the knobs under the graph depend on the same choice.
 */
#include "ui/effects/DelayUI.h"

#include "core/modulation/WaveGenMod.h"
#include "core/parameters/MidiParam.h"
#include "effects/time/DelayProcessor.h"
#include "ui/graphs/SharedViews.h"

namespace tarnwick
{

juce::Component* DelayProcessor::createUI()
{
    return new DelayUI (this);
}

namespace
{
using DP = DelayProcessor;

/** "Mix 1" shows as "Mix", "LFO Amt 2" as "Amt". */
juce::String knobCaption (juce::String name)
{
    if (name.endsWith (" 1") || name.endsWith (" 2"))
        name = name.dropLastCharacters (2);

    if (name.startsWith ("LFO "))
        name = name.substring (4);

    return name;
}
} // namespace

DelayUI::DelayUI (DelayProcessor* p) : processor (p), knobs (*this, *p)
{
    for (int i = 0; i < knobs.size(); ++i)
        if (auto* param = p->getParam (i))
            knobs[i]->setDisplayName (knobCaption (param->getDisplayName()));

    for (int tap = 0; tap < DP::numTaps; ++tap)
    {
        auto& filterGraph = filterGraphs[(size_t) tap];
        // The editor owns the graph, and the helpers below accept a null one. The vertical axis is
        // resonance at first; updateGraphAxes at the end swaps in gain where it applies.
        filterGraph.reset (p->getTapFilter (tap).createFilterGraph());
        addIfPresent (*this, filterGraph.get());
        showFilterControls (filterGraph.get(), false);
        linkGraphAxes (filterGraph.get(), *p, tapIndex (tap, DP::sweepOffset), tapIndex (tap, DP::resOffset));
    }

    // A loaded state may leave fewer modulators, or others in their places: such a tap shows no wave.
    for (int tap = 0; tap < DP::numTaps; ++tap)
    {
        if (tap >= p->getNumModulators())
            continue;

        auto modulator = p->getModulator (tap);

        // Tap and modulator share one number. A modulator of another kind leaves the wave graph
        // null, and the layout passes over it.
        if (auto* lfo = dynamic_cast<WaveGenMod*> (modulator.get()))
        {
            auto& waveGraph = waveGraphs[(size_t) tap];
            waveGraph.reset (createWaveGeneratorGraph (lfo->generator));
            linkGraphAxes (waveGraph.get(), *p, tapIndex (tap, DP::lfoFreqOffset), tapIndex (tap, DP::lfoAmountOffset));
            addIfPresent (*this, waveGraph.get());
        }
    }

    processor->addChangeListener (this);
    // Setting the size runs resized at once, so the graphs have to exist by now.
    setSize (750, 400);
    updateGraphAxes();
}

DelayUI::~DelayUI()
{
    processor->removeChangeListener (this);
}

// The parameters of a tap form one block with the same inner order, so tap 1 is reached by adding
// one block length.
int DelayUI::tapIndex (int tap, int which) const
{
    return DP::firstTapIndex + DP::parametersPerTap * tap + which;
}

// A missing parameter counts like an inactive one, and the callers fall back to resonance.
bool DelayUI::usesGain (int tap) const
{
    const int index = tapIndex (tap, DP::filterGainOffset);
    auto* gain = index < processor->getNumParams() ? processor->getParam (index) : nullptr;
    return gain != nullptr && gain->isActive();
}

void DelayUI::updateGraphAxes()
{
    for (int tap = 0; tap < DP::numTaps; ++tap)
        linkGraphAxes (filterGraphs[(size_t) tap].get(), *processor, tapIndex (tap, DP::sweepOffset),
                       tapIndex (tap, usesGain (tap) ? DP::filterGainOffset : DP::resOffset));

    resized();
}

void DelayUI::resized()
{
    const int w = getWidth(), h = getHeight();

    if (w < 100 || h < 200)
        return;

    // At 750 by 400 a row is 20, the graph 280 high and a column 175 wide. The height then adds up
    // to 40 for two knob rows, 280, 20 for the row below, a gap of 8 and 50 for the wave: 398.
    const int row = juce::jmin (h / 12, 20);
    const int graphHeight = h - 6 * row;
    const int g = w - 50, column = g / 4;

    for (int tap = 0; tap < DP::numTaps; ++tap)
    {
        const auto at = [this, tap] (int which) { return tapIndex (tap, which); };
        // Tap 1 starts half the width left of the faders plus a gap further on: at width 750, 346
        // + 8 = 354.
        const int x0 = (int) (((double) (w - 58) * 0.5 + 8.0) * tap);

        knobs.place (at (DP::gainOffset), { x0, 0, column, row });
        knobs.place (at (DP::feedbackOffset), { x0 + column, 0, column, row });
        knobs.place (at (DP::panOffset), { x0, row, column, row });
        knobs.place (at (DP::timeOffset), { x0 + column, row, column, row });

        const juce::Rectangle<int> graph (x0, 2 * row, 2 * column, graphHeight);
        filterAreas[(size_t) tap] = graph;
        setBoundsIfPresent (filterGraphs[(size_t) tap].get(), graph);

        const bool gain = usesGain (tap);

        if (auto* knob = knobs[at (DP::filterGainOffset)])
            knob->setVisible (gain);

        if (gain)
        {
            // Three knobs share the width that two have otherwise: 350 / 3 = 116 each instead of
            // 175.
            const int third = (2 * column) / 3;
            knobs.placeRow ({ at (DP::sweepOffset), at (DP::resOffset), at (DP::filterGainOffset) },
                            (float) graph.getX(), (float) third, graph.getBottom(), { third, row });
        }
        else
        {
            knobs.placeRow ({ at (DP::sweepOffset), at (DP::resOffset) }, (float) graph.getX(), (float) column,
                            graph.getBottom(), { column, row });
        }

        const juce::Rectangle<int> wave (x0 + g / 8, graph.getBottom() + row + 8, column, 50);
        setBoundsIfPresent (waveGraphs[(size_t) tap].get(), wave);
        // Taking off g / 8 leads back to x0, so two knobs of g / 16 fill the space before the
        // wave.
        knobs.place (at (DP::lfoFreqOffset), { wave.getX() - g / 8, wave.getY(), g / 16, wave.getHeight() });
        knobs.place (at (DP::lfoAmountOffset), { wave.getX() - g / 8 + g / 16, wave.getY(), g / 16, wave.getHeight() });
        knobs.place (at (DP::lfoSkewOffset), { wave.getRight(), wave.getY(), g / 16, wave.getHeight() });
        knobs.place (at (DP::lfoPhaseOffset), { wave.getRight() + g / 16, wave.getY(), g / 16, wave.getHeight() });
    }

    // The stored area is used, not the graph's bounds, so the faders have a place even when there
    // is no graph.
    const auto& first = filterAreas[0];
    knobs.place (DP::dryIndex, { w - 42, first.getY(), 20, first.getHeight() });
    knobs.place (DP::wetIndex, { w - 22, first.getY(), 20, first.getHeight() });
}

} // namespace tarnwick
