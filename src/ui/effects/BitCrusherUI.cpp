/*
 * Lays out the crusher's knobs around three graphs and connects each graph's axes to a pair of
 * parameters. Change messages from the processor and from its noise filter both end in
 * refreshFromProcessor, which selects gain or resonance as the filter graph's second axis, updates
 * the noise button and lays out again. User actions travel the other way, from button, knobs and
 * graphs into the parameters.
 */
#include "ui/effects/BitCrusherUI.h"

#include "core/parameters/MidiParam.h"
#include "core/shared/Theme.h"
#include "effects/time/BitCrusherProcessor.h"
#include "ui/graphs/SharedViews.h"
#include "ui/style/XY_Graph.h"

namespace tarnwick
{

juce::Component* BitCrusherProcessor::createUI()
{
    return new BitCrusherUI (this);
}

namespace
{
using BC = BitCrusherProcessor;

enum BitCrusherKnob : int
{
    // The other names count up from filterFreqIndex, so the processor must keep these seven
    // parameters adjacent and in this order.
    filterFreqKnob = BC::filterFreqIndex,
    filterResKnob,
    filterGainKnob,
    lfoFreqKnob,
    lfoAmountKnob,
    lfoWarpKnob,
    lfoPhaseKnob
};

constexpr int noiseOffIcon = 57, noiseOnIcon = 58;
} // namespace

BitCrusherUI::BitCrusherUI (BitCrusherProcessor* p)
    : processor (p),
      knobs (*this, *p),
      filterGraph (p->noiseFilter.createFilterGraph()),
      scope (createGoniometer (p->meterQueues[0], p->meterQueues[1]))
{
    getProperties().set ("miniview", true);

    addIfPresent (*this, filterGraph.get());
    linkGraphAxes (filterGraph.get(), *p, filterFreqKnob, filterResKnob);
    showFilterControls (filterGraph.get(), true);

    // The noise filter's curve shows while the crusher is on, whatever the filter's own switch.
    if (auto* graph = dynamic_cast<XY_Graph*> (filterGraph.get()))
        graph->setPlugin (p);

    // The processor's own LFO on the filter's frequency; opening the editor never adds a modulator.
    waveGraph.reset (createWaveGeneratorGraph (findOwnLfoGenerator (*p)));
    linkGraphAxes (waveGraph.get(), *p, lfoFreqKnob, lfoAmountKnob);
    addIfPresent (*this, waveGraph.get());

    addIfPresent (*this, scope.get());
    linkGraphAxes (scope.get(), *p, BC::bitsIndex, BC::rateReductionIndex);

    const auto off = makeOutlinedIcon (noiseOffIcon, juce::Colours::orange.withSaturation (0.4f), 2.0f);
    const auto on = makeOutlinedIcon (noiseOnIcon, juce::Colours::lightgreen, 2.0f);
    // The button keeps its own copies of the drawables, so the local ones may go when the
    // constructor ends. The last image is the one for the toggled-on state.
    noiseButton.setImages (off.get(), nullptr, nullptr, nullptr, on.get());
    noiseButton.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    noiseButton.setClickingTogglesState (true);
    noiseButton.setWantsKeyboardFocus (false);
    // The toggle state has already flipped when onClick runs, so this writes the new state.
    noiseButton.onClick = [this] { processor->noiseMode.setPlainValue (noiseButton.getToggleState() ? 1.0f : 0.0f); };
    addAndMakeVisible (noiseButton);

    knobs.setDisplayNames ({ { BC::rateReductionIndex, "Rate Redux" },
                             { filterFreqKnob, "Freq" },
                             { filterResKnob, "Res" },
                             { filterGainKnob, "Gain" },
                             { lfoFreqKnob, "Freq" },
                             { lfoAmountKnob, "%" },
                             { lfoWarpKnob, "Skew" },
                             { lfoPhaseKnob, "Phase" } });

    processor->addChangeListener (this);
    // The noise filter broadcasts separately, and a change of its type can alter which knobs are
    // needed.
    processor->noiseFilter.addChangeListener (this);
    // The component has no size yet, so the layout made here is the small one; setSize then brings
    // the full one.
    refreshFromProcessor();
    setSize (620, 300);
}

BitCrusherUI::~BitCrusherUI()
{
    // Both registrations are undone while the processor and its filter still exist.
    processor->noiseFilter.removeChangeListener (this);
    processor->removeChangeListener (this);
}

bool BitCrusherUI::filterUsesGain() const
{
    // A missing gain parameter counts as a filter without gain.
    auto* gain = processor->getParam (filterGainKnob);
    return gain != nullptr && gain->isActive();
}

void BitCrusherUI::refreshFromProcessor()
{
    // A filter type with a gain steers the gain from the graph instead of the resonance.
    linkGraphAxes (filterGraph.get(), *processor, filterFreqKnob, filterUsesGain() ? filterGainKnob : filterResKnob);
    // Any value other than 0 shows as on. No notification is sent, so showing the parameter does
    // not write it back.
    noiseButton.setToggleState (! juce::exactlyEqual (processor->noiseMode.getPlainValue(), 0.0f),
                                juce::dontSendNotification);
    // Needed even at an unchanged size, because the gain knob's visibility and the places of its
    // neighbours depend on the filter type.
    resized();
}

void BitCrusherUI::resized()
{
    const int w = getWidth(), h = getHeight();

    // Below the full size the scope fills the editor and is raised over the other controls, which
    // keep their earlier bounds.
    if (w < 620 || h < 300)
    {
        setBoundsIfPresent (scope.get(), getLocalBounds());

        if (scope != nullptr)
            scope->toFront (false);

        return;
    }

    using Side = EffectKnobs::Side;
    // A square with 15 pixels free on its left and below for the two knobs. At 620 x 300 it is 285
    // wide and ends at 300, which puts left at 310 and x0 at 435.
    const juce::Rectangle<int> scopeArea (15, 0, h - 15, h - 15);
    setBoundsIfPresent (scope.get(), scopeArea);
    knobs.placeBeside (BC::rateReductionIndex, scopeArea, Side::left, 15);
    knobs.placeBeside (BC::bitsIndex, scopeArea, Side::below, 15);

    const int side = h / 3, left = scopeArea.getRight() + 10;
    knobs.place (BC::noiseIndex, { left, h / 12, side, side });
    knobs.place (BC::spreadIndex, { left, h / 12 + h / 2, side, side });

    const int x0 = left + side + 25;
    // The graphs end 24 pixels before the right edge, level with the noise button and clear of the
    // mix fader. At 620 wide that is 435 + 161 = 596.
    const int graphWidth = (int) ((float) w - (float) x0 - 20.0f - 4.0f);
    noiseButton.setBounds ((int) ((float) w - 64.0f), 0, 40, 25);
    const juce::Rectangle<int> filterArea (x0, noiseButton.getBottom() + 2, graphWidth, h / 2 + 10);
    setBoundsIfPresent (filterGraph.get(), filterArea);

    if (auto* gain = knobs[filterGainKnob])
        gain->setVisible (filterUsesGain());

    // With a gain, the gain knob takes the place beside the graph and frequency and resonance
    // share the row below it; otherwise resonance stands beside the graph.
    if (filterUsesGain())
    {
        knobs.placeBeside (filterGainKnob, filterArea, Side::left, 15);
        const int halfWidth = filterArea.getWidth() / 2;
        knobs.place (filterFreqKnob, { filterArea.getX(), filterArea.getBottom(), halfWidth, 15 });
        knobs.place (filterResKnob, { filterArea.getX() + halfWidth, filterArea.getBottom(), halfWidth, 15 });
    }
    else
    {
        knobs.placeBeside (filterResKnob, filterArea, Side::left, 15);
        knobs.placeBeside (filterFreqKnob, filterArea, Side::below, 15);
    }

    // Read after the frequency knob has been placed, since the wave graph hangs from its lower
    // edge.
    const int freqBottom =
        knobs[filterFreqKnob] != nullptr ? knobs[filterFreqKnob]->getBottom() : filterArea.getBottom();
    // Leaves 15 pixels at the bottom for the LFO knobs: at a height of 300 with freqBottom at 202,
    // the area runs from 206 to 285.
    const juce::Rectangle<int> waveArea (x0, freqBottom + 4, graphWidth, h - freqBottom - 15 - 4);
    setBoundsIfPresent (waveGraph.get(), waveArea);
    knobs.placeBeside (lfoWarpKnob, waveArea, Side::left, 15);

    const int third = waveArea.getWidth() / 3;
    knobs.placeRow ({ lfoFreqKnob, lfoAmountKnob }, (float) waveArea.getX(), (float) third, waveArea.getBottom(),
                    { third, 15 });
    knobs.place (lfoPhaseKnob, { waveArea.getX() + (2 * waveArea.getWidth()) / 3, waveArea.getBottom(), third, 15 });

    knobs.place (BC::mixIndex, { w - 20, 0, 20, h - 15 });
}

void BitCrusherUI::paint (juce::Graphics& g)
{
    if (getWidth() < 100 || getHeight() < 100 || filterGraph == nullptr)
        return;

    const auto f = filterGraph->getBounds();
    const auto b = noiseButton.getBounds();
    // The caption runs from the filter graph's left edge to 2 pixels before the button: 161 - 40 -
    // 2 = 119 pixels at the default size. With less than 60 left it is dropped.
    const int s = f.getWidth() - b.getWidth() - 2;

    if (s < 60)
        return;

    const juce::Rectangle<int> caption (f.getX(), b.getY(), s, b.getHeight());
    g.setColour (findColour (theme::shade1ColourId));
    g.fillRect (caption);
    g.setColour (findColour (theme::textColourId));
    g.drawText ("Noise Mode", caption, juce::Justification::centred, false);
}

} // namespace tarnwick
