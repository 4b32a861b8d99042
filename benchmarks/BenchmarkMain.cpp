#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

// Processors post messages and start timers: the benchmarks run on a message thread, as tests do.
int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    // Settings, the library and the presets that a benchmark writes go into a home of its own.
    std::string home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("tarnwick-benchmark-XXXXXX")
                           .getFullPathName()
                           .toStdString();

    if (mkdtemp (home.data()) != nullptr)
    {
        setenv ("HOME", home.c_str(), 1);
        setenv ("TARNWICK_COMMON_CONTENT", (home + "/common").c_str(), 1);
    }

    {
        juce::ScopedJuceInitialiser_GUI juce;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }

    juce::File (home).deleteRecursively();
    return 0;
}
