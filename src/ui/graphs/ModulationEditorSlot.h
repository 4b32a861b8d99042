#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnwick
{

class InternalPlugin;

/** A new modulation editor of a processor aimed at one of its parameters, to embed in an effect's editor; the
    caller owns it. Defined with the modulation editors. */
juce::Component* createModulationEditor (InternalPlugin& processor, int targetParameterIndex);

} // namespace tarnwick
