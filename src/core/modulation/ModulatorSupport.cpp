/*
 * Chains settings onto a MidiParam and saves or loads groups of them. Each setter changes the
 * referenced parameter at once and returns the same setup object, so calls take effect in the
 * order they are written.
 */
#include "core/modulation/ModulatorSupport.h"

#include <cmath>

namespace tarnwick
{

ParameterSetup& ParameterSetup::displayName (const juce::String& name)
{
    param.setDisplayName (name);
    return *this;
}

ParameterSetup& ParameterSetup::units (const juce::String& text)
{
    param.setUnits (text);
    return *this;
}

ParameterSetup& ParameterSetup::skewForCentre (float centre)
{
    param.setSkewForCentre (centre);
    return *this;
}

ParameterSetup& ParameterSetup::wholeNumbers()
{
    param.setIntegerValues (true);
    return *this;
}

ParameterSetup& ParameterSetup::choices (const juce::StringArray& names)
{
    param.setChoices (names, true);
    return *this;
}

ParameterSetup& ParameterSetup::defaultNormalised (float proportion)
{
    param.setDefaultValue (proportion, true);
    return *this;
}

ParameterSetup& ParameterSetup::defaultPlain (float plain)
{
    param.setDefaultValue (plain, false);
    return *this;
}

ParameterSetup& ParameterSetup::startNormalised (float normalised)
{
    param.setNormalisedValue (normalised, false, 0.0);
    return *this;
}

// The plain value is converted with the range and skew in force at this moment; a later
// skewForCentre would give the stored position another meaning.
ParameterSetup& ParameterSetup::startPlain (float plain)
{
    param.setNormalisedValue (param.convertTo0to1 (plain), false, 0.0);
    return *this;
}

// Zero, negative and NaN rates fail the first test and infinity fails the second, so callers can
// divide by the result.
float sharedSampleRateOr44100 (double sharedRate)
{
    return sharedRate > 0.0 && std::isfinite (sharedRate) ? (float) sharedRate : 44100.0f;
}

void saveParameters (juce::ValueTree tree, std::initializer_list<MidiParam*> parameters)
{
    for (auto* param : parameters)
        param->saveState (tree);
}

void loadParameters (juce::ValueTree tree, std::initializer_list<MidiParam*> parameters)
{
    for (auto* param : parameters)
        param->loadState (tree);
}

} // namespace tarnwick
