// The delay and modulation effects at their defaults, each in a slot of the synth's rack (twice a 48 kHz
// host's rate and block size): at a steady tempo, through a tempo ramp, and with ragged blocks.

#include "BenchSupport.h"

#include "core/hosting/InternalPluginTypes.h"
#include "effects/time/ChorusProcessor.h"
#include "effects/time/VibratoProcessor.h"

namespace tarnwick
{
namespace
{

using bench::runEffectInSlot;

void modulationEffects (benchmark::internal::Benchmark* bench)
{
    using namespace InternalPluginType;
    bench::effectCases (
        bench, { { delay, 2 }, { chorus, 2 }, { flanger, 2 }, { vibrato, 2 }, { tremolo, 2 }, { ringMod, 2 } });
}

/** The chorus and the vibrato at their widest sweep, Delay 40 ms and Depth 100 %, with the LFO at the wave of
    state.range (2). A noise LFO moves the read head far at nearly every sample, so a grain starts at each. */
void sweptDelayAtWave (benchmark::State& state)
{
    const int wave = (int) state.range (2);

    runEffectInSlot (state, bench::SlotRun::steady,
                     [wave] (bench::EffectInSlot& slot)
                     {
                         WaveGenProcessor* lfo = nullptr;

                         if (auto* chorus = dynamic_cast<ChorusProcessor*> (slot.effect()))
                         {
                             chorus->delayMs.setPlainValue (40.0f);
                             chorus->depth.setPlainValue (100.0f);
                             lfo = &chorus->lfo;
                         }
                         else if (auto* vibrato = dynamic_cast<VibratoProcessor*> (slot.effect()))
                         {
                             vibrato->delayMs.setPlainValue (40.0f);
                             vibrato->depth.setPlainValue (100.0f);
                             lfo = &vibrato->lfo;
                         }

                         if (lfo != nullptr)
                         {
                             lfo->generator->waveType = wave;
                             lfo->generator->requestRender();
                             lfo->generator->waitForTables();
                         }
                     });
    state.SetLabel (state.range (0) == InternalPluginType::chorus ? "Chorus" : "Vibrato");
}

void sweptDelayWaves (benchmark::internal::Benchmark* bench)
{
    bench->ArgNames ({ "type", "target", "wave" });

    for (const int type : { (int) InternalPluginType::chorus, (int) InternalPluginType::vibrato })
        for (const int wave : { (int) WaveGenerator::sine, (int) WaveGenerator::square, (int) WaveGenerator::noise })
            bench->Args ({ type, 2, wave });

    bench->UseManualTime()->Unit (benchmark::kMillisecond);
}

BENCHMARK (sweptDelayAtWave)->Apply (sweptDelayWaves);

BENCHMARK_CAPTURE (runEffectInSlot, steadyModulationEffects, bench::SlotRun::steady)->Apply (modulationEffects);
BENCHMARK_CAPTURE (runEffectInSlot, tempoRampModulationEffects, bench::SlotRun::tempoRamp)->Apply (modulationEffects);
BENCHMARK_CAPTURE (runEffectInSlot, raggedModulationEffects, bench::SlotRun::raggedBlocks)->Apply (modulationEffects);

} // namespace
} // namespace tarnwick
