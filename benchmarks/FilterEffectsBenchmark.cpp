// The equalisers and dynamics effects at their defaults, each in a slot of the synth's rack, which runs at
// twice a 48 kHz host's rate and block size: steady and with ragged blocks.

#include "BenchSupport.h"

#include "core/hosting/InternalPluginTypes.h"

namespace tarnwick
{
namespace
{

using bench::runEffectInSlot;

void filterEffects (benchmark::internal::Benchmark* bench)
{
    using namespace InternalPluginType;
    bench::effectCases (
        bench, { { multiBandEQ, 2 }, { compressor, 2 }, { graphicEQ, 4 }, { osselEQ, 2 }, { multibandCompressor, 4 } });
}

BENCHMARK_CAPTURE (runEffectInSlot, steadyFilterEffects, bench::SlotRun::steady)->Apply (filterEffects);
BENCHMARK_CAPTURE (runEffectInSlot, raggedFilterEffects, bench::SlotRun::raggedBlocks)->Apply (filterEffects);

} // namespace
} // namespace tarnwick
