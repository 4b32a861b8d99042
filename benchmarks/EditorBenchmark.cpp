#include "BenchSupport.h"

#include "core/processor/InternalPlugin.h"

#include <benchmark/benchmark.h>

#include <ctime>

// createPluginFilter(), the plug-in's entry, is declared by JUCE and defined in src/plugin.

namespace tarnwick
{
namespace
{

using namespace std::chrono_literals;

/** CPU time of the calling thread, in seconds: the message thread, which lays out and paints the editor. */
double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + (double) now.tv_nsec * 1e-9;
}

/** The synth as a host makes it, prepared for 48 kHz in blocks of 512 and ready to play. */
struct SynthWithEditor
{
    SynthWithEditor()
        : rig (std::unique_ptr<juce::AudioProcessor> (createPluginFilter()), bench::sampleRate, bench::blockSize)
    {
        auto* plugin = dynamic_cast<InternalPlugin*> (&rig.getProcessor());

        for (int i = 0; i < 1000 && plugin != nullptr && plugin->isBusy(); ++i)
            ProcessorRig::runMessageLoop (5ms);

        ProcessorRig::dispatchPendingMessages();
    }

    /** Opens the editor in a window of its own, as a host does, and lets it paint once. */
    void open()
    {
        editor.reset (rig.getProcessor().createEditorIfNeeded());
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        editor->getPeer()->performAnyPendingRepaintsNow();
    }

    void close()
    {
        if (editor != nullptr)
            rig.getProcessor().editorBeingDeleted (editor.get());

        editor.reset();
    }

    ~SynthWithEditor() { close(); }

    ProcessorRig rig;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

/** From asking for the editor to its first painted frame on the desktop. */
void editorOpens (benchmark::State& state)
{
    SynthWithEditor synth;

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        synth.open();
        state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
        synth.close();
        ProcessorRig::runMessageLoop (50ms);
    }
}

/** The message thread's share of one core while the editor is open: idle, or with notes playing. Between
    turns of the message loop the audio of one block is rendered; only the loop is counted. */
void editorOpen (benchmark::State& state, int numNotes)
{
    SynthWithEditor synth;
    synth.open();

    for (int note = 48; note < 48 + numNotes; ++note)
        synth.rig.noteOn (note, 0.8f);

    synth.rig.render (1s);
    double busy = 0.0, elapsed = 0.0;

    for (auto _ : state)
    {
        const auto blockTime = std::chrono::microseconds ((int) (1e6 * bench::blockSize / bench::sampleRate));
        const double elapsedBefore = elapsed;

        for (int block = 0; block < 100; ++block)
        {
            synth.rig.renderSamples (bench::blockSize);
            const auto cpuBefore = threadCpuSeconds();
            const auto start = std::chrono::steady_clock::now();
            juce::MessageManager::getInstance()->runDispatchLoopUntil ((int) (blockTime.count() / 1000));
            busy += threadCpuSeconds() - cpuBefore;
            elapsed += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        }

        state.SetIterationTime (elapsed - elapsedBefore);
    }

    state.counters["core%"] = elapsed > 0.0 ? 100.0 * busy / elapsed : 0.0;
}

BENCHMARK (editorOpens)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK_CAPTURE (editorOpen, idle, 0)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_CAPTURE (editorOpen, eightNotes, 8)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);

} // namespace
} // namespace tarnwick
