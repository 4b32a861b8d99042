/*
 * Grows a ring inside larger storage and, when that runs out, has bigger storage made on another
 * thread. The atomic flag roomMade says which thread may touch madeRoom.
 */
#include "effects/time/ReservedRing.h"

namespace tarnwick
{

void ReservedRing::prepare (int length, int reservedLength)
{
    length = juce::jmax (1, length);
    storage.setSize (2, juce::jmax (length, reservedLength));
    storage.clear();
    ring.setDataToReferTo (storage.getArrayOfWritePointers(), 2, length);
}

void ReservedRing::growTo (int length)
{
    const int used = ring.getNumSamples();

    if (length <= used)
        return;

    if (length > storage.getNumSamples())
        takeMadeRoom();

    if (length > storage.getNumSamples())
    {
        // Twice what is needed now, so a tempo that keeps slowing asks only now and then.
        wantedLength = 2 * length;
        // The request follows the store of wantedLength, which makeRoom reads.
        roomMaker.request();
        return;
    }

    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::clear (storage.getWritePointer (c) + used, length - used);

    ring.setDataToReferTo (storage.getArrayOfWritePointers(), 2, length);
}

void ReservedRing::takeMadeRoom()
{
    if (! roomMade.load (std::memory_order_acquire))
        return;

    // Room that is no larger than the present storage is not used; the flag is still lowered, so
    // new room can be made.
    if (madeRoom.getNumSamples() > storage.getNumSamples())
    {
        const int used = ring.getNumSamples();

        for (int c = 0; c < 2; ++c)
            madeRoom.copyFrom (c, 0, storage, c, 0, used);

        std::swap (storage, madeRoom);
        // After the swap ring still points into the old storage, which makeRoom may free once the
        // flag is lowered, so it is redirected first.
        ring.setDataToReferTo (storage.getArrayOfWritePointers(), 2, used);
    }

    roomMade.store (false, std::memory_order_release);
}

void ReservedRing::makeRoom()
{
    // Room that has not been taken yet still belongs to the audio thread and must not be resized.
    if (roomMade.load (std::memory_order_acquire))
        return;

    madeRoom.setSize (2, wantedLength); // frees the storage that the audio thread left here
    madeRoom.clear();
    roomMade.store (true, std::memory_order_release);
}

} // namespace tarnwick
