#include "BenchSupport.h"

#include "core/processor/InternalPlugin.h"

#include <benchmark/benchmark.h>

#include <thread>

// createPluginFilter(), the plug-in's entry, is declared by JUCE and defined in src/plugin.

namespace tarnwick
{
namespace
{

using namespace std::chrono_literals;

/** The synth as a host makes it, prepared for 48 kHz in blocks of 512 and ready to play. */
struct ReadySynth
{
    ReadySynth()
        : rig (std::unique_ptr<juce::AudioProcessor> (createPluginFilter()), bench::sampleRate, bench::blockSize)
    {
        waitUntilIdle();
    }

    void waitUntilIdle()
    {
        auto* plugin = dynamic_cast<InternalPlugin*> (&rig.getProcessor());

        for (int i = 0; i < 1000 && plugin != nullptr && plugin->isBusy(); ++i)
            ProcessorRig::runMessageLoop (5ms);

        ProcessorRig::dispatchPendingMessages();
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

/** Notes of the default sound held throughout (none: no note sounding), measured once their attack and
    decay are over. */
void heldNotes (benchmark::State& state, int numNotes)
{
    ReadySynth synth;
    synth.hold (numNotes);
    bench::AudioThreadMeter meter { synth.rig };

    for (auto _ : state)
        meter.renderIteration (state);

    meter.report (state);
}

/** Twelve held notes while one of them is played again every tenth of a second: the notes' starts and
    ends, not only their steady state, must make no heap calls on the audio thread. */
void notesStartingAndEnding (benchmark::State& state)
{
    ReadySynth synth;
    synth.hold (12);
    bench::AudioThreadMeter meter { synth.rig };
    int next = 0;

    for (auto _ : state)
    {
        double seconds = 0.0;

        for (int block = 0; block < 94; ++block)
        {
            juce::MidiBuffer midi;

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
BENCHMARK_CAPTURE (heldNotes, twelve, 12)->UseManualTime()->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK_CAPTURE (heldNotes, none, 0)->UseManualTime()->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (notesStartingAndEnding)->UseManualTime()->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (threadsOnceIdle)->Unit (benchmark::kMillisecond)->Iterations (1);

} // namespace
} // namespace tarnwick
