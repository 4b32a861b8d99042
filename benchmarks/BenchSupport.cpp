#include "BenchSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <unistd.h>

namespace
{
thread_local bool countingHeap = false;
thread_local std::int64_t heapCalls = 0;

void* allocate (std::size_t size)
{
    if (countingHeap)
        ++heapCalls;

    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (countingHeap)
        ++heapCalls;

    const auto align = std::max (sizeof (void*), (std::size_t) alignment);
    void* p = nullptr;

    if (posix_memalign (&p, align, size == 0 ? 1 : size) != 0)
        throw std::bad_alloc();

    return p;
}
} // namespace

// Every heap call of the benchmark executable passes here, so that the audio thread's can be counted.
void* operator new (std::size_t size)
{
    return allocate (size);
}

void* operator new[] (std::size_t size)
{
    return allocate (size);
}

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}

void* operator new (std::size_t size, std::align_val_t alignment)
{
    return allocateAligned (size, alignment);
}

void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    return allocateAligned (size, alignment);
}

void operator delete (void* p) noexcept
{
    std::free (p);
}

void operator delete[] (void* p) noexcept
{
    std::free (p);
}

void operator delete (void* p, std::size_t) noexcept
{
    std::free (p);
}

void operator delete[] (void* p, std::size_t) noexcept
{
    std::free (p);
}

void operator delete (void* p, std::align_val_t) noexcept
{
    std::free (p);
}

void operator delete[] (void* p, std::align_val_t) noexcept
{
    std::free (p);
}

void operator delete (void* p, std::size_t, std::align_val_t) noexcept
{
    std::free (p);
}

void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept
{
    std::free (p);
}

namespace tarnwick::bench
{

std::int64_t heapCallsOnThisThread()
{
    return heapCalls;
}

HeapCounting::HeapCounting()
{
    countingHeap = true;
}

HeapCounting::~HeapCounting()
{
    countingHeap = false;
}

AudioThreadMeter::AudioThreadMeter (ProcessorRig& rigToDrive) : rig (rigToDrive)
{
    auto& processor = rig.getProcessor();
    const auto channels = std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    buffer.setSize (channels, rig.getBlockSize());
    midiBuffer.ensureSize (4096);
}

double AudioThreadMeter::renderBlock (const juce::MidiBuffer& midi)
{
    auto& processor = rig.getProcessor();
    buffer.clear();
    midiBuffer.clear();
    midiBuffer.addEvents (midi, 0, -1, 0);

    const auto before = heapCallsOnThisThread();
    const auto start = std::chrono::steady_clock::now();

    {
        const HeapCounting counting;
        const juce::ScopedLock lock (processor.getCallbackLock());
        processor.processBlock (buffer, midiBuffer);
    }

    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    heapCalls += heapCallsOnThisThread() - before;
    busy += took;
    ++blocks;

    rig.getPlayHead().advance (buffer.getNumSamples());
    ProcessorRig::dispatchPendingMessages();
    return took.count();
}

void AudioThreadMeter::renderIteration (benchmark::State& state)
{
    const auto blocksPerSecond = (int) std::ceil (rig.getSampleRate() / rig.getBlockSize());
    double seconds = 0.0;

    for (int i = 0; i < blocksPerSecond; ++i)
        seconds += renderBlock();

    state.SetIterationTime (seconds);
}

void AudioThreadMeter::report (benchmark::State& state) const
{
    const auto audioSeconds = (double) blocks * rig.getBlockSize() / rig.getSampleRate();
    state.counters["core%"] = audioSeconds > 0.0 ? 100.0 * busy.count() / audioSeconds : 0.0;
    state.counters["heap calls"] = (double) heapCalls;
}

std::int64_t residentBytes()
{
    std::ifstream statm ("/proc/self/statm");
    std::int64_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (std::int64_t) sysconf (_SC_PAGESIZE);
}

int threadCount()
{
    int count = 0;

    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator ("/proc/self/task"))
        ++count;

    return count;
}

} // namespace tarnwick::bench
