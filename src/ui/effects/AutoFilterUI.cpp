/*
 * Builds one knob per processor parameter, a response graph and a modulation editor for the
 * cutoff, and keeps them in step with the filter's shape. A change message from the processor
 * picks the graph's vertical parameter again, renames the knobs and lays out. Whether gainDb is
 * active decides both that parameter and the number of knobs in the row.
 */
#include "ui/effects/AutoFilterUI.h"

#include "effects/filters/AutoFilterProcessor.h"
#include "ui/graphs/ModulationEditorSlot.h"

namespace tarnwick
{

namespace
{
constexpr int knobRowHeight = 17;
constexpr int shortNameLength = 10;
} // namespace

AutoFilterUI::AutoFilterUI (AutoFilterProcessor* processorToEdit) : processor (processorToEdit)
{
    modEditor.reset (createModulationEditor (*processor, AutoFilterProcessor::freqIndex));
    setName ("filter control");
    getProperties().set ("miniview", true);
    addAndMakeVisible (*modEditor);

    syncButton.setSize (40, 17);
    syncButton.setClickingTogglesState (true);
    syncButton.onClick = [this] { processor->useHostTransport = syncButton.getToggleState(); };

    setFocusContainerType (juce::Component::FocusContainerType::focusContainer);
    setWantsKeyboardFocus (true);

    // The knobs are stored in parameter order, so the processor's index constants and
    // updateSliderNames can address them directly.
    for (int i = 0; i < processor->getNumParams(); ++i)
    {
        auto* knob = sliders.add (new BM_Slider (processor->getParam (i)));
        knob->owner = processor;
        addAndMakeVisible (knob);
    }

    // OwnedArray returns null for an index out of range, hence the test here and in resized.
    if (auto* mix = sliders[AutoFilterProcessor::mixIndex])
        mix->style = juce::Slider::LinearVertical;

    graph = std::make_unique<FilterGraph> (processor);
    addAndMakeVisible (*graph);
    graph->typeSelector.setVisible (true);
    graph->typeSelector.toFront (false);
    graph->showControlsOnHover = true;
    graph->refreshFromProcessor();

    // The vertical axis follows the shape from the start, as every later change message has it.
    linkGraphAxes();

    // Registered once the graph exists, because the callback uses it without a test. setSize
    // follows for the same reason: it runs resized, which needs both the graph and modEditor.
    processor->addChangeListener (this);
    setSize (550, 420);
    updateSliderNames();
}

AutoFilterUI::~AutoFilterUI()
{
    // The processor must still be alive here, and it must not call back into an editor whose
    // members are going.
    processor->removeChangeListener (this);
}

void AutoFilterUI::linkGraphAxes()
{
    graph->xParam = &processor->freq;
    graph->yParam = processor->gainDb.isActive() ? &processor->gainDb : &processor->res;
}

void AutoFilterUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    linkGraphAxes();
    updateSliderNames();
}

void AutoFilterUI::updateSliderNames()
{
    for (int i = 0; i < sliders.size(); ++i)
    {
        auto* parameter = processor->getParam (i);

        if (parameter == nullptr)
            continue;

        if (const auto name = parameter->getName (shortNameLength); name != sliders[i]->getName())
        {
            sliders[i]->setName (name);
            sliders[i]->updateNameLabel();
        }
    }

    // Runs even when no name changed, since the gain knob may have to appear or go.
    resized();
}

void AutoFilterUI::resized()
{
    const int w = getWidth(), h = getHeight();

    // Too small for the full layout: the graph covers everything else, and the false leaves
    // keyboard focus where it is.
    if (w < 550 || h < 420)
    {
        graph->setBounds (getLocalBounds());
        graph->toFront (false);
        return;
    }

    graph->setBounds (0, 0, w - 30, (int) (h * 0.45));

    if (auto* mix = sliders[AutoFilterProcessor::mixIndex])
        mix->setBounds (w - 25, 4, 20, (int) (h * 0.45 - 8));

    // At 550 x 420 the graph is 520 x 189. With gain, three knobs of 173 pixels sit under it;
    // without, two of 260. The modulation editor then starts at 189 + 17 + 4 = 210.
    const bool withGain = processor->gainDb.isActive();

    if (auto* gain = sliders[AutoFilterProcessor::gainIndex])
        gain->setVisible (withGain);

    const int shown = withGain ? 3 : 2;
    const int knobWidth = graph->getWidth() / shown;

    // Takes consecutive indexes from freqIndex, so this row depends on the order of the
    // processor's parameters.
    for (int k = 0; k < shown; ++k)
        if (auto* knob = sliders[AutoFilterProcessor::freqIndex + k])
            knob->setBounds (graph->getX() + k * knobWidth, graph->getBottom(), knobWidth, knobRowHeight);

    const int top = sliders[AutoFilterProcessor::freqIndex] != nullptr
                        ? sliders[AutoFilterProcessor::freqIndex]->getBottom() + 4
                        : graph->getBottom() + 4;
    modEditor->setBounds (0, top, w, h - top);
    modEditor->toFront (false);
}

juce::Component* AutoFilterProcessor::createUI()
{
    return new AutoFilterUI (this);
}

} // namespace tarnwick
