#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tarnwick::testing
{

/** A processor that does nothing: no editor, no programs, no state, its input passed through. Test
    processors derive from it, or from a hosted plug-in made the same way, and override only what they show. */
template <typename Base>
class Bare : public Base
{
public:
    using Base::Base;

    const juce::String getName() const override { return "Bare"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

using BareProcessor = Bare<juce::AudioProcessor>;
using BarePluginInstance = Bare<juce::AudioPluginInstance>;

} // namespace tarnwick::testing
