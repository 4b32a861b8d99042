#pragma once

#include "core/modulation/AutoMod.h"
#include "core/processor/InternalPlugin.h"
#include "support/ProcessorRig.h"
#include "ui/style/WidgetRig.h"

#include <atomic>

namespace tarnwick::testing
{

/** A top-level processor with one parameter of its own, whose load or save can be held "busy" at will, as
    a state being applied keeps it. Its modulators run when it is rendered. */
class ModulatedPlugin final : public InternalPlugin
{
public:
    ModulatedPlugin()
        : InternalPlugin (BusesProperties()
                              .withInput ("In", juce::AudioChannelSet::stereo(), true)
                              .withOutput ("Out", juce::AudioChannelSet::stereo(), true))
    {
        params.add (&cutoff);
        setTopLevel (true);
        registerParameters();

        // Its settings load on the load thread first; the views are opened once it is idle.
        for (int i = 0; i < 500 && isBusy(); ++i)
            ProcessorRig::runMessageLoop (std::chrono::milliseconds (10));
    }

    ~ModulatedPlugin() override { stopWorkers(); }

    bool isLoading() const override { return busy.load() || InternalPlugin::isLoading(); }

    void prepare (double, int) override {}
    void processInternal (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    juce::Component* createUI() override { return nullptr; }

    int indexOf (MidiParam& param) { return getParams().indexOf (&param); }
    float depth (MidiParam& param, int modulator) { return param.getValueObject()->getModScalar (modulator); }

    MidiParam& cutoff = *new MidiParam ("Cutoff frequency", { 0.0f, 1.0f }); // owned by the host once registered
    std::atomic<bool> busy { false };
};

/** Lets asynchronous messages, timers and change messages arrive. */
inline void settle (int milliseconds = 30)
{
    ProcessorRig::runMessageLoop (std::chrono::milliseconds (milliseconds));
}

inline void press (juce::Component& listener, juce::Component& target, juce::Point<float> position)
{
    listener.mouseDown (mouseAt (target, position));
}

} // namespace tarnwick::testing
