// The equalisers and dynamics effects at their defaults, each as a slot runs it: behind a 48 kHz host the
// slot runs at twice the rate and block size, 96 kHz in blocks of 1024. Each case reports its share of one
// core and how many heap calls the steady state made on the processing thread.

#include "HeapCalls.h"
#include "core/hosting/InternalPluginFactory.h"
#include "core/hosting/InternalPluginTypes.h"
#include "core/processor/InternalPlugin.h"
#include "core/shared/MySharedData.h"
#include "support/TransportPlayHead.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace tarnwick
{
namespace
{
constexpr double slotRate = 96000.0;
constexpr int slotBlock = 1024;

/** The share of one core that the case used, against its target; the lead's shared report takes these. */
void reportShareOfCore (benchmark::State& state, const char* name, double secondsPerBlock, double targetPercent,
                        long steadyHeapCalls)
{
    const double percent = 100.0 * secondsPerBlock / (slotBlock / slotRate);
    state.counters["core_%"] = percent;
    state.counters["target_%"] = targetPercent;

    if (benchmarks::heapCallsCounted())
        state.counters["heap_calls"] = (double) steadyHeapCalls;

    std::printf ("%-20s %6.2f %% of one core (at most %.0f %%)%s\n", name, percent, targetPercent,
                 benchmarks::heapCallsCounted() ? (steadyHeapCalls == 0 ? ", no heap calls" : ", HEAP CALLS") : "");
}

void runEffectInASlot (benchmark::State& state)
{
    const int typeId = (int) state.range (0);
    const double targetPercent = (double) state.range (1);
    auto shared = getSharedData();
    const double previousRate = shared->deviceSetup.sampleRate;
    shared->deviceSetup.sampleRate = slotRate;

    auto effect = createInternalPlugin (typeId);
    effect->nestedInSlot = true;
    TransportPlayHead transport;
    transport.setSampleRate (slotRate);
    effect->setPlayHead (&transport);
    effect->setRateAndBufferSizeDetails (slotRate, slotBlock);
    effect->prepareToPlay (slotRate, slotBlock);

    juce::AudioBuffer<float> input (2, slotBlock),
        block (juce::jmax (2, effect->getTotalNumInputChannels()), slotBlock);
    juce::Random random (7);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < slotBlock; ++i)
            input.setSample (c, i, 0.25f * (random.nextFloat() - 0.5f));

    juce::MidiBuffer midi;
    const auto processOneBlock = [&]
    {
        block.clear();

        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, input, c, 0, slotBlock);

        midi.clear();
        effect->processBlock (block, midi);
        transport.advance (slotBlock);
    };

    // A second to settle: glides, first designs and meters' windows.
    for (int i = 0; i < (int) (slotRate / slotBlock); ++i)
        processOneBlock();

    benchmarks::startCountingHeapCalls();
    benchmarks::pauseCountingHeapCalls();
    long blocks = 0;
    const auto start = juce::Time::getHighResolutionTicks();

    for (auto _ : state)
    {
        benchmarks::resumeCountingHeapCalls();
        processOneBlock();
        benchmarks::pauseCountingHeapCalls();
        ++blocks;
    }

    const double seconds = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
    const auto* type = findInternalPluginType (typeId);
    reportShareOfCore (state, type != nullptr ? type->ownName : "?", seconds / (double) juce::jmax (1L, blocks),
                       targetPercent, benchmarks::countedHeapCalls());

    effect->releaseResources();
    effect->setPlayHead (nullptr);
    shared->deviceSetup.sampleRate = previousRate;
}

// Arguments: the type id, and the most of one core it may take, in percent.
BENCHMARK (runEffectInASlot)
    ->ArgNames ({ "type", "target" })
    ->Args ({ InternalPluginType::multiBandEQ, 2 })
    ->Args ({ InternalPluginType::compressor, 2 })
    ->Args ({ InternalPluginType::graphicEQ, 4 })
    ->Args ({ InternalPluginType::osselEQ, 2 })
    ->Args ({ InternalPluginType::multibandCompressor, 4 })
    ->Unit (benchmark::kMicrosecond);

} // namespace
} // namespace tarnwick
