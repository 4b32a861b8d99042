#pragma once

#include "core/parameters/MidiParam.h"

namespace tarnwick
{

/** Gives a parameter a default in plain units. The value object maps a plain default linearly onto the
    full range, which on a skewed range points at another value; this maps it through the range, so a reset
    lands exactly on it. Call once range and skew are final. */
inline void setPlainDefault (MidiParam& param, float plain)
{
    param.setDefaultValue (param.convertTo0to1 (plain), true);
}

} // namespace tarnwick
