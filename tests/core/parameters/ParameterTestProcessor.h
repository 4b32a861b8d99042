#pragma once

#include "core/parameters/ObjectWithParamArray.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace tarnwick::test
{

/** A bare processor that registers parameters with JUCE, as a host-facing processor does. */
class ParameterTestProcessor final : public juce::AudioProcessor, public ObjectWithParamArray
{
public:
    /** Registers the parameter (the processor takes ownership) and lists it. */
    MidiParam& add (MidiParam* param)
    {
        addParameter (param);
        params.add (param);
        return *param;
    }

    const juce::String getName() const override { return "Test"; }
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

/** Records what the host hears from one parameter. */
struct HostEar : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float newValue) override
    {
        values.push_back (newValue);
        onMessageThread = onMessageThread && juce::MessageManager::existsAndIsCurrentThread();
    }

    void parameterGestureChanged (int, bool starting) override { gestures.push_back (starting); }

    std::vector<float> values;
    std::vector<bool> gestures;
    bool onMessageThread = true;
};

/** Lets queued messages run, as the message loop would between the user's actions. */
inline void runMessages (int milliseconds = 20)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

} // namespace tarnwick::test
