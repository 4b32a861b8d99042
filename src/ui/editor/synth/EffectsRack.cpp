/*
 * Keeps a row of effect panels bound to the slots of the host that the referencer follows. A
 * message from the referencer leads to updatePanels, which hands each panel its slot; panels whose
 * slot is unchanged ignore the call.
 */
#include "EffectsRack.h"

namespace tarnwick
{

EffectsRack::EffectsRack (EffectsHost* host) : referencer (new EffectsReferencer (nullptr))
{
    referencer->setHost (host);

    setName ("Effects Rack");
    setComponentID ("Control" + juce::String (5));
    setFocusContainerType (juce::Component::FocusContainerType::focusContainer);
    setWantsKeyboardFocus (false);
    setInterceptsMouseClicks (false, true);

    for (int i = 0; i < numPanels; ++i)
    {
        panels[(size_t) i] = std::make_unique<EffectPanel> (host != nullptr ? host->getSlot (i) : nullptr);
        addAndMakeVisible (*panels[(size_t) i]);
    }

    referencer->addChangeListener (this);
    updatePanels();
    setSize (400, 200);
}

EffectsRack::~EffectsRack()
{
    referencer->removeChangeListener (this);
}

void EffectsRack::updatePanels()
{
    auto* host = referencer->getHost();

    // Without a host the panels stay on the slots they had.
    if (host == nullptr)
        return;

    for (int i = numPanels - 1; i >= 0; --i)
        panels[(size_t) i]->setReferencer (host->getSlot (i).get());
}

void EffectsRack::resized()
{
    // The cell stays fractional so rounding does not add up: at width 402 it is 100.5, and the
    // panels start at 0, 100, 201 and 301.
    const float cell = (float) getWidth() / (float) numPanels;

    for (int i = 0; i < numPanels; ++i)
        panels[(size_t) i]->setBounds ((int) ((float) i * cell), 0, (int) cell, getHeight());
}

void EffectsRack::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == referencer.get())
        updatePanels();
}

} // namespace tarnwick
