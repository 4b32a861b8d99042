#pragma once

#include "effects/filters/FilterFixtures.h"

namespace tarnwick
{

/** Renders as an effect in a slot hears the song: before every block the shared transport takes the rig's
    position, as the processor that faces the host does. */
inline Signal renderInSong (ProcessorRig& rig, int numSamples)
{
    auto& shared = getSharedData()->sharedPlayHead;
    Signal out;
    out.sampleRate = rig.getSampleRate();
    out.buffer.setSize (rig.getProcessor().getTotalNumOutputChannels(), numSamples);

    for (int done = 0; done < numSamples;)
    {
        const int n = juce::jmin (rig.getBlockSize(), numSamples - done);
        shared.syncToHost (&rig.getPlayHead());
        const auto block = rig.renderSamples (n);

        for (int c = 0; c < out.getNumChannels(); ++c)
            out.buffer.copyFrom (c, done, block.buffer, c, 0, n);

        done += n;
    }

    return out;
}

/** Silence with one spike of the given height at a time. */
inline Signal impulseAt (double atSeconds, double lengthSeconds, float height, double rate, int channels = 2)
{
    Signal signal;
    signal.sampleRate = rate;
    signal.buffer.setSize (channels, (int) std::llround (lengthSeconds * rate));
    signal.buffer.clear();

    for (int c = 0; c < channels; ++c)
        signal.buffer.setSample (c, (int) std::llround (atSeconds * rate), height);

    return signal;
}

/** The first sample at or after from whose magnitude exceeds threshold, or -1. */
inline int firstSampleAbove (const Signal& signal, int channel, int from, float threshold)
{
    for (int i = juce::jmax (0, from); i < signal.getNumSamples(); ++i)
        if (std::abs (signal.buffer.getSample (channel, i)) > threshold)
            return i;

    return -1;
}

/** Uniform noise between -0.5 and 0.5, different in each channel. */
inline Signal noise (double seconds, double rate, int seed = 1)
{
    juce::Random random (seed);
    Signal signal;
    signal.sampleRate = rate;
    signal.buffer.setSize (2, (int) (seconds * rate));

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < signal.getNumSamples(); ++i)
            signal.buffer.setSample (c, i, random.nextFloat() - 0.5f);

    return signal;
}

inline bool isFinite (const Signal& signal)
{
    for (int c = 0; c < signal.getNumChannels(); ++c)
        for (int i = 0; i < signal.getNumSamples(); ++i)
            if (! std::isfinite (signal.buffer.getSample (c, i)))
                return false;

    return true;
}

} // namespace tarnwick
