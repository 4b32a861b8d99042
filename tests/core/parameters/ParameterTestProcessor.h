#pragma once

#include "core/parameters/ObjectWithParamArray.h"

#include "support/BareProcessor.h"

namespace tarnwick::test
{

/** A bare processor that registers parameters with JUCE, as a host-facing processor does. */
class ParameterTestProcessor final : public tarnwick::testing::BareProcessor, public ObjectWithParamArray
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
