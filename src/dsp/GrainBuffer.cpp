#include "dsp/GrainBuffer.h"

#include <cmath>

namespace tarnwick
{

GrainBuffer::GrainBuffer()
{
    ring.clear();
    dryGainDb.reset (grainLength);
}

void GrainBuffer::setGrainLength (int samples)
{
    grainLength = std::max (0, samples);

    if (ring.getNumSamples() != 10 * grainLength)
        ring.setSize (2, 10 * grainLength);

    ring.clear();
    position = 0;
    dryGainDb.reset (grainLength);
    dryGainDb.setCurrentAndTargetValue (0.0f);
}

namespace
{
constexpr int shortestGrain = 50;

bool writesAny (double start, int sourceLength, float level, float rate)
{
    return start >= 0.0 && start < sourceLength && level >= 0.0001f && std::abs (rate) >= 0.001f;
}
} // namespace

int GrainBuffer::lengthOf (double start, const juce::AudioBuffer<float>& source) const
{
    return std::min (grainLength, (int) (source.getNumSamples() - start));
}

bool GrainBuffer::writesFirstSamples (double start, const juce::AudioBuffer<float>& source, float level, float rate,
                                      int count) const
{
    const auto sourceLength = source.getNumSamples();

    if (! writesAny (start, sourceLength, level, rate) || ring.getNumSamples() == 0)
        return false;

    const auto length = lengthOf (start, source);

    if (length < shortestGrain || count > length)
        return false;

    // The read head moves in a straight line; both ends of the stretch lie well inside the source, clear of
    // the rounding of its step-by-step sum.
    const double margin = 1.0e-6 * sourceLength + 1.0e-3;
    const double first = start + rate, last = start + (double) rate * count;
    const auto inside = [&] (double p) { return p >= margin && p <= sourceLength - 2 - margin; };
    return inside (first) && inside (last);
}

void GrainBuffer::addGrain (double start, const juce::AudioBuffer<float>& source, float level, float rate, int offset,
                            int mostSamples)
{
    // The dry signal is ducked and recovers over a grain, whether or not a grain is written.
    dryGainDb.setCurrentAndTargetValue (-80.0f);
    dryGainDb.setTargetValue (0.0f);

    const auto sourceLength = source.getNumSamples();

    if (! writesAny (start, sourceLength, level, rate))
        return;

    const auto length = lengthOf (start, source);
    const auto ringSize = ring.getNumSamples();

    if (length < shortestGrain || ringSize == 0)
        return;

    const auto levelDb = level > 0.0f ? std::max (-100.0f, 20.0f * std::log10 (level)) : -100.0f;
    const auto channels = std::min (source.getNumChannels(), ring.getNumChannels());
    const auto written = std::min (length, std::max (0, mostSamples));
    auto readPosition = start;

    for (int i = 0; i < written; ++i)
    {
        readPosition += rate;

        if (readPosition < 0.0 || readPosition > sourceLength - 2)
            continue;

        const auto index = (int) readPosition;
        const auto fraction = (float) (readPosition - index);
        const auto gain = gainOf (levelDb + (-100.0f - levelDb) * (float) i / (float) length);
        const auto target = (((position + i + offset) % ringSize) + ringSize) % ringSize;

        for (int c = 0; c < channels; ++c)
        {
            const auto* in = source.getReadPointer (c);
            ring.setSample (c, target, gain * (in[index] + fraction * (in[index + 1] - in[index])));
        }
    }
}

void GrainBuffer::mixInto (juce::AudioBuffer<float>& buffer)
{
    const auto ringSize = ring.getNumSamples();

    if (position >= ringSize || buffer.getNumSamples() == 0)
        return;

    const auto channels = std::min (buffer.getNumChannels(), ring.getNumChannels());

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto dry = gainOf (dryGainDb.getNextValue());

        for (int c = 0; c < channels; ++c)
        {
            auto* grain = ring.getWritePointer (c) + position;
            buffer.setSample (c, i, dry * buffer.getSample (c, i) + *grain);
            *grain = 0.0f;
        }

        position = (position + 1) % ringSize;
    }
}

} // namespace tarnwick
