// The delay and modulation effects at their defaults, each in a slot of the synth's rack (twice a 48 kHz
// host's rate and block size): at a steady tempo, through a tempo ramp, and with ragged blocks.

#include "BenchSupport.h"

#include "core/hosting/InternalPluginTypes.h"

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

BENCHMARK_CAPTURE (runEffectInSlot, steadyModulationEffects, bench::SlotRun::steady)->Apply (modulationEffects);
BENCHMARK_CAPTURE (runEffectInSlot, tempoRampModulationEffects, bench::SlotRun::tempoRamp)->Apply (modulationEffects);
BENCHMARK_CAPTURE (runEffectInSlot, raggedModulationEffects, bench::SlotRun::raggedBlocks)->Apply (modulationEffects);

} // namespace
} // namespace tarnwick
