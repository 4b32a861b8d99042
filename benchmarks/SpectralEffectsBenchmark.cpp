#include "HeapCalls.h"
#include "core/hosting/InternalPluginFactory.h"
#include "core/hosting/InternalPluginTypes.h"
#include "core/processor/InternalPlugin.h"
#include "core/shared/MySharedData.h"
#include "support/TransportPlayHead.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>

namespace tarnwick
{
namespace
{
constexpr double slotRate = 96000.0; // a 48 kHz host, oversampled by two
constexpr int slotBlock = 1024;      // its blocks of 512, likewise

/** Reports what a second of audio costs as a share of one core, and how many heap calls the audio thread
    made once it had settled (-1 where they cannot be counted). */
void reportShareOfCore (benchmark::State& state, double processingSeconds, double audioSeconds, long heapCallCount)
{
    state.counters["core_percent"] = 100.0 * processingSeconds / audioSeconds;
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

    double processing = 0.0, audio = 0.0;
    long counted = -1;

    // The count is only believed once it has seen a heap call made on purpose.
    benchmarks::startCountingHeapCalls();
    void* volatile probe = std::malloc (16);
    const bool countable = benchmarks::stopCountingHeapCalls() == 1;
    std::free (probe);
    counted = countable ? 0 : -1;
    benchmarks::startCountingHeapCalls();
    benchmarks::pauseCountingHeapCalls();

    for (auto _ : state)
    {
        benchmarks::resumeCountingHeapCalls();
        const auto start = std::chrono::steady_clock::now();
        playOneSecond();
        processing += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        benchmarks::pauseCountingHeapCalls();

        if (countable)
            counted = benchmarks::countedHeapCalls();
        audio += blocksPerSecond * slotBlock / slotRate;
    }

    reportShareOfCore (state, processing, audio, counted);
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
