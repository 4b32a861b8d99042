#pragma once

#include "core/hosting/InternalPluginFactory.h"
#include "core/processor/InternalPlugin.h"
#include "core/shared/MySharedData.h"
#include "support/Measures.h"
#include "support/ProcessorRig.h"
#include "support/SharedRate.h"

#include "support/ApplyState.h"
#include <memory>

namespace tarnwick
{

/** An effect as the factory makes it for a slot, as its own class. */
template <typename Effect>
std::unique_ptr<Effect> makeEffect (int typeId)
{
    auto made = createInternalPlugin (typeId);
    return std::unique_ptr<Effect> (dynamic_cast<Effect*> (made.release()));
}

/** Silence with a unit impulse (or the given level) at sample `at` in every channel. */
inline Signal impulseAt (int at, int length, double rate, float level = 1.0f, int numChannels = 2)
{
    Signal signal;
    signal.sampleRate = rate;
    signal.buffer.setSize (numChannels, length);
    signal.buffer.clear();

    for (int c = 0; c < numChannels; ++c)
        signal.buffer.setSample (c, at, level);

    return signal;
}

/** Renders numSamples in blocks of the given length, whatever size the rig was prepared for. */
inline Signal renderInBlocks (ProcessorRig& rig, int numSamples, int blockLength)
{
    const int channels =
        juce::jmax (rig.getProcessor().getTotalNumInputChannels(), rig.getProcessor().getTotalNumOutputChannels());
    Signal output;
    output.sampleRate = rig.getSampleRate();
    output.buffer.setSize (channels, numSamples);

    juce::AudioBuffer<float> block (channels, blockLength);
    juce::MidiBuffer midi;

    for (int done = 0; done < numSamples; done += blockLength)
    {
        const int length = juce::jmin (blockLength, numSamples - done);
        block.setSize (channels, length, false, false, true);
        block.clear();
        midi.clear();
        rig.process (block, midi);

        for (int c = 0; c < channels; ++c)
            output.buffer.copyFrom (c, done, block, c, 0, length);
    }

    return output;
}

/** The sum of one channel's samples from first to last, inclusive. */
inline double sumOf (const Signal& signal, int channel, int first, int last)
{
    double sum = 0.0;

    for (int i = juce::jmax (0, first); i <= juce::jmin (last, signal.getNumSamples() - 1); ++i)
        sum += signal.buffer.getSample (channel, i);

    return sum;
}

/** The largest absolute sample difference between two signals' first channels over their common length. */
inline float largestDifference (const Signal& a, const Signal& b, int channel = 0)
{
    float largest = 0.0f;

    for (int i = 0; i < juce::jmin (a.getNumSamples(), b.getNumSamples()); ++i)
        largest = juce::jmax (largest, std::abs (a.buffer.getSample (channel, i) - b.buffer.getSample (channel, i)));

    return largest;
}

} // namespace tarnwick
