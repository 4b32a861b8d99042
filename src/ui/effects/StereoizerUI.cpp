/*
 * Makes one knob per processor parameter and a goniometer on the two scope queues, and lays them
 * out again on each resize. The constructor calls setSize last, because resized uses the scope.
 * The listener registration lasts from constructor to destructor.
 */
#include "ui/effects/StereoizerUI.h"

#include "effects/filters/StereoizerProcessor.h"
#include "ui/style/StyleSheet.h"

namespace tarnwick
{

StereoizerUI::StereoizerUI (StereoizerProcessor* processorToEdit) : processor (processorToEdit)
{
    processor->addChangeListener (this);

    for (int i = 0; i < processor->getNumParams(); ++i)
    {
        auto* knob = sliders.add (new BM_Slider (processor->getParam (i)));
        knob->owner = processor;
        addAndMakeVisible (knob);
    }

    scope = std::make_unique<Goniometer> (processor->scopeQueues[0], processor->scopeQueues[1]);
    addAndMakeVisible (*scope);
    setSize (400, 300);
}

StereoizerUI::~StereoizerUI()
{
    processor->removeChangeListener (this);
}

void StereoizerUI::paint (juce::Graphics& g)
{
    g.fillAll (findColour (StyleSheet::backgroundColourId));
}

void StereoizerUI::resized()
{
    const int w = getWidth(), h = getHeight();
    scope->setBounds (4, 4, juce::jmax (w - 8, 0), juce::jmax (h - 8, 0));
    scope->toBack();

    // An empty row would divide by zero below.
    if (sliders.isEmpty())
        return;

    int free = juce::jmax (w - 20, 0);
    const int slot = free / sliders.size();
    const int available = juce::jmax (h - 20, 0);
    const int top = juce::jmin (available, 150);
    // At 400 by 300, available is 280 and top 150, so the knobs are 122 high from y 164. With
    // fewer than 9 spare pixels they get no height.
    const int knobHeight = available - top >= 9 ? available - top - 8 : 0;
    const int y = top + 14;
    int x = 10;

    for (auto* knob : sliders)
    {
        const int width = juce::jmin (free, slot);
        knob->setBounds (x + 4, y, juce::jmax (width - 8, 0), knobHeight);
        free -= width;
        x += width;
    }
}

juce::Component* StereoizerProcessor::createUI()
{
    return new StereoizerUI (this);
}

} // namespace tarnwick
