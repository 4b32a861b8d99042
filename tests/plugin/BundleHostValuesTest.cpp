// What a host reads of the built bundle's parameters: values restored with a state are there the moment the
// restore returns, and two parameters that share one value never drift apart in the host's eyes.

#include "core/hosting/EffectsHost.h"
#include "core/hosting/InternalPluginTypes.h"
#include "support/StandInService.h"
#include "support/TransportPlayHead.h"
#include "support/Vst3Bundle.h"
#include "synth/SynthRig.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace tarnwick;
using namespace std::chrono_literals;

namespace
{

constexpr float sameValue = 1.0e-4f;

/** A state of the synth with built-in effects in its first two slots and the last two empty, so that the
    slots' proxies stand for effects' parameters and for nothing. */
juce::MemoryBlock stateWithTwoEffects()
{
    SynthRig s { 48000.0, 512 };
    auto* host = s.synth.getEffectsHost();
    const int effects[] = { InternalPluginType::delay, InternalPluginType::chorus };

    for (int slot = 0; slot < 2; ++slot)
        host->getSlot (slot)->setPluginDescription (
            makeInternalPluginDescription (*findInternalPluginType (effects[slot])), true);

    EXPECT_TRUE (waitUntil ([&] { return host->getPluginInstance (1) != nullptr && ! host->isLoading(); }));
    SynthRig::waitUntilIdle (s.synth);

    juce::MemoryBlock state;
    s.synth.getStateInformation (state);
    return toVst3HostState (state);
}

/** The plug-in's own parameters, without those that JUCE's VST 3 layer adds (bypass, MIDI controllers). */
juce::Array<juce::AudioProcessorParameter*> ownParameters (juce::AudioProcessor& instance)
{
    juce::Array<juce::AudioProcessorParameter*> own;

    for (auto* parameter : instance.getParameters())
        if (parameter->isAutomatable() && parameter->getName (64) != "Bypass")
            own.add (parameter);

    return own;
}

std::vector<float> hostViews (juce::AudioProcessor& instance)
{
    std::vector<float> values;

    for (auto* parameter : ownParameters (instance))
        values.push_back (parameter->getValue());

    return values;
}

/** The names of the parameters whose host view differs from the one given. */
juce::StringArray differing (juce::AudioProcessor& instance, const std::vector<float>& expected)
{
    juce::StringArray names;
    const auto parameters = ownParameters (instance);

    for (int i = 0; i < parameters.size(); ++i)
        if (std::abs (parameters[i]->getValue() - expected[(size_t) i]) > sameValue)
            names.add (parameters[i]->getName (64));

    return names;
}

/** The plain value that the bundle's own save holds for a parameter's state child. */
float savedValue (juce::AudioProcessor& instance, const juce::String& child)
{
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);
    const auto state = fromVst3HostState (hostState);
    return (float) juce::ValueTree::readFromData (state.getData(), state.getSize()).getChildWithName (child)["value"];
}

/** The bundle playing in a host, with the two parameters that share one value. */
struct SharedPairHost
{
    SharedPairHost()
    {
        if (instance == nullptr)
            return;

        filterFreq = findParameter (*instance, "Filter Freq");
        modWheel = findParameter (*instance, "Mod Wheel");
        playHead.setSampleRate (48000.0);
        instance->setPlayHead (&playHead);
        instance->prepareToPlay (48000.0, 256);
    }

    ~SharedPairHost()
    {
        if (instance == nullptr)
            return;

        instance->releaseResources();
        instance->setPlayHead (nullptr);
    }

    bool ready() const { return instance != nullptr && filterFreq != nullptr && modWheel != nullptr; }

    void play (int blocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();
            midi.clear();
            instance->processBlock (buffer, midi);
            playHead.advance (256);
        }
    }

    /** Long enough for the plug-in's reports to reach the host and the host's echoes to come back. */
    void settle()
    {
        for (int round = 0; round < 4; ++round)
        {
            ProcessorRig::runMessageLoop (30ms);
            play (2);
        }
    }

    std::unique_ptr<juce::AudioPluginInstance> instance = loadVst3Bundle (TARNWICK_VST3_BUNDLE);
    juce::AudioProcessorParameter* filterFreq = nullptr;
    juce::AudioProcessorParameter* modWheel = nullptr;
    TransportPlayHead playHead;
    juce::AudioBuffer<float> buffer { 2, 256 };
    juce::MidiBuffer midi;
};

} // namespace

TEST (Validator, EveryParameterReadsBackTheRestoredStateTheMomentTheRestoreReturns)
{
    // A new instance (its slots empty), and one given effects in two slots first.
    for (bool withEffects : { false, true })
    {
        SCOPED_TRACE (withEffects ? "two slots hold effects" : "every slot empty");
        auto instance = loadVst3Bundle (TARNWICK_VST3_BUNDLE);
        ASSERT_NE (instance, nullptr);

        if (withEffects)
        {
            const auto state = stateWithTwoEffects();
            instance->setStateInformation (state.getData(), (int) state.getSize());
        }

        ProcessorRig::runMessageLoop (bundleSettleTime);

        juce::MemoryBlock first;
        instance->getStateInformation (first);
        const auto firstViews = hostViews (*instance);
        const auto parameters = ownParameters (*instance);
        ASSERT_EQ (parameters.size(), 68);

        // As a validator does it, on the message thread with nothing in between: for each parameter, read it,
        // set a random value, restore the first state and read every value back at once.
        int failingSeeds = 0;

        for (int seed = 1; seed <= 10; ++seed)
        {
            juce::Random random (seed);
            juce::StringArray failed, othersMoved;

            for (auto* parameter : parameters)
            {
                const auto before = parameter->getValue();
                parameter->setValue (random.nextFloat());
                instance->setStateInformation (first.getData(), (int) first.getSize());

                if (std::abs (parameter->getValue() - before) > sameValue)
                    failed.add (parameter->getName (64));

                // Nor does any other parameter read anything else, the one that shares the value included.
                for (const auto& name : differing (*instance, firstViews))
                    othersMoved.addIfNotAlreadyThere (name);
            }

            std::cout << (withEffects ? "with effects" : "empty slots") << ", seed " << seed << ": " << failed.size()
                      << " of " << parameters.size() << " parameters not restored at once, " << othersMoved.size()
                      << " reading something else after a later restore" << std::endl;
            failingSeeds += failed.isEmpty() && othersMoved.isEmpty() ? 0 : 1;
            EXPECT_TRUE (failed.isEmpty()) << "seed " << seed << ": " << failed.joinIntoString (", ");
            EXPECT_TRUE (othersMoved.isEmpty()) << "seed " << seed << ": " << othersMoved.joinIntoString (", ");
        }

        std::cout << failingSeeds << " of 10 seeds fail" << std::endl;

        // The restores are applied in the background: that moves no host value, nor what the bundle holds.
        ProcessorRig::runMessageLoop (bundleSettleTime);
        EXPECT_TRUE (differing (*instance, firstViews).isEmpty())
            << differing (*instance, firstViews).joinIntoString (", ");

        juce::MemoryBlock again;
        instance->getStateInformation (again);
        const auto a = fromVst3HostState (first), b = fromVst3HostState (again);
        const auto before = juce::ValueTree::readFromData (a.getData(), a.getSize()),
                   after = juce::ValueTree::readFromData (b.getData(), b.getSize());

        for (const auto& child : before)
        {
            if (child.hasProperty ("value"))
            {
                EXPECT_NEAR ((float) after.getChildWithName (child.getType())["value"], (float) child["value"],
                             1.0e-3f * std::max (1.0f, std::abs ((float) child["value"])))
                    << child.getType().toString();
            }
        }
    }
}

TEST (Bundle, TheHostsViewsOfFilterFreqAndModWheelStayEqualWhileEitherIsAutomated)
{
    SharedPairHost host;
    ASSERT_TRUE (host.ready());
    auto* filterFreq = host.filterFreq;
    auto* modWheel = host.modWheel;

    host.play (20);
    ProcessorRig::runMessageLoop (bundleSettleTime);

    // Automation of either, now and then of both in one block, with the plug-in's reports of the other
    // sometimes still on their way when the next value comes. The host hands a block's values over in the
    // order of the parameters, so of both in one block "Mod Wheel"'s comes last.
    juce::Random random (21);
    float last = filterFreq->getValue();

    for (int step = 0; step < 120; ++step)
    {
        const int writes = 1 + random.nextInt (2);
        bool wheelWritten = false;

        for (int w = 0; w < writes; ++w)
        {
            const auto value = random.nextFloat();
            const bool wheel = random.nextBool();
            (wheel ? modWheel : filterFreq)->setValue (value);

            if (wheel || ! wheelWritten)
                last = value;

            wheelWritten = wheelWritten || wheel;
        }

        host.play (1 + random.nextInt (3));

        if (random.nextInt (3) != 0)
        {
            ProcessorRig::runMessageLoop (std::chrono::milliseconds (random.nextInt (30)));
            host.play (1);
        }

        if (step % 10 == 9)
        {
            // Settled: both views are the last value written, and so is what the plug-in holds.
            host.settle();
            SCOPED_TRACE ("step " + juce::String (step));
            EXPECT_NEAR (filterFreq->getValue(), last, sameValue);
            EXPECT_NEAR (modWheel->getValue(), last, sameValue);
            const auto plain = filterFreq->getText (last, 64).getFloatValue();
            EXPECT_NEAR (savedValue (*host.instance, "FilterFreq"), plain, 1.0e-3f * plain);
        }
    }
}

TEST (Bundle, AWriteToFilterFreqStandsWhenTheHostHandsBackItsOldViewOfModWheelInTheSameBlock)
{
    // A DAW that refreshes its view of every parameter (after a save, say) sends that view back with its next
    // block: of the shared pair it then sends the new "Filter Freq" and the old "Mod Wheel" together.
    SharedPairHost host;
    ASSERT_TRUE (host.ready());
    host.play (20);
    ProcessorRig::runMessageLoop (bundleSettleTime);

    for (const float written : { 0.3f, 0.9f, 0.05f })
    {
        const auto oldView = host.modWheel->getValue();
        host.filterFreq->setValue (written);
        host.modWheel->setValue (oldView);
        host.play (1);
        host.settle();

        SCOPED_TRACE ("written " + juce::String (written));
        EXPECT_NEAR (host.filterFreq->getValue(), written, sameValue);
        EXPECT_NEAR (host.modWheel->getValue(), written, sameValue);
        const auto plain = host.filterFreq->getText (written, 64).getFloatValue();
        EXPECT_NEAR (savedValue (*host.instance, "FilterFreq"), plain, 1.0e-3f * plain);
    }
}
