#include "dsp/GrainBuffer.h"

#include <algorithm>
#include <cmath>

namespace tarnwick
{

GrainBuffer::GrainBuffer()
{
    ring.clear();
    claimed.reserve (1024);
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
/** A grain's starting level in decibels; it fades from there to -100 dB over its length. */
float levelDbOf (float level)
{
    return level > 0.0f ? std::max (-100.0f, 20.0f * std::log10 (level)) : -100.0f;
}
} // namespace

void GrainBuffer::addGrain (double start, const juce::AudioBuffer<float>& source, float level, float rate, int offset)
{
    // The dry signal is ducked and recovers over a grain, whether or not a grain is written.
    dryGainDb.setCurrentAndTargetValue (-80.0f);
    dryGainDb.setTargetValue (0.0f);

    const auto sourceLength = source.getNumSamples();

    if (start < 0.0 || start >= sourceLength || level < 0.0001f || std::abs (rate) < 0.001f)
        return;

    const auto length = std::min (grainLength, (int) (sourceLength - start));
    const auto ringSize = ring.getNumSamples();

    if (length < 50 || ringSize == 0)
        return;

    auto readPosition = start;
    writeSamples (source, readPosition, rate, 0, length - 1, length, levelDbOf (level), offset);
}

namespace
{
/** The samples i in [0, length) of a grain whose read position at sample i is start + (i + 1) rate that read
    within [low, high]: a stretch, since the position moves one way. Empty when first > last. */
std::pair<int, int> samplesWithin (double start, double rate, double low, double high, int length)
{
    const auto inside = [&] (int i)
    {
        const auto p = start + (double) (i + 1) * rate;
        return p >= low && p <= high;
    };

    // Where the line crosses the two bounds, then a step or two onto the exact edges.
    auto enters = (low - start) / rate - 1.0, leaves = (high - start) / rate - 1.0;

    if (rate < 0.0)
        std::swap (enters, leaves);

    int first = (int) juce::jlimit (0.0, (double) length, std::ceil (enters));
    int last = (int) juce::jlimit (-1.0, (double) length - 1.0, std::floor (leaves));

    while (first > 0 && inside (first - 1))
        --first;

    while (first < length && first <= last + 1 && ! inside (first))
        ++first;

    if (first >= length || ! inside (first))
        return { 0, -1 };

    last = juce::jmax (last, first);

    while (last > first && ! inside (last))
        --last;

    while (last + 1 < length && inside (last + 1))
        ++last;

    return { first, last };
}
} // namespace

void GrainBuffer::addGrains (std::span<const Grain> grains, const juce::AudioBuffer<float>& source, float level)
{
    if (grains.empty())
        return;

    // The dry signal is ducked and recovers over a grain, as each addGrain would leave it.
    dryGainDb.setCurrentAndTargetValue (-80.0f);
    dryGainDb.setTargetValue (0.0f);

    const auto sourceLength = source.getNumSamples();
    const auto ringSize = ring.getNumSamples();

    if (level < 0.0001f || ringSize == 0)
        return;

    const auto levelDb = levelDbOf (level);
    claimed.clear();

    for (auto grain = grains.rbegin(); grain != grains.rend(); ++grain)
    {
        const auto start = grain->start;
        const auto rate = grain->rate;

        if (start < 0.0 || start >= sourceLength || std::abs (rate) < 0.001f)
            continue;

        const auto length = std::min (grainLength, (int) (sourceLength - start));

        if (length < 50)
            continue;

        const auto [first, last] = samplesWithin (start, rate, 0.0, sourceLength - 2.0, length);

        if (first > last)
            continue;

        // What later grains left unwritten between this grain's first and last sample, in order; the read
        // position walks as addGrain walks it, so each sample reads where it would there.
        const int offset = grain->offset;
        double readPosition = start;
        int walked = 0, cursor = offset + first;

        const auto writeUpTo = [&] (int end)
        {
            for (; walked < cursor - offset; ++walked)
                readPosition += rate;

            writeSamples (source, readPosition, rate, cursor - offset, end - offset, length, levelDb, offset);
            walked = end - offset + 1;
        };

        for (const auto& [from, to] : claimed)
        {
            if (to < cursor)
                continue;

            if (from > offset + last)
                break;

            if (from > cursor)
                writeUpTo (from - 1);

            cursor = juce::jmax (cursor, to + 1);
        }

        if (cursor <= offset + last)
            writeUpTo (offset + last);

        claim (offset + first, offset + last);
    }
}

void GrainBuffer::writeSamples (const juce::AudioBuffer<float>& source, double& readPosition, float rate, int from,
                                int to, int length, float levelDb, int offset)
{
    const auto sourceLength = source.getNumSamples();
    const auto ringSize = ring.getNumSamples();
    const auto channels = std::min (source.getNumChannels(), ring.getNumChannels());

    for (int i = from; i <= to; ++i)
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

void GrainBuffer::claim (int first, int last)
{
    // Merged with every stretch it touches or overlaps.
    auto begin = std::find_if (claimed.begin(), claimed.end(), [&] (const auto& s) { return s.second >= first - 1; });
    auto end = begin;

    while (end != claimed.end() && end->first <= last + 1)
    {
        first = std::min (first, end->first);
        last = std::max (last, end->second);
        ++end;
    }

    begin = claimed.erase (begin, end);
    claimed.insert (begin, { first, last });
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
