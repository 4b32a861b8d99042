#pragma once

#include "core/hosting/InternalPluginFactory.h"
#include "core/processor/InternalPlugin.h"
#include "core/shared/MySharedData.h"
#include "support/ApplyState.h"
#include "support/Measures.h"
#include "support/ProcessorRig.h"
#include "support/SharedRate.h"

namespace tarnwick
{

/** The gain in dB that a processor gives a steady sine, measured once every glide has settled. */
inline double sineGainDb (juce::AudioProcessor& processor, double hz, double rate)
{
    ProcessorRig rig { processor, rate, 512 };
    const auto input = Signal::sine (hz, 0.5, 1.0, rate, 2);
    rig.setInput (input);
    const auto output = rig.render (Seconds (1.0));
    return rmsDb (output.section (0.6), 0) - rmsDb (input.section (0.6), 0);
}

/** An effect of the factory as its own class, or null when the factory makes something else. */
template <typename Effect>
std::unique_ptr<Effect> makeEffect (int typeId)
{
    auto made = createInternalPlugin (typeId);
    return std::unique_ptr<Effect> (dynamic_cast<Effect*> (made.release()));
}

/** Runs only the effect's own step on a block, as the base does once per block, without its channel strips. */
inline void runOwnStep (InternalPlugin& processor, juce::AudioBuffer<float>& block)
{
    juce::MidiBuffer midi;
    processor.processInternal (block, midi);
}

/** Counts the value notifications of a processor's parameters. */
struct NotificationCounter final : juce::AudioProcessorParameter::Listener
{
    explicit NotificationCounter (juce::AudioProcessor& processorToWatch) : processor (processorToWatch)
    {
        for (auto* param : processor.getParameters())
            param->addListener (this);
    }

    ~NotificationCounter() override
    {
        for (auto* param : processor.getParameters())
            param->removeListener (this);
    }

    void parameterValueChanged (int, float) override { ++count; }
    void parameterGestureChanged (int, bool) override {}

    juce::AudioProcessor& processor;
    std::atomic<int> count { 0 };
};

/** Whether the parameters have stopped announcing changes: none arrives for a while once the loop has
    turned for a moment. */
inline bool notificationsSettle (juce::AudioProcessor& processor)
{
    NotificationCounter counter { processor };
    ProcessorRig::runMessageLoop (std::chrono::milliseconds (100));
    counter.count = 0;
    ProcessorRig::runMessageLoop (std::chrono::milliseconds (200));
    return counter.count == 0;
}

/** Feeds a signal through the effect's own step in blocks of the given lengths, taken in turn. */
inline juce::AudioBuffer<float> runOwnStepInBlocks (InternalPlugin& processor, const juce::AudioBuffer<float>& input,
                                                    const std::vector<int>& pattern)
{
    juce::AudioBuffer<float> output (input.getNumChannels(), input.getNumSamples());

    for (int done = 0, k = 0; done < input.getNumSamples(); ++k)
    {
        const int length = juce::jmin (pattern[(size_t) k % pattern.size()], input.getNumSamples() - done);
        juce::AudioBuffer<float> block (input.getNumChannels(), length);

        for (int c = 0; c < input.getNumChannels(); ++c)
            block.copyFrom (c, 0, input, c, done, length);

        runOwnStep (processor, block);

        for (int c = 0; c < input.getNumChannels(); ++c)
            output.copyFrom (c, done, block, c, 0, length);

        done += length;
    }

    return output;
}

/** How far channel 0 of the output lies from the input scaled by gain and delayed, in dB against that
    expected signal, from sample `from` on. */
inline double delayedResidualDb (const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& input,
                                 double gain, int delay, int from)
{
    double error = 0.0, power = 0.0;

    for (int i = from; i < output.getNumSamples(); ++i)
    {
        const double expected = gain * input.getSample (0, i - delay);
        error += juce::square (output.getSample (0, i) - expected);
        power += juce::square (expected);
    }

    return 10.0 * std::log10 (error / power);
}

/** The correlation of channel 0 of a with a channel of b: 1 for the same shape, -1 for its inverse. */
inline double correlationOf (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channelOfB = 0)
{
    double product = 0.0, aSquares = 0.0, bSquares = 0.0;

    for (int i = 0; i < juce::jmin (a.getNumSamples(), b.getNumSamples()); ++i)
    {
        const double x = a.getSample (0, i), y = b.getSample (channelOfB, i);
        product += x * y;
        aSquares += x * x;
        bSquares += y * y;
    }

    return product / std::sqrt (aSquares * bSquares);
}

} // namespace tarnwick
