#include "Signal.h"

namespace tarnwick
{

Signal Signal::section (double startSeconds, double lengthSeconds) const
{
    const auto total = getNumSamples();
    const auto start = juce::jlimit (0, total, (int) std::round (startSeconds * sampleRate));
    const auto length = lengthSeconds < 0.0
                            ? total - start
                            : juce::jlimit (0, total - start, (int) std::round (lengthSeconds * sampleRate));

    Signal part;
    part.sampleRate = sampleRate;
    part.buffer.setSize (getNumChannels(), length);

    for (int channel = 0; channel < getNumChannels(); ++channel)
        part.buffer.copyFrom (channel, 0, buffer, channel, start, length);

    return part;
}

Signal Signal::sine (double hz, double amplitude, double seconds, double sampleRate, int numChannels)
{
    Signal signal;
    signal.sampleRate = sampleRate;
    signal.buffer.setSize (numChannels, (int) std::round (seconds * sampleRate));

    for (int i = 0; i < signal.getNumSamples(); ++i)
    {
        const auto value = (float) (amplitude * std::sin (juce::MathConstants<double>::twoPi * hz * i / sampleRate));

        for (int channel = 0; channel < numChannels; ++channel)
            signal.buffer.setSample (channel, i, value);
    }

    return signal;
}

} // namespace tarnwick
