#include "HeapCalls.h"

#include <cstdlib>
#include <execinfo.h>
#include <unistd.h>

namespace
{
thread_local bool countingHeap = false;
thread_local bool tracing = false;
thread_local std::int64_t allocationCalls = 0, freeCalls = 0;
const bool traceWanted = std::getenv ("TARNWICK_HEAP_TRACE") != nullptr;

[[maybe_unused]] void noteAllocation()
{
    if (! countingHeap)
        return;

    ++allocationCalls;

    // The stack is printed without a heap call of its own: backtrace was loaded before counting began.
    if (traceWanted && ! tracing)
    {
        tracing = true;
        void* frames[40];
        const int depth = backtrace (frames, 40);
        static const char marker[] = "-- heap call on the audio thread:\n";
        [[maybe_unused]] auto written = write (2, marker, sizeof (marker) - 1);
        backtrace_symbols_fd (frames, depth, 2);
        tracing = false;
    }
}

[[maybe_unused]] void noteFree()
{
    if (countingHeap)
        ++freeCalls;
}
} // namespace

// Every heap call of the program passes through the C library's allocator (operator new and JUCE's heap
// blocks alike, and a bundle loaded into the process too), so forwarding it lets the calls of one thread be
// counted. The sanitizers bring allocators of their own, so there nothing is counted.
#if ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__) && defined(__GLIBC__)
    #define TARNWICK_COUNTS_HEAP_CALLS 1

extern "C" {
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);

void* malloc (size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    noteAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* block, size_t size)
{
    noteAllocation();
    return __libc_realloc (block, size);
}

void* memalign (size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, size_t alignment, size_t size)
{
    noteAllocation();
    *result = __libc_memalign (alignment, size);
    return *result != nullptr ? 0 : 12; // ENOMEM
}

void free (void* block)
{
    if (block != nullptr)
        noteFree();

    __libc_free (block);
}
}
#endif

namespace tarnwick::testing
{

bool heapCallsAreCounted()
{
#if TARNWICK_COUNTS_HEAP_CALLS
    return true;
#else
    return false;
#endif
}

HeapCalls HeapCalls::onThisThread()
{
    return { allocationCalls, freeCalls };
}

HeapCounting::HeapCounting()
{
    if (traceWanted)
    {
        // Loads the unwinder now, whose first use takes the heap.
        void* frame[1];
        backtrace (frame, 1);
    }

    countingHeap = true;
}

HeapCounting::~HeapCounting()
{
    countingHeap = false;
}

} // namespace tarnwick::testing
