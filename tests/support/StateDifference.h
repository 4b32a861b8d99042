#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cmath>

namespace tarnwick
{

/** Whether two stored values are the same, numbers up to the rounding of a float. */
inline bool sameValue (const juce::var& a, const juce::var& b)
{
    const auto isNumber = [] (const juce::var& v) { return v.isDouble() || v.isInt() || v.isInt64(); };

    if (isNumber (a) && isNumber (b))
        return std::abs ((double) a - (double) b) <= 1.0e-5 * juce::jmax (1.0, std::abs ((double) a));

    return a.toString() == b.toString();
}

/** Where two stored trees differ, or an empty text when they hold the same. */
inline juce::String differenceBetween (const juce::ValueTree& a, const juce::ValueTree& b,
                                       const juce::String& path = {})
{
    const auto here = path + "/" + a.getType().toString();

    if (a.getType() != b.getType())
        return here + " is " + b.getType().toString() + " on reload";

    if (a.getNumProperties() != b.getNumProperties() || a.getNumChildren() != b.getNumChildren())
        return here + " has other keys or children on reload";

    for (int i = 0; i < a.getNumProperties(); ++i)
    {
        const auto key = a.getPropertyName (i);

        if (! b.hasProperty (key) || ! sameValue (a[key], b[key]))
            return here + "." + key.toString() + ": " + a[key].toString() + " becomes " + b[key].toString();
    }

    for (int i = 0; i < a.getNumChildren(); ++i)
        if (auto difference = differenceBetween (a.getChild (i), b.getChild (i), here); difference.isNotEmpty())
            return difference;

    return {};
}

} // namespace tarnwick
