#include "support/ProcessorRig.h"

#include <benchmark/benchmark.h>

// createPluginFilter(), the plug-in's entry, is declared by JUCE and defined in src/plugin.

namespace tarnwick
{
namespace
{

/** One second of the processor that the plug-in's entry makes, at 48 kHz in blocks of 512, with a
    chord held throughout. "realtime" is how many seconds of audio are rendered per second. */
void renderOneSecondOfTheEntryProcessor (benchmark::State& state)
{
    ProcessorRig rig { std::unique_ptr<juce::AudioProcessor> (createPluginFilter()), 48000.0, 512 };

    for (auto note : { 48, 60, 64, 67 })
        rig.noteOn (note);

    for (auto _ : state)
        benchmark::DoNotOptimize (rig.render (std::chrono::seconds (1)));

    state.counters["realtime"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK (renderOneSecondOfTheEntryProcessor)->Unit (benchmark::kMillisecond);

} // namespace
} // namespace tarnwick
