#pragma once

#include "effects/filters/FilterBand.h"

namespace tarnwick
{

/** One band of a crossover: a low-pass section followed by a high-pass section. A section its owner never
    configures stays neither enabled nor set and passes the signal unchanged. */
struct CrossoverBand
{
    FilterBand lowPass;
    FilterBand highPass;
    float gain = 1.0f; // for the owner's use
};

} // namespace tarnwick
