#include "dsp/LockFreeQueue.h"

#include <thread>

namespace tarnwick
{

LockFreeQueue::Access::Access (const LockFreeQueue& q) noexcept : queue (q)
{
    // Announce first, then look: together with the resizer's flag-then-count order this guarantees that
    // at least one side sees the other (both are sequentially consistent).
    queue.activeUsers.fetch_add (1);
    granted = ! queue.resizing.load();

    if (! granted)
        queue.activeUsers.fetch_sub (1);
}

LockFreeQueue::Access::~Access() noexcept
{
    if (granted)
        queue.activeUsers.fetch_sub (1);
}

LockFreeQueue::LockFreeQueue()
{
    setSize (minimumStoreSize);
}

void LockFreeQueue::setSize (int size)
{
    size = juce::jmax (1, size);

    const std::lock_guard<std::mutex> oneResizeAtATime (resizeMutex);
    resizing.store (true);

    // A write or read in progress copies at most one block; it finishes without waiting for anything.
    while (activeUsers.load() != 0)
        std::this_thread::yield();

    const int needed = juce::jmax (size, minimumStoreSize);

    if (needed > storeSize)
    {
        samples.allocate ((size_t) needed, true);
        storeSize = needed;
    }
    else
    {
        samples.clear ((size_t) storeSize);
    }

    fifo.setTotalSize (size);
    lastReadIndex.store (0, std::memory_order_relaxed);
    roomsMade.fetch_add (1, std::memory_order_relaxed);
    resizing.store (false);
}

void LockFreeQueue::pushSample (float value)
{
    push (&value, 1);
}

void LockFreeQueue::push (const float* source, int count)
{
    // Loaded before the queue is looked at: room made after this load shows as a later count.
    const auto roomsSoFar = roomsMade.load (std::memory_order_relaxed);

    if (roomsSoFar == fullAtRoomsMade.load (std::memory_order_relaxed) || source == nullptr || count <= 0)
        return;

    const Access access (*this);

    if (! access)
        return;

    const int capacity = fifo.getTotalSize() - 1;

    if (count > capacity)
    {
        source += count - capacity;
        count = capacity;
    }

    copyIn (source, count);

    if (fifo.getFreeSpace() == 0)
        fullAtRoomsMade.store (roomsSoFar, std::memory_order_relaxed);
}

void LockFreeQueue::copyIn (const float* source, int count)
{
    int start1, size1, start2, size2;
    fifo.prepareToWrite (count, start1, size1, start2, size2);

    if (size1 > 0)
        std::copy (source, source + size1, samples.get() + start1);

    if (size2 > 0)
        std::copy (source + size1, source + size1 + size2, samples.get() + start2);

    fifo.finishedWrite (size1 + size2);
}

int LockFreeQueue::read (float* destination, int count)
{
    const Access access (*this);

    if (! access || destination == nullptr || count <= 0)
        return 0;

    return copyOut (destination, count);
}

int LockFreeQueue::copyOut (float* destination, int count)
{
    int start1, size1, start2, size2;
    fifo.prepareToRead (count, start1, size1, start2, size2);

    if (size1 > 0)
        std::copy (samples.get() + start1, samples.get() + start1 + size1, destination);

    if (size2 > 0)
        std::copy (samples.get() + start2, samples.get() + start2 + size2, destination + size1);

    if (size1 + size2 > 0)
        lastReadIndex.store (size2 > 0 ? start2 + size2 : start1 + size1, std::memory_order_relaxed);

    finishRead (size1 + size2);
    return size1 + size2;
}

int LockFreeQueue::readIntoRing (juce::Array<float>& ring, int start)
{
    const int ringSize = ring.size();

    if (start < 0 || start >= ringSize)
        return 0;

    const Access access (*this);

    if (! access)
        return 0;

    const int surplus = fifo.getNumReady() - ringSize;

    if (surplus > 0)
        finishRead (surplus);

    const int n = juce::jmin (fifo.getNumReady(), ringSize);
    const int firstRun = juce::jmin (n, ringSize - start);

    copyOut (ring.getRawDataPointer() + start, firstRun);
    copyOut (ring.getRawDataPointer(), n - firstRun);
    return n;
}

void LockFreeQueue::finishRead (int count)
{
    fifo.finishedRead (count);

    if (count > 0)
        roomsMade.fetch_add (1, std::memory_order_relaxed);
}

int LockFreeQueue::getNumReady() const
{
    const Access access (*this);
    return access ? fifo.getNumReady() : 0;
}

} // namespace tarnwick
