#include "core/hosting/InternalPluginFactory.h"
#include "core/hosting/InternalPluginTypes.h"
#include "core/processor/InternalPlugin.h"
#include "core/shared/MySharedData.h"
#include "support/TransportPlayHead.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>

// Heap calls are counted by standing in for the C allocator, which both operator new and JUCE's heap blocks
// reach. The sanitizers bring allocators of their own, so under them nothing is counted.
#if ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
    #define TARNWICK_COUNTS_HEAP_CALLS 1

namespace
{
std::atomic<long> heapCalls { 0 };
thread_local bool countingHeapCalls = false;
} // namespace

extern "C" {
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);

void* malloc (size_t size)
{
    if (countingHeapCalls)
        heapCalls.fetch_add (1, std::memory_order_relaxed);

    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    if (countingHeapCalls)
        heapCalls.fetch_add (1, std::memory_order_relaxed);

    return __libc_calloc (count, size);
}

void* realloc (void* block, size_t size)
{
    if (countingHeapCalls)
        heapCalls.fetch_add (1, std::memory_order_relaxed);

    return __libc_realloc (block, size);
}
}
#endif

namespace tarnwick
{
namespace
{
constexpr double slotRate = 96000.0; // a 48 kHz host, oversampled by two
constexpr int slotBlock = 1024;      // its blocks of 512, likewise

/** Reports the processing time (the benchmark thread's CPU time) as a share of the audio's length, in per
    cent of one core (shown with the trailing "s" of an inverted rate), and how many heap calls the audio
    thread made once it had settled (-1 where they cannot be counted). */
void reportShareOfCore (benchmark::State& state, double audioSeconds, long heapCallCount)
{
    state.counters["core_percent"] =
        benchmark::Counter (audioSeconds / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["heap_calls"] = (double) heapCallCount;
}

/** One built-in effect at its defaults as a slot runs it: at the slot's rate and block size, on the shared
    transport, fed with noise. Each iteration is a second of audio. */
void runEffectInASlot (benchmark::State& state, int typeId)
{
    auto shared = getSharedData();
    const auto previousRate = shared->deviceSetup.sampleRate;
    shared->deviceSetup.sampleRate = slotRate;
    shared->deviceSetup.bufferSize = slotBlock;

    auto effect = createInternalPlugin (typeId);
    effect->nestedInSlot = true;

    TransportPlayHead host;
    host.setSampleRate (slotRate);
    effect->setPlayHead (&host);
    effect->prepareToPlay (slotRate, slotBlock);

    juce::AudioBuffer<float> noise (2, slotBlock), block (2, slotBlock);
    juce::Random random { 3 };

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < slotBlock; ++i)
            noise.setSample (c, i, 0.5f * random.nextFloat() - 0.25f);

    juce::MidiBuffer midi;
    const int blocksPerSecond = (int) (slotRate / slotBlock);

    const auto playOneSecond = [&]
    {
        for (int b = 0; b < blocksPerSecond; ++b)
        {
            block.makeCopyOf (noise, true);
            shared->sharedPlayHead.syncToHost (&host);
            effect->processBlock (block, midi);
            host.advance (slotBlock);
        }
    };

    // Settling: ramps, first transforms, threads and messages.
    playOneSecond();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    double audio = 0.0;
    long counted = -1;

#if TARNWICK_COUNTS_HEAP_CALLS
    // The count is only believed once it has seen a heap call made on purpose.
    countingHeapCalls = true;
    void* volatile probe = std::malloc (16);
    countingHeapCalls = false;
    std::free (probe);
    const bool countable = heapCalls.exchange (0) == 1;
    counted = countable ? 0 : -1;
#endif

    for (auto _ : state)
    {
#if TARNWICK_COUNTS_HEAP_CALLS
        countingHeapCalls = true;
#endif
        playOneSecond();
#if TARNWICK_COUNTS_HEAP_CALLS
        countingHeapCalls = false;

        if (countable)
            counted = heapCalls.load();
#endif
        audio += blocksPerSecond * slotBlock / slotRate;
    }

    reportShareOfCore (state, audio, counted);
    shared->deviceSetup.sampleRate = previousRate;
}

BENCHMARK_CAPTURE (runEffectInASlot, Stereoizer, InternalPluginType::stereoizer)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (runEffectInASlot, Vocoder, InternalPluginType::vocoder)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (runEffectInASlot, EnvelopeFollower, InternalPluginType::envelopeFollower)
    ->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (runEffectInASlot, ChanceGate, InternalPluginType::chanceGate)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (runEffectInASlot, Talvine, InternalPluginType::talvine)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (runEffectInASlot, AudioVisual, InternalPluginType::audioVisual)->Unit (benchmark::kMillisecond);

} // namespace
} // namespace tarnwick
