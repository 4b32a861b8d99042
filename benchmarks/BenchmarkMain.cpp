#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

// Processors post messages and start timers: the benchmarks run on a message thread, as tests do.
int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
