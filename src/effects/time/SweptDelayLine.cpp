#include "effects/time/SweptDelayLine.h"

#include "dsp/NonFinite.h"
#include "effects/filters/CircularBuffers.h"

#include <cmath>

namespace tarnwick
{

namespace
{
int wrapIndex (long long index, int length)
{
    const auto r = index % length;
    return (int) (r < 0 ? r + length : r);
}
} // namespace

void SweptDelayLine::prepare (double sampleRate, int length, int reservedLength, int samplesPerBlock)
{
    ring.prepare (length, reservedLength);
    rates.assign ((size_t) juce::jmax (1, samplesPerBlock), 0.0f);
    pending.resize ((size_t) juce::jmax (1, samplesPerBlock));
    reader.prepare ((int) sampleRate);

    // A position from before may lie beyond a shorter ring.
    writePosition = std::fmod (writePosition, (double) ring.getLength());
    readPosition = std::fmod (readPosition, (double) ring.getLength());
}

void SweptDelayLine::growTo (int length)
{
    ring.growTo (length);
}

void SweptDelayLine::write (const juce::AudioBuffer<float>& block)
{
    copyIntoCircularBuffer (ring.get(), (int) writePosition, block, 1.0f, 1.0f);
}

void SweptDelayLine::read (const float* lfo, int n, float fixedDelay, float targetDepth, juce::AudioBuffer<float>& wet)
{
    if (n <= 0)
        return;

    if ((int) rates.size() < n)
        rates.resize ((size_t) n); // only for a block longer than prepared

    const double length = ring.getLength();
    const double start = readPosition;

    for (int i = 0; i < n; ++i)
    {
        // The ring's wrap is taken out of the step, so it never counts as a jump.
        if (readPosition > writePosition)
            readPosition -= length;

        const float depth = previousDepth + (float) i / (float) n * (targetDepth - previousDepth);
        const double p = writePosition - fixedDelay - depth + (double) lfo[i] * depth;
        rates[(size_t) i] = (float) (p - readPosition);
        readPosition = p;
        writePosition += 1.0;
    }

    writePosition = std::fmod (length + writePosition, length);
    readPosition = std::fmod (length + readPosition, length);

    juce::AudioBuffer<float> block (wet.getArrayOfWritePointers(), juce::jmin (2, wet.getNumChannels()), n);
    reader.readModulated (ring.get(), block, rates.data(), (float) start, n);
    previousDepth = targetDepth;

    addGrainsAtJumps (start);
    grains.mixInto (block);
    lastRate = rates[(size_t) n - 1];

    // A ring that came to hold a sample beyond the float range would sound it at every lap: it starts afresh.
    if (holdsNonFinite (block, n))
    {
        ring.get().clear();
        grains.clear();
        block.clear();
    }
}

void SweptDelayLine::addGrainsAtJumps (double start)
{
    const auto jumps = reader.getJumps();

    if (jumps.empty())
        return;

    if (pending.size() < jumps.size())
        pending.resize (jumps.size()); // only for a block longer than prepared

    double sum = 0.0;
    int summed = 0;

    for (size_t j = 0; j < jumps.size(); ++j)
    {
        const int at = (int) jumps[j];

        while (summed < at)
            sum += rates[(size_t) summed++];

        // The grain carries on the old path at the step before the jump.
        const float rate = at > 0 ? rates[(size_t) at - 1] : lastRate;
        pending[j] = { (double) wrapIndex ((long long) (sum + start), ring.getLength()), rate, at };
    }

    grains.addGrains ({ pending.data(), jumps.size() }, ring.get(), 1.0f);
}

} // namespace tarnwick
