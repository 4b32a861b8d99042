#include "core/hosting/HostingFixtures.h"
#include "core/hosting/InternalPluginTypes.h"
#include "core/shared/MySharedData.h"
#include "support/HeapCalls.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarnwick
{
namespace
{

/** Heap calls that the chain's blocks make on this thread, as the audio thread's. */
std::int64_t heapCallsOfBlocks (testing::ChainRig& rig, int blocks)
{
    juce::AudioBuffer<float> block (2, rig.blockSize);
    juce::MidiBuffer midi;
    const auto before = testing::HeapCalls::onThisThread();

    {
        const testing::HeapCounting counting;

        for (int b = 0; b < blocks; ++b)
        {
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (block.getWritePointer (c), 0.25f, rig.blockSize);

            rig.host.process (block, midi);
        }
    }

    return (testing::HeapCalls::onThisThread() - before).allocations;
}

TEST (TempoRings, ASlowingTempoGrowsTheRingsOfAnEffectInASlotOffTheAudioThread)
{
    if (! testing::heapCallsAreCounted())
        GTEST_SKIP() << "this build's allocator cannot be counted";

    auto& transport = getSharedData()->sharedPlayHead;

    for (const int type : { InternalPluginType::flanger, InternalPluginType::glitch, InternalPluginType::stutter })
    {
        transport.setBpm (120.0f);
        testing::ChainRig rig { 512 };
        ASSERT_TRUE (rig.load (0, makeInternalPluginDescription (*findInternalPluginType (type)))) << type;
        rig.settle (0.25f, 0.5);

        // A host's tempo of 2 bpm: the bars of 20 bpm, six times as long as those the rings were made for.
        transport.setBpm (2.0f);
        EXPECT_EQ (heapCallsOfBlocks (rig, 20), 0) << type;

        testing::waitUntil ([] { return false; }, 50); // the message thread makes the room meanwhile
        EXPECT_EQ (heapCallsOfBlocks (rig, 20), 0) << type;
        EXPECT_TRUE (std::isfinite (rig.process (0.25f).getMagnitude (0, 512))) << type;
    }

    transport.setBpm (120.0f);
}

} // namespace
} // namespace tarnwick
