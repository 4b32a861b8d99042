/*
 * Builds a spectrum view over a row of four knobs, each bound directly to one of the processor's
 * band parameters. The analyser may supply no view, so each use of spectrum checks for null, and
 * the plain background is painted either way.
 */
#include "ui/effects/MultiBandEQ_UI.h"

#include "core/shared/Theme.h"
#include "effects/filters/MultiBandEQProcessor.h"
#include "ui/graphs/GraphPainters.h"
#include "ui/style/BM_Slider.h"

namespace tarnwick
{

juce::Component* MultiBandEQProcessor::createUI()
{
    return new MultiBandEQ_UI (this);
}

MultiBandEQ_UI::MultiBandEQ_UI (MultiBandEQProcessor* eq)
    : processor (eq),
      knobs { std::make_unique<BM_Slider> (&eq->low), std::make_unique<BM_Slider> (&eq->mid),
              std::make_unique<BM_Slider> (&eq->midHi), std::make_unique<BM_Slider> (&eq->hi) }
{
    setName ("MultiBand EQ");
    setFocusContainerType (FocusContainerType::focusContainer);
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    spectrum.reset (processor->fft.createUI());

    if (spectrum != nullptr)
        addAndMakeVisible (*spectrum);

    for (auto& knob : knobs)
        addAndMakeVisible (*knob);

    // Setting the size last means the first resized call finds all children in place.
    setSize (450, 250);
}

MultiBandEQ_UI::~MultiBandEQ_UI() = default;

void MultiBandEQ_UI::resized()
{
    if (spectrum != nullptr)
        spectrum->setBoundsRelative (0.0f, 0.0f, 1.0f, 0.58f);

    // Each knob takes a quarter of the width. At 450 by 250 the knobs start at 150, just below the
    // spectrum, which ends at 145.
    for (size_t i = 0; i < knobs.size(); ++i)
        knobs[i]->setBoundsRelative (0.25f * (float) i, 0.6f, 0.25f, 0.4f);
}

void MultiBandEQ_UI::paint (juce::Graphics& g)
{
    // The spectrum view sits at the editor's origin, so its bounds serve as the glow's area.
    const auto area = juce::Rectangle<int> (getWidth(), juce::roundToInt ((float) getHeight() * 0.58f));
    g.setColour (findColour (theme::graphBackgroundColourId));
    g.fillRect (area);

    if (spectrum != nullptr)
    {
        paintBackgroundGlow (g, *spectrum);
        paintEdgeLighting (g, *spectrum);
    }
}

} // namespace tarnwick
