#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <mutex>

namespace tarnwick
{

/** A float FIFO that carries samples from the audio thread to the user interface without locks.

    Threads: one writer (the audio thread) and one reader (the message thread or a UI timer). `setSize` may be
    called from any other thread while both run: during a resize the writer drops its samples and the reader
    finds the queue empty; neither ever waits. Only `setSize` waits, for a write or read already in progress.

    A queue that nothing reads (a meter or scope whose editor is closed) stays full: the writer then drops each
    block after two relaxed loads, until a read or resize makes room again.
*/
class LockFreeQueue final : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<LockFreeQueue>;

    LockFreeQueue();

    /** Empties the queue and gives it room for size - 1 samples. */
    void setSize (int size);

    void pushSample (float value);

    /** Writes a block. A block longer than the queue keeps its newest samples; what does not fit is dropped. */
    void push (const float* source, int count);

    /** Takes up to `count` samples, oldest first. Entries beyond what was ready are left as they were. */
    int read (float* destination, int count);

    /** Drains the queue into a circular array from index `start`, wrapping at its end, after dropping the oldest
        samples beyond the ring's length. Returns how many were written; a start outside the ring writes none.
    */
    int readIntoRing (juce::Array<float>& ring, int start);

    int getNumReady() const;

    /** The store index just behind the last sample that `read` took. */
    int getLastReadIndex() const { return lastReadIndex.load (std::memory_order_relaxed); }

private:
    /** Marks a write or read in progress; fails while a resize is under way. */
    class Access
    {
    public:
        explicit Access (const LockFreeQueue&) noexcept;
        ~Access() noexcept;
        explicit operator bool() const noexcept { return granted; }

    private:
        const LockFreeQueue& queue;
        bool granted;
    };

    void copyIn (const float* source, int count);
    int copyOut (float* destination, int count);
    /** Frees what was read, and counts the room made for the writer. */
    void finishRead (int count);

    static constexpr int minimumStoreSize = 1000;

    juce::AbstractFifo fifo { minimumStoreSize };
    juce::HeapBlock<float> samples;
    int storeSize = 0;
    std::atomic<int> lastReadIndex { 0 };

    // Counts the reads and resizes that made room. The writer notes the count at which it found the queue
    // full; while the count stays there, the queue is still full.
    std::atomic<std::uint64_t> roomsMade { 0 };
    std::atomic<std::uint64_t> fullAtRoomsMade { std::numeric_limits<std::uint64_t>::max() };

    mutable std::atomic<int> activeUsers { 0 };
    std::atomic<bool> resizing { false };
    std::mutex resizeMutex;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LockFreeQueue)
};

} // namespace tarnwick
