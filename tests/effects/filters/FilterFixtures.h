#pragma once

#include "core/shared/MySharedData.h"
#include "support/Measures.h"
#include "support/ProcessorRig.h"
#include "support/SharedRate.h"

namespace tarnwick
{

/** The gain in dB that a processor gives a steady sine, measured once every glide has settled. */
inline double sineGainDb (juce::AudioProcessor& processor, double hz, double rate)
{
    ProcessorRig rig { processor, rate, 512 };
    const auto input = Signal::sine (hz, 0.5, 1.0, rate, 2);
    rig.setInput (input);
    const auto output = rig.render (Seconds (1.0));
    return rmsDb (output.section (0.6), 0) - rmsDb (input.section (0.6), 0);
}

} // namespace tarnwick
