#include "core/hosting/HostingFixtures.h"
#include "core/hosting/InternalPluginTypes.h"
#include "support/SharedRate.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

// Heap calls are counted while a flag is up on the calling thread, so a case can tell how often the audio
// path allocates.
namespace
{
thread_local bool countingHeapCalls = false;
std::atomic<long> heapCalls { 0 };

void* allocate (std::size_t size)
{
    if (countingHeapCalls)
        heapCalls.fetch_add (1, std::memory_order_relaxed);

    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size)
{
    return allocate (size);
}

void* operator new[] (std::size_t size)
{
    return allocate (size);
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

namespace tarnwick
{
namespace
{
constexpr double hostRate = 48000.0, slotRate = 2.0 * hostRate;
constexpr int slotBlock = 1024; // a host block of 512, oversampled by two

/** One built-in effect at its defaults in the first slot of an effects host that runs at twice 48 kHz, as the
    synth's rack runs it, fed with noise. */
struct SlotBench
{
    explicit SlotBench (int typeId) : rate (slotRate)
    {
        host.prepare (slotRate, slotBlock);
        host.getSlot (0)->setPluginDescription (makeInternalPluginDescription (*findInternalPluginType (typeId)), true);
        testing::waitUntil ([this] { return host.getPluginInstance (0) != nullptr; });

        juce::Random random (1);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < slotBlock; ++i)
                noise.setSample (c, i, random.nextFloat() - 0.5f);

        // Past the first blocks, which size what depends on the tempo.
        for (int i = 0; i < 100; ++i)
            processBlock();
    }

    void processBlock (int length = slotBlock)
    {
        block.setSize (2, length, false, false, true);

        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, noise, c, 0, length);

        midi.clear();
        countingHeapCalls = true;
        host.process (block, midi);
        countingHeapCalls = false;
    }

    SharedRate rate;
    EffectsHost host;
    juce::AudioBuffer<float> noise { 2, slotBlock }, block { 2, slotBlock };
    juce::MidiBuffer midi;
};

enum class Run
{
    steady,
    tempoRamp,
    raggedBlocks
};

/** "core %" is the share of one core that one second of audio takes; "heap calls" are those of the audio
    path during that second. */
void runOneSecond (benchmark::State& state, Run run)
{
    SlotBench bench ((int) state.range (0));
    auto& transport = getSharedData()->sharedPlayHead;
    const int blocksPerSecond = (int) (slotRate / slotBlock);
    constexpr int raggedLengths[] = { slotBlock, 100, 1, 777, slotBlock - 1 };
    double seconds = 0.0;
    int samples = 0;
    long calls = 0;

    for (auto _ : state)
    {
        heapCalls = 0;
        const auto start = juce::Time::getHighResolutionTicks();

        for (int b = 0; b < blocksPerSecond; ++b)
        {
            // A ramp from 120 down to 60 bpm over the second, as a ritardando would give.
            if (run == Run::tempoRamp)
                transport.setBpm (120.0f - 60.0f * (float) b / (float) blocksPerSecond);

            const int length = run == Run::raggedBlocks ? raggedLengths[b % 5] : slotBlock;
            bench.processBlock (length);
            samples += length;
        }

        seconds += juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
        calls += heapCalls.load();
        transport.setBpm (120.0f);
    }

    const auto iterations = (double) state.iterations();
    state.counters["core %"] = 100.0 * seconds * slotRate / samples;
    state.counters["heap calls"] = (double) calls / iterations;
    state.counters["blocks"] = blocksPerSecond;
    state.SetLabel (findInternalPluginType ((int) state.range (0))->ownName);
}

void steadyTempo (benchmark::State& state)
{
    runOneSecond (state, Run::steady);
}

void tempoRamp (benchmark::State& state)
{
    runOneSecond (state, Run::tempoRamp);
}

void raggedBlocks (benchmark::State& state)
{
    runOneSecond (state, Run::raggedBlocks);
}

void modulationEffects (benchmark::internal::Benchmark* bench)
{
    using namespace InternalPluginType;

    for (int type : { delay, chorus, flanger, vibrato, tremolo, ringMod })
        bench->Arg (type);

    bench->Unit (benchmark::kMillisecond);
}

BENCHMARK (steadyTempo)->Apply (modulationEffects);
BENCHMARK (tempoRamp)->Apply (modulationEffects);
BENCHMARK (raggedBlocks)->Apply (modulationEffects);

} // namespace
} // namespace tarnwick
