/*
 * Tests a queue of floats between one writer and one reader: what it drops when it overflows, how
 * reads empty it into a plain array or a ring, and how it behaves when resized. The helpers fill
 * blocks with consecutive numbers, so the values that come out tell which samples were kept and in
 * what order. The last test runs a real writer thread against a reader that keeps resizing.
 */
#include "dsp/LockFreeQueue.h"

#include <gtest/gtest.h>

#include <chrono>

#include <atomic>
#include <numeric>
#include <thread>
#include <vector>

namespace tarnwick
{
namespace
{

std::vector<float> ramp (int count, float first = 0.0f)
{
    std::vector<float> values ((size_t) count);
    std::iota (values.begin(), values.end(), first);
    return values;
}

// The count is taken once before reading, so samples pushed in between would stay in the queue.
std::vector<float> drain (LockFreeQueue& queue)
{
    std::vector<float> out ((size_t) queue.getNumReady());
    queue.read (out.data(), (int) out.size());
    return out;
}

// The ring is thrown away; only the room this makes in the queue matters to the caller.
void drainIntoRing (LockFreeQueue& queue, int ringLength)
{
    juce::Array<float> ring;
    ring.insertMultiple (0, 0.0f, ringLength);
    queue.readIntoRing (ring, 0);
}

} // namespace

TEST (LockFreeQueue, KeepsTheNewestOfAnOverlongBlockAndTheOldestWhenFull)
{
    LockFreeQueue queue;
    const auto block = ramp (1500);
    queue.push (block.data(), 1500);
    // A new queue holds 999 samples, so of 1500 the first 501 are skipped.
    EXPECT_EQ (drain (queue), std::vector<float> (block.begin() + 501, block.end()));

    const auto first = ramp (600), second = ramp (600, 1000.0f);
    queue.push (first.data(), 600);
    queue.push (second.data(), 600);
    ASSERT_EQ (queue.getNumReady(), 999);

    auto expected = first;
    // Across separate pushes the older samples win: after 600 there is room for 399 more, and the
    // rest of the second block is lost.
    expected.insert (expected.end(), second.begin(), second.begin() + 399);
    EXPECT_EQ (drain (queue), expected);

    // The queue holds one sample less than its size, so a size of 3 keeps two and drops the third.
    queue.setSize (3);
    for (float v : { 1.0f, 2.0f, 3.0f })
        queue.pushSample (v);
    EXPECT_EQ (drain (queue), (std::vector<float> { 1.0f, 2.0f }));
}

TEST (LockFreeQueue, ReadTakesOnlyWhatIsReadyAndLeavesTheRest)
{
    LockFreeQueue queue;
    const auto block = ramp (4, 1.0f);
    queue.push (block.data(), 4);

    // The -1 filling shows that read leaves the places beyond the returned count untouched.
    std::vector<float> out (10, -1.0f);
    EXPECT_EQ (queue.read (out.data(), 10), 4);
    EXPECT_EQ (out, (std::vector<float> { 1, 2, 3, 4, -1, -1, -1, -1, -1, -1 }));
    EXPECT_EQ (queue.getNumReady(), 0);
    EXPECT_EQ (queue.getLastReadIndex(), 4);
}

TEST (LockFreeQueue, ReadsIntoARingWrappingAtItsEnd)
{
    struct Case
    {
        int ready, start, expectedCount;
        std::vector<float> expectedRing;
    };

    // Five samples from index 6 of a ring of 8 put 0 and 1 at the end and 2, 3 and 4 at the front.
    // The starts -1 and 8 lie outside the ring, so nothing is written.
    const Case cases[] = {
        { 5, 6, 5, { 2, 3, 4, -1, -1, -1, 0, 1 } },
        // The 12 oldest are dropped first: 12..19 land from index 6 on.
        { 20, 6, 8, { 14, 15, 16, 17, 18, 19, 12, 13 } },
        { 5, -1, 0, { -1, -1, -1, -1, -1, -1, -1, -1 } },
        { 5, 8, 0, { -1, -1, -1, -1, -1, -1, -1, -1 } },
    };

    for (const auto& c : cases)
    {
        LockFreeQueue queue;
        const auto block = ramp (c.ready);
        queue.push (block.data(), c.ready);

        juce::Array<float> ring;
        ring.insertMultiple (0, -1.0f, 8);

        EXPECT_EQ (queue.readIntoRing (ring, c.start), c.expectedCount) << c.ready << " from " << c.start;
        EXPECT_EQ (std::vector<float> (ring.begin(), ring.end()), c.expectedRing) << c.ready << " from " << c.start;
        // A refused start leaves every sample queued, while a valid one empties the queue, dropped
        // surplus included.
        EXPECT_EQ (queue.getNumReady(), c.expectedCount == 0 ? c.ready : 0);
    }
}

// A meter whose editor is closed fills up and stays full; once a reader or a resize makes room, the writer's
// next block must land again, however the room was made.
TEST (LockFreeQueue, AQueueFoundFullTakesSamplesAgainOnceRoomIsMade)
{
    const auto filler = ramp (999), next = ramp (10, 5000.0f);

    struct Case
    {
        const char* how;
        void (*makeRoom) (LockFreeQueue&);
        // Reading 10 of 999 leaves room for just the next 10, so the queue is full again at 999.
        // The other ways empty it, and only the next 10 are then ready.
        int readyAfterNext;
    };

    const Case cases[] = {
        { "a read",
          [] (LockFreeQueue& q)
          {
              std::vector<float> out (10);
              q.read (out.data(), 10);
          },
          999 },
        { "a drain into a ring", [] (LockFreeQueue& q) { drainIntoRing (q, 2000); }, 10 },
        { "a ring dropping the surplus", [] (LockFreeQueue& q) { drainIntoRing (q, 4); }, 10 },
        { "a resize", [] (LockFreeQueue& q) { q.setSize (1000); }, 10 },
    };

    for (const auto& c : cases)
    {
        LockFreeQueue queue;
        queue.push (filler.data(), 999);
        queue.push (next.data(), 10); // dropped: the queue is full
        ASSERT_EQ (queue.getNumReady(), 999) << c.how;

        c.makeRoom (queue);
        queue.push (next.data(), 10);
        ASSERT_EQ (queue.getNumReady(), c.readyAfterNext) << c.how;

        const auto all = drain (queue);
        EXPECT_EQ (std::vector<float> (all.end() - 10, all.end()), next) << c.how;
    }
}

// A scope resizes its queue whenever its window changes, while the audio thread keeps writing.
TEST (LockFreeQueue, ResizesSafelyWhileTheWriterRuns)
{
    LockFreeQueue::Ptr queue (new LockFreeQueue());
    std::atomic<bool> running { true };
    std::atomic<int> written { 0 };

    std::thread writer (
        [&]
        {
            float next = 0.0f;
            float block[64];

            while (running && next < 1.6e7f) // floats count exactly up to here
            {
                // Each pass queues 65 consecutive numbers, 64 as a block and one alone, and only
                // then publishes the count.
                for (auto& s : block)
                    s = next++;

                queue->push (block, 64);
                queue->pushSample (next++);
                written = (int) next;

                // Paced like an audio thread, so that it is still writing while the reader resizes.
                std::this_thread::sleep_for (std::chrono::microseconds (20));
            }
        });

    // Waits for the first pass, so that the resizing starts against a live writer.
    while (written == 0)
        std::this_thread::yield();

    std::vector<float> out (4000);
    float lastSeen = -1.0f;
    bool inOrder = true, inRange = true;
    int readsWithData = 0;

    for (int round = 0; round < 2000; ++round)
    {
        // Sizes alternate between 4000 and something from 101 to 799, so the queue both grows and
        // shrinks; the output array can hold the largest.
        queue->setSize (round % 2 == 0 ? 4000 : 100 + round % 700);

        // Give the writer a moment to write into the resized queue.
        const int before = written.load();
        // The time limit keeps a stalled or finished writer from hanging the test.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds (2);

        while (written.load() == before && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::yield();

        const int got = queue->read (out.data(), (int) out.size());
        readsWithData += got > 0 ? 1 : 0;

        for (int i = 0; i < got; ++i)
        {
            // Numbers may be missing, since full queues and resizes drop samples, but they must
            // keep rising across rounds. A repeated or stale sample breaks that.
            inOrder = inOrder && out[(size_t) i] > lastSeen;
            // The writer can be at most one pass of 65 ahead of its published count, so a larger
            // number was never written.
            inRange = inRange && out[(size_t) i] < (float) written.load() + 65.0f;
            lastSeen = out[(size_t) i];
        }
    }

    // The thread has to be joined before it is destroyed, so the loop only collects flags and the
    // expectations come after the join.
    running = false;
    writer.join();

    EXPECT_TRUE (inOrder);
    EXPECT_TRUE (inRange);
    EXPECT_GT (readsWithData, 0) << "the writer went on writing between resizes";
}

} // namespace tarnwick
