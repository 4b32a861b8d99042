#include "core/modulation/MetaMod.h"

#include "core/modulation/ModulatorSupport.h"

namespace tarnwick
{

MetaMod::MetaMod()
{
    modType = metaType;
    ParameterSetup (meta).units ("%").defaultPlain (0.0f).startPlain (0.0f);
}

void MetaMod::process (const ModState::Ptr& state)
{
    state->value = meta.getPlainValue() / 100.0f;
}

// The knob's value is kept with the project and in presets, as every other modulator keeps its parameters.
void MetaMod::saveState (juce::ValueTree tree)
{
    saveParameters (tree, { &meta });
}

void MetaMod::loadState (juce::ValueTree tree)
{
    loadParameters (tree, { &meta });
}

} // namespace tarnwick
