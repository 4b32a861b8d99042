/*
 * Turns a modulator type number into a new object of the matching AutoMod subclass, or into a
 * plain AutoMod for plainType.
 */
#include "core/modulation/ADSRMod.h"
#include "core/modulation/AutoMod.h"
#include "core/modulation/EnvFollMod.h"
#include "core/modulation/MetaMod.h"
#include "core/modulation/SeqMod.h"
#include "core/modulation/WaveGenMod.h"

namespace tarnwick
{

AutoMod::Ptr makeModulator (int type)
{
    switch (type)
    {
        case AutoMod::plainType: return new AutoMod();
        case AutoMod::waveGeneratorType: return new WaveGenMod();
        case AutoMod::envelopeFollowerType: return new EnvFollMod();
        case AutoMod::envelopeType: return new ADSRMod();
        case AutoMod::sequencerType: return new SeqMod();
        case AutoMod::metaType: return new MetaMod();
        // A number that matches no case gives an empty pointer, so test the result before using
        // it.
        default: return {};
    }
}

} // namespace tarnwick
