#include "effects/time/RoomyBuffer.h"

namespace tarnwick
{

void RoomyBuffer::reserve (int channels, int samples)
{
    if (channels <= roomChannels && samples <= roomSamples)
        return;

    const int length = buffer.getNumSamples();
    roomChannels = juce::jmax (channels, roomChannels);
    roomSamples = juce::jmax (samples, roomSamples);
    buffer.setSize (roomChannels, roomSamples, false, false, true);
    buffer.setSize (buffer.getNumChannels(), length, false, false, true);
    buffer.clear();
}

void RoomyBuffer::setSize (int channels, int samples)
{
    samples = juce::jmax (0, samples);

    // Growth takes a quarter more than asked, so a ramp towards slower tempi does not allocate every block.
    if (channels > roomChannels || samples > roomSamples)
        reserve (channels, samples + samples / 4);

    buffer.setSize (channels, samples, false, false, true);
    buffer.clear();
}

} // namespace tarnwick
