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
        const auto skew = std::log (0.5f) / std::log ((*skewCentre - min) / (max - min));

        if (! juce::approximatelyEqual (vo->getRange().skew, skew))
            param.setSkewForCentre (*skewCentre);
    }
}

} // namespace tarnwick
