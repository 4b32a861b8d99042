#pragma once

#include "effects/filters/FilterBand.h"

namespace tarnwick
{

/** One band of a crossover: a low-pass section followed by a high-pass section. A section that its owner
    never configures stays unplaced and passes the signal unchanged, so the lowest band needs only its
    low-pass and the highest only its high-pass.

    Threads: as FilterBand's.
*/
struct CrossoverBand
{
    /** Runs the block through the low-pass section, then the high-pass section. */
    void process (juce::AudioBuffer<float>& buffer)
    {
        lowPass.process (buffer);
        highPass.process (buffer);
    }

    FilterBand lowPass, highPass;
    float gain = 1.0f; // for the owner's use
};

} // namespace tarnwick
