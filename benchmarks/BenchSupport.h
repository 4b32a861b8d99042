#pragma once

#include "core/hosting/EffectsHost.h"
#include "support/HeapCalls.h"
#include "support/ProcessorRig.h"
#include "support/SharedRate.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <thread>
#include <utility>

namespace tarnwick::bench
{

/** The audio set-up that every share of a core is counted against. */
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** Heap calls that allocate (malloc, calloc, realloc and the aligned kinds, which operator new reaches too) made
    so far by the calling thread while counting was on (testing::HeapCounting). */
std::int64_t heapCallsOnThisThread();

/** Times the processor's own block calls, made on an audio thread of their own as a host makes them, and
    reports them as a share of one core: "core%" is the time per block over the block's length in seconds.

    Only processBlock is timed and counted. While the audio thread renders a block, the calling thread turns
    the rig's message loop, as a host's message thread runs beside its audio thread. Use with UseManualTime,
    so that the benchmark's own time is the same processing time. */
class AudioThreadMeter
{
public:
    explicit AudioThreadMeter (ProcessorRig& rigToDrive);
    ~AudioThreadMeter();

    /** Renders one block, timing the processor and counting its heap calls; MIDI is sent with the block. */
    double renderBlock (const juce::MidiBuffer& midi = {});

    /** Renders about a second of blocks and hands their processing time to the benchmark. */
    void renderIteration (benchmark::State& state);

    /** Adds "core%" and "heap calls" (per block) to the benchmark's counters. */
    void report (benchmark::State& state) const;

private:
    void runAudioThread();

    ProcessorRig& rig;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midiBuffer;
    std::chrono::duration<double> busy {};
    std::int64_t blocks = 0, heapCalls = 0;

    // The block handed to the audio thread and what it reports back.
    std::mutex handOver;
    std::condition_variable blockWaiting, blockDone;
    bool waiting = false, done = false, finished = false;
    std::chrono::duration<double> took {};
    std::int64_t blockHeapCalls = 0;
    std::thread audioThread;
};

/** Resident memory of the process, in bytes. */
std::int64_t residentBytes();

/** Threads of the process. */
int threadCount();

/** One built-in effect at its defaults in the first slot of an effects host that runs at twice 48 kHz, as the
    synth's rack runs it, fed with noise and settled for a second. */
struct EffectInSlot
{
    static constexpr double slotRate = 2.0 * sampleRate;
    static constexpr int slotBlock = 2 * blockSize;

    explicit EffectInSlot (int typeId);
    ~EffectInSlot();

    /** The effect itself, in the slot or on its own. */
    InternalPlugin* effect();

    /** Runs a second of blocks, which settles glides, first designs and what follows the tempo. */
    void settle();

    /** Processes one block of the given length, counting its heap calls; returns the seconds it took. */
    double processBlock (int length = slotBlock);

    SharedRate rate; // and the block size, at which the synth's slots load their effects
    EffectsHost host;
    std::unique_ptr<InternalPlugin> direct;
    juce::AudioBuffer<float> noise { 2, slotBlock }, block { 2, slotBlock };
    juce::MidiBuffer midi;
};

enum class SlotRun
{
    steady,
    tempoRamp,
    raggedBlocks
};

/** Runs the effect of type state.range (0) in a slot, a second of audio per iteration, and reports "core%"
    (of one core), "heap calls" per second, and "target%" when state.range (1) gives one. */
void runEffectInSlot (benchmark::State& state, SlotRun run, const std::function<void (EffectInSlot&)>& setUp = {});

/** Registers one case per effect type, each with the most of one core it may take, in percent. */
void effectCases (benchmark::internal::Benchmark* bench, std::initializer_list<std::pair<int, int>> typesAndTargets);

} // namespace tarnwick::bench
