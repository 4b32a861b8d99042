#pragma once

#include <cstdint>

namespace tarnwick::testing
{

/** Whether heap calls can be counted in this build: the sanitizers bring allocators of their own. */
bool heapCallsAreCounted();

/** The heap calls that allocate (malloc, calloc, realloc and the aligned kinds, which operator new and JUCE's
    heap blocks reach too) and the frees made so far by the calling thread while counting was on. */
struct HeapCalls
{
    std::int64_t allocations = 0, frees = 0;

    static HeapCalls onThisThread();
    HeapCalls operator- (const HeapCalls& earlier) const
    {
        return { allocations - earlier.allocations, frees - earlier.frees };
    }
};

/** Counts heap calls on the calling thread for as long as it lives. With TARNWICK_HEAP_TRACE set in the
    environment, every counted allocation also prints the calling stack to the standard error. */
struct HeapCounting
{
    HeapCounting();
    ~HeapCounting();
};

} // namespace tarnwick::testing
