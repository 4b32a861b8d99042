#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cmath>
#include <limits>

namespace tarnwick
{

/** Reads a number from a project, preset or settings file, none of which can be trusted.

    A value that is missing or not finite gives the fallback; any other is clamped to the range.
*/
template <typename Number>
Number readNumber (const juce::var& stored, Number fallback,
                   std::type_identity_t<Number> lowest = std::numeric_limits<Number>::lowest(),
                   std::type_identity_t<Number> highest = std::numeric_limits<Number>::max())
{
    if (! (stored.isInt() || stored.isInt64() || stored.isDouble() || stored.isBool() || stored.isString()))
        return fallback;

    const auto value = (double) stored;

    if (! std::isfinite (value))
        return fallback;

    if (value <= (double) lowest)
        return lowest;

    return value >= (double) highest ? highest : (Number) value;
}

/** Reads a property of a stored tree in the same way. */
template <typename Number>
Number readNumber (const juce::ValueTree& tree, const juce::Identifier& key, Number fallback,
                   std::type_identity_t<Number> lowest = std::numeric_limits<Number>::lowest(),
                   std::type_identity_t<Number> highest = std::numeric_limits<Number>::max())
{
    return readNumber (tree[key], fallback, lowest, highest);
}

} // namespace tarnwick
