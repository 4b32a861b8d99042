#include "effects/time/RoomyBuffer.h"
#include "support/HeapCalls.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace
{
bool isSilent (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! juce::exactlyEqual (buffer.getSample (c, i), 0.0f))
                return false;

    return true;
}

/** Writes 1 into both channels over count samples from start, wrapping at the end, as a ring's block does. */
void fillAround (juce::AudioBuffer<float>& buffer, int start, int count)
{
    for (int k = 0; k < count; ++k)
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.setSample (c, (start + k) % buffer.getNumSamples(), 1.0f);
}
} // namespace

TEST (RoomyBuffer, EveryResizeLeavesItSilentWhereverItWasWrittenBefore)
{
    constexpr int room = 4000;

    // Rings written block by block through named stretches (wrapping too), or anywhere through get, including
    // through a reference taken before a resize; a resize to the whole room then shows anything left over.
    for (const bool throughGet : { false, true })
    {
        RoomyBuffer ring;
        ring.reserve (2, room);
        ring.setSize (2, 1000);
        juce::AudioBuffer<float>& anywhere = ring.get();
        juce::Random random (throughGet ? 7 : 3);

        for (int step = 0; step < 300; ++step)
        {
            const int length = ring.getNumSamples();
            const int start = random.nextInt (length), count = 1 + random.nextInt (length);

            if (throughGet)
                fillAround (anywhere, start, count);
            else
                fillAround (ring.writeAt (start, count), start, count);

            ring.setSize (2, step % 25 == 0 ? room : 1 + random.nextInt (room));
            ASSERT_TRUE (isSilent (ring.view())) << step;
        }

        const float* storage = ring.view().getReadPointer (0);
        ring.setSize (2, room);
        EXPECT_TRUE (isSilent (ring.view()));
        EXPECT_EQ (ring.view().getReadPointer (0), storage) << "within its room the ring keeps its storage";
    }
}

TEST (RoomyBuffer, GrowingPastItsRoomWaitsForTheMessageThreadAndStartsSilentWithRoomToSpare)
{
    RoomyBuffer ring;
    ring.reserve (2, 100);
    ASSERT_TRUE (ring.setSize (2, 100));
    fillAround (ring.writeAt (90, 20), 90, 20);

    // The audio thread only asks for the room; the message thread makes it, and the next resize takes it.
    const auto before = tarnwick::testing::HeapCalls::onThisThread();
    bool grew = false;

    {
        const tarnwick::testing::HeapCounting counting;
        EXPECT_FALSE (ring.setSize (2, 1000));
        EXPECT_EQ (ring.getNumSamples(), 100);

        DeferredCall::deliverRequested();
        grew = ring.setSize (2, 1000);
    }

    if (tarnwick::testing::heapCallsAreCounted())
    {
        EXPECT_EQ ((tarnwick::testing::HeapCalls::onThisThread() - before).allocations, 1)
            << "the message thread's room only";
    }

    EXPECT_TRUE (grew);
    EXPECT_EQ (ring.getNumSamples(), 1000);
    EXPECT_TRUE (isSilent (ring.view()));

    // A quarter more than asked: slightly longer rings fit without reallocating.
    const float* storage = ring.view().getReadPointer (0);
    EXPECT_TRUE (ring.setSize (2, 1200));
    EXPECT_EQ (ring.view().getReadPointer (0), storage);
}
