/*
 * Shows the step sequence in the upper half and two square knobs in the lower half. The sequence
 * editor works on the processor's own sequence through a pointer, so the processor must outlive
 * this editor.
 */
#include "ui/effects/GaterMachineUI.h"

#include "effects/filters/GaterProcessor.h"

namespace tarnwick
{

juce::Component* GaterProcessor::createUI()
{
    return new GaterMachineUI (this);
}

GaterMachineUI::GaterMachineUI (GaterProcessor* p) : processor (p), sequenceEditor (&p->sequence), knobs (*this, *p)
{
    addAndMakeVisible (sequenceEditor);
    setTooltip ("Gater Machine\nA simple Gater effect, used to stutter short portions of the audio");
    setFocusContainerType (juce::Component::FocusContainerType::focusContainer);
    setWantsKeyboardFocus (true);
    setSize (450, 200);
}

GaterMachineUI::~GaterMachineUI() = default;

void GaterMachineUI::resized()
{
    const int w = getWidth(), h = getHeight();
    sequenceEditor.setBounds (0, 0, w, h / 2);

    // The lower half takes the odd pixel: a height of 201 gives b = 100 and c = 101. Side and step
    // are both c, so the knobs touch.
    const int b = sequenceEditor.getBottom(), c = h - b;
    knobs.placeRow ({ GaterProcessor::attackIndex, GaterProcessor::releaseIndex }, 0.0f, (float) c, b + 5, { c, c });
}

} // namespace tarnwick
