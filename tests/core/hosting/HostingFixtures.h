#pragma once

#include "core/hosting/EffectsHost.h"
#include "core/hosting/InternalPluginTypes.h"
#include "core/processor/GainProcessor.h"
#include "support/BareProcessor.h"
#include "support/ProcessorRig.h"

#include <atomic>
#include <chrono>
#include <functional>

namespace tarnwick::testing
{

/** The menu description of the gain effect. */
inline juce::PluginDescription gainDescription()
{
    return makeInternalPluginDescription (*findInternalPluginType (InternalPluginType::gain));
}

/** Turns the message loop until the condition holds or the time is up; returns whether it held. */
inline bool waitUntil (const std::function<bool()>& condition, int timeoutMs = 10000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        ProcessorRig::runMessageLoop (std::chrono::milliseconds (5));
    }

    return true;
}

/** A stand-in for another maker's plug-in with one fixed layout: it scales its channels by a gain, counts its
    blocks and records how many channels it was given. Its parameters are a frequency shown as whole numbers
    from 20 to 20000, a two-word mode, and plain extras up to the number asked for. */
class FakeHostedPlugin final : public tarnwick::testing::BarePluginInstance
{
public:
    FakeHostedPlugin (juce::AudioChannelSet layoutToKeep, int numParameters, float gainToApply)
        : tarnwick::testing::BarePluginInstance (
            BusesProperties().withInput ("In", layoutToKeep, true).withOutput ("Out", layoutToKeep, true)),
          layout (layoutToKeep),
          gain (gainToApply)
    {
        const auto wholeNumber = [] (float value, int) { return juce::String (juce::roundToInt (value)); };
        addHostedParameter (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "freq", 1 }, "Frequency", juce::NormalisableRange<float> (20.0f, 20000.0f), 1000.0f,
            juce::AudioParameterFloatAttributes().withStringFromValueFunction (wholeNumber).withLabel ("Hz")));
        addHostedParameter (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "mode", 1 }, "Mode",
                                                                          juce::StringArray { "Low", "High" }, 1));

        for (int i = 2; i < numParameters; ++i)
            addHostedParameter (std::make_unique<juce::AudioParameterFloat> (
                juce::ParameterID { "extra" + juce::String (i), 1 }, "Extra " + juce::String (i),
                juce::NormalisableRange<float> (0.0f, 1.0f), 0.25f));
    }

    const juce::String getName() const override { return "Fake Effect"; }
    void fillInPluginDescription (juce::PluginDescription& d) const override
    {
        d.name = d.descriptiveName = getName();
        d.pluginFormatName = "VST3";
        d.category = "Fx";
        d.fileOrIdentifier = "/nowhere/Fake.vst3";
        d.uniqueId = 0x7e57;
    }

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        return layouts.getMainInputChannelSet() == layout && layouts.getMainOutputChannelSet() == layout;
    }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        channelsSeen = buffer.getNumChannels();
        buffer.applyGain (gain);
        ++blocks;
    }

    bool acceptsMidi() const override { return false; }

    void getStateInformation (juce::MemoryBlock& data) override
    {
        // As a large plug-in's save takes a while, when asked to.
        if (const int delayMs = saveDelayMs; delayMs > 0)
            juce::Thread::sleep (delayMs);

        const auto value = getParameters()[0]->getValue();
        data.replaceAll (&value, sizeof (value));
    }

    void setStateInformation (const void* data, int size) override
    {
        if (size == (int) sizeof (float))
            getParameters()[0]->setValue (*static_cast<const float*> (data));
    }

    juce::AudioChannelSet layout;
    float gain;
    std::atomic<int> blocks { 0 }, channelsSeen { 0 }, saveDelayMs { 0 };
};

/** An effects host driven block by block as the processor drives it, with a constant input on every channel. */
struct ChainRig
{
    explicit ChainRig (int blockSizeToUse = 512) : blockSize (blockSizeToUse) { host.prepare (sampleRate, blockSize); }

    /** One block of the given input value on both channels, through the chain. */
    juce::AudioBuffer<float> process (float input, int numSamples = -1, int numChannels = 2)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples < 0 ? blockSize : numSamples);

        for (int channel = 0; channel < numChannels; ++channel)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), input, buffer.getNumSamples());

        juce::MidiBuffer midi;
        host.process (buffer, midi);
        return buffer;
    }

    /** Runs blocks for this long, so that nodes, fades and ramps settle. */
    void settle (float input, double seconds)
    {
        for (int done = 0; done < (int) (seconds * sampleRate); done += blockSize)
            process (input);
    }

    /** Gives slot index the description and waits for its reload. */
    bool load (int index, const juce::PluginDescription& description)
    {
        host.getSlot (index)->setPluginDescription (description, true);
        return waitUntil ([&]
                          { return host.getEffect (index)->getPluginDescription().uniqueId == description.uniqueId; });
    }

    GainProcessor* gainIn (int index) { return dynamic_cast<GainProcessor*> (host.getPluginInstance (index)); }

    double sampleRate = 48000.0;
    int blockSize;
    EffectsHost host;
};

} // namespace tarnwick::testing
