#pragma once

#include "core/parameters/MidiParam.h"

#include <initializer_list>
#include <vector>

namespace tarnwick
{

/** Sets up one parameter of a modulator in a single statement:

        ParameterSetup (attack).displayName ("A").units ("ms").defaultNormalised (0.05f).startNormalised (0.3f);

    Ranges come with the parameter's constructor; set the start value last, once range and skew are final.
*/
class ParameterSetup
{
public:
    explicit ParameterSetup (MidiParam& parameterToSetUp) : param (parameterToSetUp) {}

    ParameterSetup& displayName (const juce::String& name);
    ParameterSetup& units (const juce::String& text);
    ParameterSetup& skewForCentre (float centre);
    ParameterSetup& wholeNumbers();
    ParameterSetup& choices (const juce::StringArray& names);
    ParameterSetup& defaultNormalised (float proportion);
    ParameterSetup& defaultPlain (float plain);
    ParameterSetup& startNormalised (float normalised);
    ParameterSetup& startPlain (float plain);

private:
    MidiParam& param;
};

/** A quadratic Bezier from 0 to 1 whose middle control point is k: 0.5 is a straight line, 1 starts fast
    (2t - t^2) and 0 starts slow (t^2). */
inline float bezierCurve (float t, float k)
{
    return 2.0f * k * (t - t * t) + t * t;
}

/** True while a time parameter counts in measures (its units "meas"): beat mode is its active mode. Read from
    the mode, which is an atomic, so the audio thread never copies the units text. */
inline bool countsInMeasures (const MidiParam& param)
{
    const auto* valueObject = param.getValueObject();
    return valueObject != nullptr && valueObject->getActiveMode() == ParameterValueObject::beatQuantisedMode;
}

/** The shared sample rate, or 44100 while no processor has set one. */
float sharedSampleRateOr44100 (double sharedRate);

void saveParameters (juce::ValueTree tree, std::initializer_list<MidiParam*> parameters);
void loadParameters (juce::ValueTree tree, std::initializer_list<MidiParam*> parameters);

/** Makes a modulator the change listener of its parameters on the message thread: at once when it is made
    there, else through a posted call that does nothing once the modulator is gone. */
template <typename Kind>
void listenToParameters (Kind& kind, std::vector<MidiParam*> parameters)
{
    auto attach = [parameters] (juce::ChangeListener& listener)
    {
        for (auto* param : parameters)
            param->addChangeListener (&listener);
    };

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        attach (kind);
        return;
    }

    juce::MessageManager::callAsync (
        [weak = juce::WeakReference<Kind> (&kind), attach]
        {
            if (auto* live = weak.get())
                attach (*live);
        });
}

} // namespace tarnwick
