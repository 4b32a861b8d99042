/*
 * Moves audio blocks into and out of ring buffers with a linear gain ramp. The four public
 * functions check or wrap the position and then call transfer, which splits the block at the
 * ring's end into at most two runs and copies or adds each. They differ only in direction, in mode
 * and in how they treat a position outside the ring.
 */
#include "effects/filters/CircularBuffers.h"

namespace tarnwick
{

namespace
{
enum class Mode
{
    copy,
    add
};

/** Moves n samples of each common channel between a block and a ring, in one or two runs around the wrap.
    into: block -> ring; otherwise ring -> block. */
void transfer (juce::AudioBuffer<float>& ring, int ringPos, juce::AudioBuffer<float>& block, int n, bool into,
               Mode mode, float g0, float g1)
{
    const int ringLength = ring.getNumSamples();
    const int channels = juce::jmin (ring.getNumChannels(), block.getNumChannels());

    if (n <= 0 || ringLength <= 0 || channels <= 0)
        return;

    // With a ring of 8, a position of 6 and a block of 5, the first run is 2 samples and the
    // second 3, from the ring's start. The position must lie inside the ring, or the first run
    // would come out negative or start outside it.
    const int firstRun = juce::jmin (n, ringLength - ringPos);
    const int secondRun = juce::jmin (n - firstRun, ringLength);
    // The ramp is spread over the whole block and cut at the wrap: from 0 to 1 over those 5
    // samples, the step is 0.2, the first run ends at 0.4 and the second goes on from there to 1.
    const float step = (g1 - g0) / (float) n;
    const float wrapGain = g0 + (float) firstRun * step;
    const float endOfSecond = wrapGain + (float) secondRun * step;

    auto run = [&] (int ch, int blockStart, int ringStart, int length, float from, float to)
    {
        // The second run is empty whenever the block fits before the ring's end.
        if (length <= 0)
            return;

        if (into)
        {
            if (mode == Mode::copy)
                ring.copyFromWithRamp (ch, ringStart, block.getReadPointer (ch, blockStart), length, from, to);
            else
                ring.addFromWithRamp (ch, ringStart, block.getReadPointer (ch, blockStart), length, from, to);
        }
        else
        {
            if (mode == Mode::copy)
                block.copyFromWithRamp (ch, blockStart, ring.getReadPointer (ch, ringStart), length, from, to);
            else
                block.addFromWithRamp (ch, blockStart, ring.getReadPointer (ch, ringStart), length, from, to);
        }
    };

    for (int ch = 0; ch < channels; ++ch)
    {
        run (ch, 0, ringPos, firstRun, g0, wrapGain);
        run (ch, firstRun, 0, secondRun, wrapGain, endOfSecond);
    }
}
} // namespace

void copyIntoCircularBuffer (juce::AudioBuffer<float>& ring, int writePos, const juce::AudioBuffer<float>& source,
                             float startGain, float endGain)
{
    const int ringLength = ring.getNumSamples();

    if (ringLength <= 0 || writePos < 0)
        return;

    if (writePos >= ringLength)
        writePos %= ringLength;

    // The const_cast only lets one function serve both directions: with into set, transfer reads
    // the block and writes the ring.
    transfer (ring, writePos, const_cast<juce::AudioBuffer<float>&> (source), source.getNumSamples(), true, Mode::copy,
              startGain, endGain);
}

void copyFromCircularBuffer (juce::AudioBuffer<float>& destination, const juce::AudioBuffer<float>& ring, int readPos,
                             float startGain, float endGain)
{
    if (readPos < 0 || readPos >= ring.getNumSamples())
        return;

    // Here the ring is the side that is only read, since into is false.
    transfer (const_cast<juce::AudioBuffer<float>&> (ring), readPos, destination, destination.getNumSamples(), false,
              Mode::copy, startGain, endGain);
}

void addFromCircularBuffer (juce::AudioBuffer<float>& destination, const juce::AudioBuffer<float>& ring, int readPos,
                            float startGain, float endGain)
{
    if (readPos < 0 || readPos >= ring.getNumSamples())
        return;

    transfer (const_cast<juce::AudioBuffer<float>&> (ring), readPos, destination, destination.getNumSamples(), false,
              Mode::add, startGain, endGain);
}

void addIntoCircularBuffer (juce::AudioBuffer<float>& ring, int writePos, const juce::AudioBuffer<float>& source,
                            float startGain, float endGain)
{
    if (writePos < 0 || writePos >= ring.getNumSamples())
        return;

    transfer (ring, writePos, const_cast<juce::AudioBuffer<float>&> (source), source.getNumSamples(), true, Mode::add,
              startGain, endGain);
}

} // namespace tarnwick
