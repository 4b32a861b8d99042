// The reverbs, rhythmic effects and distortions switched on at their defaults, each as a slot runs it: behind
// a 48 kHz host the slot runs at twice the rate and block size, 96 kHz in blocks of 1024, and the shared
// transport follows the host's, as the processor that faces the host keeps it. Each case reports its share of
// one core and the heap calls on the processing thread: none at a steady tempo, and a tempo ramp may not
// allocate on every block.

#include "HeapCalls.h"
#include "core/hosting/InternalPluginFactory.h"
#include "core/hosting/InternalPluginTypes.h"
#include "core/shared/MySharedData.h"
#include "effects/time/RookvaleProcessor.h"
#include "support/TransportPlayHead.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace tarnwick
{
namespace
{
constexpr double slotRate = 96000.0;
constexpr int slotBlock = 1024;
constexpr double responseSeconds = 2.0;

/** A decaying noise burst as long as a large hall's response, written once into the temporary folder. */
juce::File longResponseFile()
{
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("time-bench-hall.wav");

    if (! file.existsAsFile())
    {
        juce::AudioBuffer<float> samples (1, (int) (responseSeconds * 48000.0));
        juce::Random random (5);

        for (int i = 0; i < samples.getNumSamples(); ++i)
            samples.setSample (0, i, (random.nextFloat() - 0.5f) * std::exp (-3.0f * (float) i / 48000.0f));

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 1, 24, {}, 0));
        writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
    }

    return file;
}

/** The share of one core that a case used, against its target. */
void reportShareOfCore (benchmark::State& state, const juce::String& name, double secondsPerBlock, double targetPercent,
                        long heapCalls, long blocksWithHeapCalls, long blocks)
{
    const double percent = 100.0 * secondsPerBlock / (slotBlock / slotRate);
    state.counters["core_%"] = percent;
    state.counters["target_%"] = targetPercent;

    if (benchmarks::heapCallsCounted())
    {
        state.counters["heap_calls"] = (double) heapCalls;
        state.counters["blocks_with_heap_calls"] = (double) blocksWithHeapCalls;
    }

    std::printf ("%-26s %6.2f %% of one core (at most %.0f %%), %ld heap calls in %ld of %ld blocks\n",
                 name.toRawUTF8(), percent, targetPercent, heapCalls, blocksWithHeapCalls, blocks);
}

/** One effect in a slot: its own transport, copied into the shared one before each block. */
struct SlotRun
{
    explicit SlotRun (int typeId) : effect (createInternalPlugin (typeId))
    {
        shared->deviceSetup.sampleRate = slotRate;
        transport.setSampleRate (slotRate);
        effect->nestedInSlot = true;
        effect->enabledParam.setPlainValue (1.0f); // the distortions start switched off
        effect->setPlayHead (&transport);
        effect->setRateAndBufferSizeDetails (slotRate, slotBlock);
        effect->prepareToPlay (slotRate, slotBlock);

        juce::Random random (7);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < slotBlock; ++i)
                input.setSample (c, i, 0.25f * (random.nextFloat() - 0.5f));
    }

    ~SlotRun()
    {
        effect->releaseResources();
        effect->setPlayHead (nullptr);
        shared->deviceSetup.sampleRate = previousRate;
        shared->sharedPlayHead.setBpm (120.0f);
    }

    void processOneBlock()
    {
        shared->sharedPlayHead.syncToHost (&transport);

        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, input, c, 0, slotBlock);

        midi.clear();
        effect->processBlock (block, midi);
        transport.advance (slotBlock);
    }

    std::shared_ptr<MySharedData> shared = getSharedData();
    double previousRate = shared->deviceSetup.sampleRate;
    std::unique_ptr<InternalPlugin> effect;
    TransportPlayHead transport;
    juce::AudioBuffer<float> input { 2, slotBlock }, block { 2, slotBlock };
    juce::MidiBuffer midi;
};

/** Arguments: the type id, the most of one core it may take in percent, and 1 to ramp the tempo from 120 down
    to 40 bpm and back by a small step every block. */
void runTimeEffectInASlot (benchmark::State& state)
{
    const int typeId = (int) state.range (0);
    const bool rampTempo = state.range (2) != 0;
    SlotRun run (typeId);

    if (auto* rookvale = dynamic_cast<RookvaleProcessor*> (run.effect.get()))
    {
        rookvale->setImpulseResponseFile (longResponseFile());

        for (int i = 0; i < 2000 && rookvale->convolution.getCurrentIRSize() == 0; ++i)
        {
            run.processOneBlock();
            juce::Thread::sleep (1);
        }
    }

    // A second to settle: glides, first designs, rings and meters' windows.
    for (int i = 0; i < (int) (slotRate / slotBlock); ++i)
        run.processOneBlock();

    double bpm = 120.0, step = -0.25;
    long blocks = 0, blocksWithHeapCalls = 0, heapCalls = 0;
    const auto start = juce::Time::getHighResolutionTicks();

    for (auto _ : state)
    {
        if (rampTempo)
        {
            if (bpm + step < 40.0 || bpm + step > 120.0)
                step = -step;

            bpm += step;
            run.transport.setTempo (bpm);
        }

        benchmarks::startCountingHeapCalls();
        run.processOneBlock();
        const long calls = benchmarks::stopCountingHeapCalls();
        heapCalls += calls;
        blocksWithHeapCalls += calls > 0 ? 1 : 0;
        ++blocks;
    }

    const double seconds = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
    const auto* type = findInternalPluginType (typeId);
    const juce::String name = juce::String (type != nullptr ? type->ownName : "?") + (rampTempo ? ", tempo ramp" : "");
    reportShareOfCore (state, name, seconds / (double) juce::jmax (1L, blocks), (double) state.range (1), heapCalls,
                       blocksWithHeapCalls, blocks);
}

BENCHMARK (runTimeEffectInASlot)
    ->ArgNames ({ "type", "target", "ramp" })
    ->Args ({ InternalPluginType::reverb, 2, 0 })
    ->Args ({ InternalPluginType::glitch, 2, 0 })
    ->Args ({ InternalPluginType::glitch, 2, 1 })
    ->Args ({ InternalPluginType::stutter, 2, 0 })
    ->Args ({ InternalPluginType::stutter, 2, 1 })
    ->Args ({ InternalPluginType::bitCrusher, 2, 0 })
    ->Args ({ InternalPluginType::overdrive, 6, 0 })
    ->Args ({ InternalPluginType::dorsk, 6, 0 })
    ->Args ({ InternalPluginType::rookvale, 6, 0 })
    ->Unit (benchmark::kMicrosecond);

} // namespace
} // namespace tarnwick
