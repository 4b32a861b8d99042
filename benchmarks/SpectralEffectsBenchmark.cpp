// The spectral and stereo effects at their defaults, each in a slot of the synth's rack, which runs at twice a
// 48 kHz host's rate and block size, steady and with ragged blocks; those that only others embed run on their
// own, as a slot would.

#include "BenchSupport.h"

#include "core/hosting/InternalPluginTypes.h"

namespace tarnwick
{
namespace
{

using bench::runEffectInSlot;

void spectralEffects (benchmark::internal::Benchmark* bench)
{
    using namespace InternalPluginType;
    bench::effectCases (bench, { { stereoizer, 2 },
                                 { vocoder, 4 },
                                 { envelopeFollower, 2 },
                                 { chanceGate, 2 },
                                 { talvine, 4 },
                                 { audioVisual, 2 } });
}

BENCHMARK_CAPTURE (runEffectInSlot, steadySpectralEffects, bench::SlotRun::steady, {})->Apply (spectralEffects);
BENCHMARK_CAPTURE (runEffectInSlot, raggedSpectralEffects, bench::SlotRun::raggedBlocks, {})->Apply (spectralEffects);

} // namespace
} // namespace tarnwick
