#pragma once

#include "core/parameters/MidiParam.h"

namespace tarnwick
{

/** Gives a parameter a default in plain units. The value object maps a plain default linearly onto the
    full range, which on a skewed range points at another value; this maps it through the range, so a reset
    lands exactly on it. Call once range and skew are final. */
inline void setPlainDefault (MidiParam& param, float plain)
{
    if (auto* vo = param.getValueObject())
        vo->setSkewedDefault (param.convertTo0to1 (plain));
}

/** Sets the parameter's value once more through the normal path. A value given before beat quantisation was
    switched on is otherwise kept off the grid until the next set, and a saved project would reload elsewhere. */
inline void settleIntoQuantisation (MidiParam& param)
{
    param.setNormalisedValue (param.convertTo0to1 (param.getPlainValue()), true, 0.0);
}

} // namespace tarnwick
