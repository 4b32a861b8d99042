#include "BenchSupport.h"

#include "core/hosting/EffectsHost.h"
#include "core/hosting/HostingFixtures.h"
#include "core/hosting/InternalPluginTypes.h"
#include "core/processor/InternalPlugin.h"
#include "support/HeapCases.h"

#include <benchmark/benchmark.h>

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

// createPluginFilter(), the plug-in's entry, is declared by JUCE and defined in src/plugin.

namespace tarnwick
{
namespace
{

using namespace std::chrono_literals;

/** The synth as a host makes it, prepared for 48 kHz in blocks of the given length and ready to play, with
    the given effects in the first slots of its rack. */
struct ReadySynth
{
    explicit ReadySynth (int blockSize = bench::blockSize, std::initializer_list<int> effectTypes = {})
        : rig (std::unique_ptr<juce::AudioProcessor> (createPluginFilter()), bench::sampleRate, blockSize)
    {
        waitUntilIdle();

        if (effectTypes.size() > 0)
            addEffects (effectTypes);
    }

    InternalPlugin* plugin() { return dynamic_cast<InternalPlugin*> (&rig.getProcessor()); }

    void waitUntilIdle()
    {
        for (int i = 0; i < 1000 && plugin() != nullptr && plugin()->isBusy(); ++i)
            ProcessorRig::runMessageLoop (5ms);

        ProcessorRig::dispatchPendingMessages();
    }

    void addEffects (std::initializer_list<int> effectTypes)
    {
        auto* host = plugin()->getEffectsHost();
        int slot = 0;

        for (int type : effectTypes)
            host->getSlot (slot++)->setPluginDescription (
                makeInternalPluginDescription (*findInternalPluginType (type)), true);

        const bool loaded = testing::waitUntil (
            [host, slot]
            {
                for (int i = 0; i < slot; ++i)
                    if (host->getPluginInstance (i) == nullptr)
                        return false;

                return true;
            });

        if (! loaded)
            throw std::runtime_error ("the effects did not load");

        waitUntilIdle();
    }

    /** Holds notes 48 and up for a second, past their attack and decay. */
    void hold (int numNotes)
    {
        for (int note = 48; note < 48 + numNotes; ++note)
            rig.noteOn (note, 0.8f);

        rig.render (1s);
    }

    ProcessorRig rig;
};

/** The default sound's filter LFO runs throughout (depth 50 %), so every case also sweeps the filters. */
struct HeldCase
{
    int numNotes;
    int blockSize;
    bool withEffects;
    double targetPercent; // of one core
};

/** Notes of the default sound held throughout (none: no note sounding), measured once their attack and
    decay are over. */
void heldNotes (benchmark::State& state, HeldCase held)
{
    ReadySynth synth { held.blockSize };

    if (held.withEffects)
        synth.addEffects ({ InternalPluginType::delay, InternalPluginType::reverb, InternalPluginType::chorus,
                            InternalPluginType::compressor });

    synth.hold (held.numNotes);
    bench::AudioThreadMeter meter { synth.rig };

    for (auto _ : state)
        meter.renderIteration (state);

    meter.report (state);
    state.counters["target%"] = held.targetPercent;
}

/** Twelve held notes while one of them is played again every tenth of a second: the notes' starts and
    ends, with every voice busy so that each new note steals one, must make no heap calls on the audio
    thread. */
void notesStartingAndEnding (benchmark::State& state)
{
    ReadySynth synth;
    synth.hold (12);
    bench::AudioThreadMeter meter { synth.rig };
    int next = 0;
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        double seconds = 0.0;

        for (int block = 0; block < 94; ++block)
        {
            midi.clear();

            if (block % 9 == 0)
            {
                const int note = 48 + next++ % 12;
                midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
                midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 256);
            }

            seconds += meter.renderBlock (midi);
        }

        state.SetIterationTime (seconds);
    }

    meter.report (state);
}

/** The heap calls (malloc, calloc, realloc and the aligned kinds, JUCE's own included) that processBlock makes
    on one persistent audio thread, counted from the first block after a prepare, with the frees beside them. */
void heapCallsOnTheAudioThread (benchmark::State& state, const testing::HeapCase& heapCase)
{
    testing::HeapCalls calls;

    for (auto _ : state)
        calls = testing::heapCallsOf (heapCase);

    state.counters["heap calls"] = (double) calls.allocations;
    state.counters["frees"] = (double) calls.frees;
}

/** A new instance from the plug-in's entry until it is ready to play, and the memory it holds then. */
void newInstanceReadyToPlay (benchmark::State& state)
{
    double mostMegabytes = 0.0;

    for (auto _ : state)
    {
        const auto before = bench::residentBytes();
        const auto start = std::chrono::steady_clock::now();
        ReadySynth synth;
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime (took.count());
        mostMegabytes = std::max (mostMegabytes, (double) (bench::residentBytes() - before) / (1024.0 * 1024.0));
    }

    state.counters["MB"] = mostMegabytes;
    state.counters["target ms"] = 150.0;
    state.counters["target MB"] = 60.0;
}

/** The threads of the process once a played instance has fallen idle. */
void threadsOnceIdle (benchmark::State& state)
{
    const auto before = bench::threadCount();
    int threads = 0;

    for (auto _ : state)
    {
        ReadySynth synth;
        synth.rig.noteOn (60);
        synth.rig.render (500ms);
        synth.rig.noteOff (60);
        synth.rig.render (1s);
        synth.waitUntilIdle();

        // Workers that have just finished are still on their way out.
        for (int i = 0; i < 100 && bench::threadCount() > before + 8; ++i)
            ProcessorRig::runMessageLoop (10ms);

        threads = bench::threadCount();
    }

    state.counters["threads"] = threads;
    state.counters["added"] = threads - before;
}

// The new instance first, so that its memory includes what the first instance of a process sets up.
BENCHMARK (newInstanceReadyToPlay)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);
// The same in blocks of 64 may take at most 1.5 times the figure in blocks of 512.
const bool heldCasesRegistered = []
{
    const std::pair<const char*, HeldCase> cases[] = { { "heldNotes/twelve", { 12, 512, false, 4.0 } },
                                                       { "heldNotes/twelveInBlocksOf64", { 12, 64, false, 6.0 } },
                                                       { "heldNotes/twelveWithDelayReverbChorusCompressor",
                                                         { 12, 512, true, 8.0 } },
                                                       { "heldNotes/none", { 0, 512, false, 0.5 } } };

    for (const auto& [name, held] : cases)
        benchmark::RegisterBenchmark (name, heldNotes, held)
            ->UseManualTime()
            ->Unit (benchmark::kMillisecond)
            ->MinTime (2.0);

    return true;
}();

const bool heapCasesRegistered = []
{
    for (const auto& heapCase : testing::audioThreadHeapCases())
        benchmark::RegisterBenchmark ((std::string ("heapCalls/") + heapCase.name).c_str(), heapCallsOnTheAudioThread,
                                      heapCase)
            ->Unit (benchmark::kMillisecond)
            ->Iterations (1);

    return true;
}();

BENCHMARK (notesStartingAndEnding)->UseManualTime()->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (threadsOnceIdle)->Unit (benchmark::kMillisecond)->Iterations (1);

} // namespace
} // namespace tarnwick
