#pragma once

namespace juce
{
class Component;
}

namespace tarnwick
{

class InternalPlugin;

/** The modulation editor of a processor's modulators, showing modulator `firstShown` first; owned by the
    caller. Defined with the modulation editor. */
juce::Component* createModulationEditor (InternalPlugin& processor, int firstShown);

} // namespace tarnwick
