#pragma once

namespace juce
{
class Component;
}

namespace tarnwick
{

class InternalPlugin;

/** The preset search panel for a processor, owned by the caller. Defined with the search panel. */
juce::Component* createSearchPanel (InternalPlugin& processor);

/** The preset browser of a processor, owned by the caller. Defined with the preset browser. */
juce::Component* createPresetBrowser (InternalPlugin& processor);

} // namespace tarnwick
