#pragma once

#include "core/hosting/EffectsHost.h"
#include "ui/style/ColorShiftingComponent.h"

namespace tarnwick
{

/** The master-mix strip at the head of an effects rack: a green plate. Message thread. */
class EffectsHost::EffectsMixUI : public ColorShiftingComponent
{
public:
    EffectsMixUI() = default;

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::green); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectsMixUI)
};

} // namespace tarnwick
