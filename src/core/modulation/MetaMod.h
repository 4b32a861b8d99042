#pragma once

#include "core/modulation/AutoMod.h"

namespace tarnwick
{

/** The macro: one knob, "Meta", whose value is the output, so one movement drives every parameter assigned
    to it by that parameter's own amount. It keeps no transport and no state of its own.

    Threads: `process` reads the knob on the audio thread; the knob is a parameter like any other.
*/
class MetaMod final : public AutoMod, public juce::ChangeListener
{
public:
    MetaMod();

    /** Writes "Meta" as -1..1 into the state, which never becomes the current one. */
    void process (const ModState::Ptr& state) override;
    void loadState (juce::ValueTree tree) override;
    void saveState (juce::ValueTree tree) override;
    juce::Component* createUI() override;
    /** The knob needs no hook of its own: `process` reads it every block. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

    MidiParam meta { "Meta", { -100.0f, 100.0f } };

private:
    JUCE_DECLARE_NON_COPYABLE (MetaMod)
};

} // namespace tarnwick

template <>
struct juce::ContainerDeletePolicy<tarnwick::MetaMod> : tarnwick::ModulatorDeletePolicy
{
};
