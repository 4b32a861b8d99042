// The reverbs, rhythmic effects and distortions switched on at their defaults, each in a slot of the synth's
// rack (twice a 48 kHz host's rate and block size): at a steady tempo, through a tempo ramp and with ragged
// blocks. Rookvale plays a two-second response.

#include "BenchSupport.h"

#include "core/hosting/InternalPluginFactory.h"
#include "core/hosting/InternalPluginTypes.h"
#include "effects/time/RookvaleProcessor.h"

#include <benchmark/benchmark.h>

namespace tarnwick
{
namespace
{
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

/** Rookvale with the long response installed; the others as they come. */
void loadLongResponse (bench::EffectInSlot& slot)
{
    auto* rookvale = dynamic_cast<RookvaleProcessor*> (slot.effect());

    if (rookvale == nullptr)
        return;

    rookvale->setImpulseResponseFile (longResponseFile());

    for (int i = 0; i < 2000 && rookvale->convolution.getCurrentIRSize() == 0; ++i)
    {
        slot.processBlock();
        juce::Thread::sleep (1);
    }
}

void steadyTimeEffects (benchmark::State& state)
{
    bench::runEffectInSlot (state, bench::SlotRun::steady, loadLongResponse);
}

void tempoRampTimeEffects (benchmark::State& state)
{
    bench::runEffectInSlot (state, bench::SlotRun::tempoRamp, loadLongResponse);
}

void raggedTimeEffects (benchmark::State& state)
{
    bench::runEffectInSlot (state, bench::SlotRun::raggedBlocks, loadLongResponse);
}

void timeEffects (benchmark::internal::Benchmark* bench)
{
    using namespace InternalPluginType;
    bench::effectCases (bench, { { reverb, 2 },
                                 { glitch, 2 },
                                 { stutter, 2 },
                                 { bitCrusher, 2 },
                                 { overdrive, 6 },
                                 { dorsk, 6 },
                                 { rookvale, 6 } });
}

BENCHMARK (steadyTimeEffects)->Apply (timeEffects);
BENCHMARK (tempoRampTimeEffects)->Apply (timeEffects);
BENCHMARK (raggedTimeEffects)->Apply (timeEffects);

} // namespace
} // namespace tarnwick
