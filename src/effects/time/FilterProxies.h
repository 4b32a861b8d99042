#pragma once

#include "effects/filters/AutoFilterProcessor.h"

#include <functional>
#include <vector>

namespace tarnwick
{

/** What the effects that colour their sound with a member auto filter share: proxies of the filter's
    parameters, and an LFO in the owner's own modulator list that sweeps the filter's cutoff. */

/** A proxy that shares source's value, under source's identifier or the one given, showing shownName. */
MidiParam* makeProxy (MidiParam& source, const juce::String& shownName, const juce::String& id = {});

/** One proxy for each of the filter's parameters in its order, named "Filter " and the parameter's shown name;
    shownName may give another shown name for a filter index. The caller appends them to its list. */
std::vector<MidiParam*> makeFilterProxies (AutoFilterProcessor& filter,
                                           const std::function<juce::String (int, const juce::String&)>& shownName);

/** Takes a wave-generator modulator of the owner's list for target, locks it and re-links the four proxies of
    the filter's LFO controls, from firstLfoProxy on, to its "Freq", "Amp", "Skew" and "Phase". A depth of 0
    or more becomes the modulator's depth on target. Returns the modulator, or null. */
juce::ReferenceCountedObjectPtr<AutoMod> linkFilterLfo (InternalPlugin& owner, MidiParam& target, int firstLfoProxy,
                                                        float depth = -1.0f);

} // namespace tarnwick
