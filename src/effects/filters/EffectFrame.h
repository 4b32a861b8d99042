#pragma once

#include "core/processor/InternalPlugin.h"

namespace tarnwick
{

/** What every built-in effect shares: a stereo input bus "In" and a stereo output bus "Out", and the way it
    appends its parameters, in index order, to the list that the base registers with the host. */
class BuiltInEffect : public InternalPlugin
{
protected:
    BuiltInEffect() : InternalPlugin (stereoBuses()) {}
    explicit BuiltInEffect (const BusesProperties& buses) : InternalPlugin (buses) {}

    static BusesProperties stereoBuses()
    {
        return BusesProperties()
            .withInput ("In", juce::AudioChannelSet::stereo(), true)
            .withOutput ("Out", juce::AudioChannelSet::stereo(), true);
    }

    /** Appends a parameter; registration hands it to the host side, which then owns it. */
    MidiParam& appendParameter (MidiParam* param)
    {
        params.add (param);
        return *param;
    }

    /** Appends a proxy that shares the linked parameter's value, identifier and shown name. */
    MidiParam& appendProxy (MidiParam& linked) { return appendParameter (new MidiParam (&linked)); }

    /** The same, shown under a name of its own: the member's short name can be too terse for the effect. */
    MidiParam& appendProxy (MidiParam& linked, const juce::String& shownName)
    {
        auto& proxy = appendProxy (linked);
        proxy.setDisplayName (shownName);
        return proxy;
    }
};

} // namespace tarnwick
