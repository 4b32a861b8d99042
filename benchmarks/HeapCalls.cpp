/*
 * Puts counting versions of the C allocation functions in front of glibc's own, to which they
 * forward each call. A call adds to one total for the process, but only if its thread has switched
 * counting on. Under the sanitizers or another C library the replacements are left out and the
 * total stays 0.
 */
#include "HeapCalls.h"

#include <atomic>
#include <cstddef>

namespace
{
thread_local bool countingHeapCalls = false;
std::atomic<long> heapCalls { 0 };

void noteHeapCall()
{
    // Runs inside malloc, so it must not allocate itself, or it would call itself without end.
    if (countingHeapCalls)
        heapCalls.fetch_add (1, std::memory_order_relaxed);
}
} // namespace

#if ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__) && defined(__GLIBC__)
extern "C" {
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);

void* malloc (size_t size)
{
    noteHeapCall();
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    noteHeapCall();
    return __libc_calloc (count, size);
}

void* realloc (void* block, size_t size)
{
    noteHeapCall();
    return __libc_realloc (block, size);
}

void* memalign (size_t alignment, size_t size)
{
    noteHeapCall();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (size_t alignment, size_t size)
{
    noteHeapCall();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, size_t alignment, size_t size)
{
    noteHeapCall();
    *result = __libc_memalign (alignment, size);
    return *result != nullptr ? 0 : 12; // ENOMEM
}

void free (void* block)
{
    // Freeing null does no work and is not counted.
    if (block != nullptr)
        noteHeapCall();

    __libc_free (block);
}
}
constexpr bool countsHeapCalls = true;
#else
constexpr bool countsHeapCalls = false;
#endif

namespace tarnwick::benchmarks
{

bool heapCallsCounted()
{
    return countsHeapCalls;
}

void startCountingHeapCalls()
{
    // The total is shared, so a start on one thread also clears what another has counted.
    heapCalls = 0;
    countingHeapCalls = true;
}

long stopCountingHeapCalls()
{
    countingHeapCalls = false;
    return heapCalls.load();
}

void resumeCountingHeapCalls()
{
    // Unlike a start, this keeps the total.
    countingHeapCalls = true;
}

void pauseCountingHeapCalls()
{
    countingHeapCalls = false;
}

long countedHeapCalls()
{
    return heapCalls.load();
}

} // namespace tarnwick::benchmarks
