#pragma once

// Heap calls are counted only on a thread that asks for it, by forwarding the C library's allocator. The
// sanitizers bring allocators of their own, so there the count is left out.

namespace tarnwick::benchmarks
{

/** Whether this build counts heap calls at all. */
bool heapCallsCounted();

/** Starts counting the calling thread's heap calls from zero. */
void startCountingHeapCalls();

/** Stops counting on the calling thread and returns the calls since the start. */
long stopCountingHeapCalls();

/** Counts the calling thread's heap calls again, adding to what has been counted since the start. */
void resumeCountingHeapCalls();
void pauseCountingHeapCalls();
long countedHeapCalls();

} // namespace tarnwick::benchmarks
