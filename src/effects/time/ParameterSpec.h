#pragma once

#include "core/parameters/MidiParam.h"

#include <optional>

namespace tarnwick
{

/** One row of an effect's parameter table, applied in the order the settings depend on each other: the
    range, then units, skew and whole numbers, then the start value and the default. */
struct ParameterSpec
{
    const char* id;
    const char* shownName;
    float min = 0.0f, max = 1.0f;
    std::optional<float> skewCentre {};
    std::optional<float> start {};
    std::optional<float> defaultNormalised {};
    const char* units = "";
    bool wholeNumbers = false;
    std::optional<float> defaultPlain {};
};

/** A new parameter made from its table row; the caller hands it to the effect's list. */
MidiParam* makeParameter (const ParameterSpec& row);

/** Sets a parameter's full and current range and its skew centre again, as a state load does, but touches
    only what differs: a value that passed through another range or skew would come back off by a rounding. */
void restoreRange (MidiParam& param, float min, float max, std::optional<float> skewCentre = {});

} // namespace tarnwick
