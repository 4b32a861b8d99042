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
    {
        // Twice what is needed now, so a tempo that keeps slowing reallocates only now and then.
        juce::AudioBuffer<float> larger (2, 2 * length);
        larger.clear();

        for (int c = 0; c < 2; ++c)
            larger.copyFrom (c, 0, storage, c, 0, used);

        std::swap (storage, larger);
    }
    else
    {
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::clear (storage.getWritePointer (c) + used, length - used);
    }

    ring.setDataToReferTo (storage.getArrayOfWritePointers(), 2, length);
}

} // namespace tarnwick
