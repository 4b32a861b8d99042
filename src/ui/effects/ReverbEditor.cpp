/*
 * Builds and lays out two panels, one for the reverb and one for the convolution. In the reverb's
 * panel, clicks on the filter switch and the processor's change messages both end in
 * updateFilterControls, which reads the parameter afresh, so the graphs follow it whoever changed
 * it. Knob sizes come from the height alone, and the graphs take the width that is left. The
 * convolution's strip is painted from the theme colour, its own size and the mouse and focus
 * state, not from the impulse response.
 */
#include "ui/effects/ReverbEditor.h"

#include "core/parameters/MidiParam.h"
#include "core/shared/Theme.h"
#include "effects/time/ConvolutionProcessor.h"
#include "effects/time/ReverbProcessor.h"
#include "ui/graphs/SharedViews.h"
#include "ui/style/BM_Button.h"

namespace tarnwick
{

juce::Component* ReverbProcessor::createUI()
{
    return new Reverb_Editor (this);
}

juce::Component* ConvolutionProcessor::createUI()
{
    return new FIRImpulseFilterUI (this);
}

namespace
{
using RP = ReverbProcessor;
}

//==================================================================================================
// Reverb

Reverb_Editor::Reverb_Editor (ReverbProcessor* p)
    : processor (p),
      filterGraph (p->filter.createFilterGraph()),
      filterButton (std::make_unique<BM_Button> (&p->filter.enabledParam)),
      knobs (*this, *p, juce::jmax (0, p->getNumParams() - 1)) // the filter's LFO phase gets no knob
{
    // The LFO that the reverb made for its filter; opening the editor never adds one.
    waveGraph.reset (createWaveGeneratorGraph (findOwnLfoGenerator (*p)));
    linkGraphAxes (waveGraph.get(), *p, RP::filterLfoFreqIndex, RP::filterLfoAmpIndex);

    addIfPresent (*this, waveGraph.get());
    addIfPresent (*this, filterGraph.get());
    addAndMakeVisible (*filterButton);
    filterButton->onClick = [this] { updateFilterControls(); };

    processor->addChangeListener (this);
    setSize (400, 200);
    // No click or message has come yet, so the graphs get their first state by hand.
    updateFilterControls();
}

Reverb_Editor::~Reverb_Editor()
{
    // The processor must still exist here. An editor left registered would be called after its own
    // end.
    processor->removeChangeListener (this);
}

void Reverb_Editor::updateFilterControls()
{
    // Any value other than exact zero counts as on.
    const bool on = ! juce::exactlyEqual (processor->filter.enabledParam.getValue(), 0.0f);

    for (auto* graph : { filterGraph.get(), waveGraph.get() })
        if (graph != nullptr)
            graph->setEnabled (on);
}

void Reverb_Editor::resized()
{
    const int w = getWidth(), h = getHeight();
    // At a height of 200, b is 66 and y2 is 59, so the second row starts a little above the first
    // row's lower edge.
    const int b = h / 3, y2 = (int) (0.9f * (float) b);
    knobs.place (RP::mixIndex, { b / 2, 0, b, b });
    knobs.place (RP::sizeIndex, { b / 2 + b, 0, b, b });
    knobs.placeRow ({ RP::widthIndex, RP::dampingIndex, RP::preDelayIndex }, 0.0f, (float) b, y2, { b, b });

    const int r = h / 4;
    knobs.placeRow ({ RP::filterFreqIndex, RP::filterFreqIndex + 1, RP::filterLfoFreqIndex, RP::filterLfoAmpIndex },
                    0.0f, (float) r, h - r, { r, r });

    filterButton->setBounds (0, 3 * h / 4 - 15, 15, 15);

    // Without a pre-delay knob, three knob widths stand in for its right edge: at a height of 200,
    // 3 * 66 + 4 = 202.
    const int d = (knobs[RP::preDelayIndex] != nullptr ? knobs[RP::preDelayIndex]->getRight() : 3 * b) + 4;
    setBoundsIfPresent (filterGraph.get(), { d, 0, w - d, 3 * h / 4 });
    setBoundsIfPresent (waveGraph.get(), { d, 3 * h / 4, w - d, h / 4 });
}

void Reverb_Editor::paint (juce::Graphics& g)
{
    // Ends the strip two pixels before the graphs begin.
    const int right = (knobs[RP::preDelayIndex] != nullptr ? knobs[RP::preDelayIndex]->getRight() : 0) + 4 - 2;
    const auto button = filterButton->getBounds();
    const juce::Rectangle<int> strip (button.getX(), button.getY(), juce::jmax (0, right - button.getX()),
                                      button.getHeight());

    g.setColour (findColour (theme::shade2ColourId).withAlpha (0.25f));
    g.fillRect (strip);
    g.setColour (findColour (theme::textColourId).withAlpha (0.66f));
    g.setFont (juce::FontOptions (12.0f, juce::Font::italic));
    g.drawText ("Filter", strip, juce::Justification::centred, true);
}

//==================================================================================================
// Convolution

FIRImpulseFilterUI::IR_Histogram::IR_Histogram (ConvolutionProcessor* p) : processor (p)
{
    setOpaque (true);
    startTimer (500);
}

FIRImpulseFilterUI::IR_Histogram::~IR_Histogram()
{
    stopTimer();
}

void FIRImpulseFilterUI::IR_Histogram::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();

    if (w < 8.0f || h < 8.0f)
        return;

    const auto background = findColour (theme::backgroundColourId);
    auto c1 = background.withMultipliedBrightness (0.5f);
    // The hue shifts with the width: 280 pixels turn it by about 0.019 of the colour circle.
    auto c2 = background.withRotatedHue (w / 15000.0f);

    // Nothing here repaints on hover, so the highlight waits for the next repaint, such as the
    // timer's. Hover and focus multiply: with both, c1 has 0.5 * 1.2 * 1.4 = 0.84 of the
    // background's brightness.
    if (isMouseOverOrDragging (true))
    {
        c1 = c1.withMultipliedBrightness (1.2f);
        c2 = c2.withMultipliedBrightness (1.25f);
    }

    if (hasKeyboardFocus (true))
    {
        c2 = c2.withMultipliedBrightness (1.5f);
        c1 = c1.withMultipliedBrightness (1.4f);
    }

    // The rounded rectangle leaves the corners and a thin edge uncovered, so the plain background
    // goes down first.
    g.fillAll (background);
    g.setGradientFill ({ c1, 0.0f, 0.0f, c2, w, 2.0f * h / 3.0f, true });
    g.fillRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 1.0f);
}

FIRImpulseFilterUI::FIRImpulseFilterUI (ConvolutionProcessor* p) : processor (p), knobs (*this, *p), histogram (p)
{
    addAndMakeVisible (histogram);
    setSize (300, 120);
}

void FIRImpulseFilterUI::resized()
{
    knobs.place (0, { 10, 10, 20, 100 });
    // Hangs from the bottom edge: at a height of 120 it runs from 48 to 118.
    histogram.setBounds (10, getHeight() - 72, getWidth() - 20, 70);
}

} // namespace tarnwick
