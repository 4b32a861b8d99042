#include "effects/time/ParameterSpec.h"

namespace tarnwick
{

MidiParam* makeParameter (const ParameterSpec& spec)
{
    auto* param = new MidiParam (spec.id, juce::NormalisableRange<float> { 0.0f, 1.0f });
    param->setCurrentRange (spec.min, spec.max);
    param->setRange (spec.min, spec.max);

    if (juce::String (spec.units).isNotEmpty())
        param->setUnits (spec.units);

    if (spec.skewCentre)
        param->setSkewForCentre (*spec.skewCentre);

    param->setIntegerValues (spec.wholeNumbers);

    if (spec.start)
        param->setPlainValue (*spec.start);

    if (spec.defaultNormalised)
        param->setDefaultValue (*spec.defaultNormalised, true);
    else if (spec.defaultPlain)
        param->setDefaultValue (*spec.defaultPlain, false);

    if (juce::String (spec.shownName) != spec.id)
        param->setDisplayName (spec.shownName);

    return param;
}

} // namespace tarnwick
