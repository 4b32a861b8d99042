/*
 * Delays a stereo block by writing it into a ring and reading it back from an earlier position.
 */
#include "effects/time/PreDelay.h"

#include "effects/filters/CircularBuffers.h"

namespace tarnwick
{

void PreDelay::prepare (double sampleRate, int blockSize)
{
    // At 48 kHz half a second is 24000 samples, which outweighs 9600 plus the block up to blocks
    // of 14400.
    const int length =
        juce::jmax ((int) (sampleRate * 0.5), (int) std::ceil (sampleRate * maxDelaySeconds) + blockSize);

    if (length != ring.getNumSamples())
    {
        ring.setSize (2, length);
        writePosition = 0;
    }

    ring.clear();
}

void PreDelay::process (juce::AudioBuffer<float>& block, float delaySamples)
{
    const int length = ring.getNumSamples();
    const int n = block.getNumSamples();

    if (length <= 0 || n > length)
        return;

    copyIntoCircularBuffer (ring, writePosition, block, 1.0f, 1.0f);

    // Adding the length keeps the position positive before the modulo: in a ring of 24000, write
    // position 100 and delay 480 read from 23620.
    const float unwrapped =
        (float) writePosition - juce::jlimit (0.0f, (float) (length - n), delaySamples) + (float) length;
    const int readPosition = (int) unwrapped % length;

    copyFromCircularBuffer (block, ring, readPosition, 1.0f, 1.0f);
    writePosition = (n + writePosition) % length;
}

} // namespace tarnwick
