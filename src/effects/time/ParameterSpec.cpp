/*
 * Builds parameters from table rows and puts their ranges back later, setting the range before the
 * values that are read within it.
 */
#include "effects/time/ParameterSpec.h"

namespace tarnwick
{

MidiParam* makeParameter (const ParameterSpec& row)
{
    auto* param = new MidiParam (row.id, juce::NormalisableRange<float> { 0.0f, 1.0f });
    param->setCurrentRange (row.min, row.max);
    param->setRange (row.min, row.max);

    if (juce::String (row.units).isNotEmpty())
        param->setUnits (row.units);

    if (row.skewCentre)
        param->setSkewForCentre (*row.skewCentre);

    param->setIntegerValues (row.wholeNumbers);

    if (row.start)
        param->setPlainValue (*row.start);

    // A normalised default wins over a plain one when a row gives both; with neither, no default
    // is set here.
    if (row.defaultNormalised)
        param->setDefaultValue (*row.defaultNormalised, true);
    else if (row.defaultPlain)
        param->setDefaultValue (*row.defaultPlain, false);

    // Wrapping one side in a juce::String compares the text; two bare pointers would compare
    // addresses.
    if (juce::String (row.shownName) != row.id)
        param->setDisplayName (row.shownName);

    return param;
}

void restoreRange (MidiParam& param, float min, float max, std::optional<float> skewCentre)
{
    auto* vo = param.getValueObject();

    if (vo == nullptr)
        return;

    const auto& full = vo->getRange();

    if (! juce::exactlyEqual (full.start, min) || ! juce::exactlyEqual (full.end, max))
        param.setRange (min, max);

    const auto& current = vo->getCurrentRange();

    if (! juce::exactlyEqual (current.start, min) || ! juce::exactlyEqual (current.end, max))
        param.setCurrentRange (min, max);

    if (skewCentre)
    {
        // For -100..24 with its centre at 0 this is ln 0.5 / ln (100 / 124), about 3.22. The
        // centre must lie strictly between min and max, or the logarithm is unusable.
        const auto skew = std::log (0.5f) / std::log ((*skewCentre - min) / (max - min));

        if (! juce::approximatelyEqual (vo->getRange().skew, skew))
            param.setSkewForCentre (*skewCentre);
    }
}

} // namespace tarnwick
