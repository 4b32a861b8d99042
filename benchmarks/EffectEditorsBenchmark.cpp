// The effect editors that draw live pictures, each on the desktop while a sine passes through its effect. The
// share of one core counts the message thread's own processor time spent on everything but the audio blocks
// (painting, transforms, change messages), over the wall time; the effects' own threads are left out.

#include "BenchSupport.h"

#include "core/hosting/InternalPluginFactory.h"
#include "core/hosting/InternalPluginTypes.h"
#include "core/processor/InternalPlugin.h"
#include "core/shared/MySharedData.h"

#include <ctime>

namespace tarnwick
{
namespace
{

double threadSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
}

/** Runs an effect's editor for two seconds of real time with audio at its real pace. */
void editorWithAudio (benchmark::State& state, int typeId, bool graphsOff)
{
    SharedRate rate { bench::sampleRate };
    auto effect = createInternalPlugin (typeId);
    ProcessorRig rig { *effect, bench::sampleRate, bench::blockSize };
    rig.setInput (Signal::sine (1000.0, 0.25, 4.0, bench::sampleRate, 2));

    auto shared = getSharedData();
    shared->noGraphPainting = graphsOff;

    std::unique_ptr<juce::Component> editor (effect->createUI());
    editor->setBounds (100, 100, juce::jmax (400, editor->getWidth()), juce::jmax (300, editor->getHeight()));
    editor->addToDesktop (0);
    editor->setVisible (true);

    const double blockSeconds = bench::blockSize / bench::sampleRate;

    for (auto _ : state)
    {
        const double wallStart = juce::Time::getMillisecondCounterHiRes() * 0.001;
        const double cpuStart = threadSeconds();
        double audioCpu = 0.0, nextBlock = wallStart;

        while (juce::Time::getMillisecondCounterHiRes() * 0.001 - wallStart < 2.0)
        {
            const double now = juce::Time::getMillisecondCounterHiRes() * 0.001;

            if (now >= nextBlock)
            {
                const double before = threadSeconds();
                rig.renderSamples (bench::blockSize);
                audioCpu += threadSeconds() - before;
                nextBlock += blockSeconds;
            }

            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }

        const double wall = juce::Time::getMillisecondCounterHiRes() * 0.001 - wallStart;
        const double editorCpu = threadSeconds() - cpuStart - audioCpu;
        state.SetIterationTime (wall);
        state.counters["core%"] = 100.0 * editorCpu / wall;
    }

    editor->removeFromDesktop();
    shared->noGraphPainting = false;
}

void editors (benchmark::internal::Benchmark* bench)
{
    using namespace InternalPluginType;

    for (const int typeId : { autoFilter, osselEQ, stereoizer, audioVisual, fft, compressor, talvine, multiBandEQ,
                              graphicEQ, multibandCompressor })
        bench->Args ({ typeId, 0 });

    for (const int typeId : { glitch, stutter, chanceGate, ringMod, bitCrusher, delay, chorus, flanger, tremolo,
                              vibrato, overdrive, reverb, envelopeFollower })
        bench->Args ({ typeId, 0 });

    bench->Args ({ osselEQ, 1 }); // with "No Graph Painting" on
}

void effectEditorWithAudio (benchmark::State& state)
{
    editorWithAudio (state, (int) state.range (0), state.range (1) != 0);
}

BENCHMARK (effectEditorWithAudio)->Apply (editors)->UseManualTime()->Iterations (1)->Unit (benchmark::kMillisecond);

} // namespace
} // namespace tarnwick
