#pragma once

#include "core/parameters/MidiParam.h"

#include <cmath>

namespace tarnwick
{

/** The skew that puts centre at the middle of the travel from start to end. */
inline float skewForCentre (float start, float end, float centre)
{
    return std::log (0.5f) / std::log ((centre - start) / (end - start));
}

/** Gives a time parameter its range in measures for beat mode, with centre at the middle of the travel.
    Beat mode itself is switched on by the beat quantisation. */
inline void setBeatRange (MidiParam& param, float start, float end, float centre)
{
    param.setModeRange (ParameterValueObject::beatQuantisedMode,
                        { start, end, 0.0f, skewForCentre (start, end, centre) }, 0, ParameterValueObject::noScaleMask);
}

/** Re-ranges an LFO's "Amp" to 0..1 without units at full swing, for effects whose own depth scales it. */
inline void setFullSwing (MidiParam& amp)
{
    amp.setCurrentRange (0.0f, 1.0f);
    amp.setRange (0.0f, 1.0f);
    amp.setUnits ({});
}

} // namespace tarnwick
