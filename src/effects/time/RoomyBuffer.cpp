#include "effects/time/RoomyBuffer.h"

namespace tarnwick
{

void RoomyBuffer::reserve (int channels, int samples)
{
    if (channels <= roomChannels && samples <= roomSamples)
        return;

    const int length = buffer.getNumSamples();
    const int usedChannels = juce::jmax (channels, buffer.getNumChannels());
    roomChannels = juce::jmax (channels, roomChannels);
    roomSamples = juce::jmax (samples, roomSamples);
    storage.setSize (roomChannels, roomSamples);

    for (int c = 0; c < roomChannels; ++c)
        juce::FloatVectorOperations::clear (storage.getWritePointer (c), roomSamples);

    writtenFrom = writtenTo = 0;
    buffer.setDataToReferTo (storage.getArrayOfWritePointers(), usedChannels, length);
}

bool RoomyBuffer::setSize (int channels, int samples)
{
    samples = juce::jmax (0, samples);

    if (! makeRoomFor (channels, samples))
        return false;

    if (writtenAnywhere)
        markWritten (0, buffer.getNumSamples());

    // Written through the used length, storage's own "cleared" mark is stale: the stretch is cleared directly.
    if (writtenTo > writtenFrom)
        for (int c = 0; c < roomChannels; ++c)
            juce::FloatVectorOperations::clear (storage.getWritePointer (c, writtenFrom), writtenTo - writtenFrom);

    writtenFrom = writtenTo = 0;
    buffer.setDataToReferTo (storage.getArrayOfWritePointers(), channels, samples);
    return true;
}

bool RoomyBuffer::makeRoomFor (int channels, int samples)
{
    if (! hasRoomFor (channels, samples))
        takeMadeRoom();

    if (hasRoomFor (channels, samples))
        return true;

    // Growth takes a quarter more than asked, so a ramp towards slower tempi asks only now and then.
    wantedChannels = juce::jmax (channels, roomChannels);
    wantedSamples = juce::jmax (samples + samples / 4, roomSamples);
    roomMaker.request();
    return false;
}

void RoomyBuffer::takeMadeRoom()
{
    if (! roomMade.load (std::memory_order_acquire))
        return;

    if (madeRoom.getNumChannels() >= roomChannels && madeRoom.getNumSamples() > roomSamples)
    {
        // Made cleared: nothing in it is written yet, and the buffer keeps its length there, silent until the
        // resize that asked for the room. The old storage stays behind for the message thread.
        const int channels = buffer.getNumChannels(), length = buffer.getNumSamples();
        std::swap (storage, madeRoom);
        roomChannels = storage.getNumChannels();
        roomSamples = storage.getNumSamples();
        writtenFrom = writtenTo = 0;
        buffer.setDataToReferTo (storage.getArrayOfWritePointers(), channels, length);
    }

    roomMade.store (false, std::memory_order_release);
}

void RoomyBuffer::makeRoom()
{
    if (roomMade.load (std::memory_order_acquire))
        return;

    madeRoom.setSize (wantedChannels, wantedSamples); // frees the storage that the audio thread left here
    madeRoom.clear();
    roomMade.store (true, std::memory_order_release);
}

juce::AudioBuffer<float>& RoomyBuffer::get() noexcept
{
    writtenAnywhere = true;
    return buffer;
}

juce::AudioBuffer<float>& RoomyBuffer::writeAt (int start, int count) noexcept
{
    const int length = buffer.getNumSamples();

    // A stretch that wraps round the end counts as the whole length.
    if (start >= 0 && count >= 0 && start + count <= length)
        markWritten (start, start + count);
    else
        markWritten (0, length);

    return buffer;
}

void RoomyBuffer::markWritten (int from, int to) noexcept
{
    if (to <= from)
        return;

    if (writtenTo <= writtenFrom)
    {
        writtenFrom = from;
        writtenTo = to;
        return;
    }

    writtenFrom = juce::jmin (writtenFrom, from);
    writtenTo = juce::jmax (writtenTo, to);
}

} // namespace tarnwick
