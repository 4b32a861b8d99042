#pragma once

#include "ui/effects/ChanceSequenceUI.h"
#include "ui/effects/EffectKnobs.h"

namespace tarnwick
{

class GaterProcessor;

/** The chance gate's editor: the step chances over the gate's attack and release. Message thread. */
class GaterMachineUI : public ColorShiftingComponent, public juce::SettableTooltipClient
{
public:
    explicit GaterMachineUI (GaterProcessor* processor);
    ~GaterMachineUI() override;

    void resized() override;

    ChanceSequenceUI& getSequenceEditor() noexcept { return sequenceEditor; }
    EffectKnobs& getKnobs() noexcept { return knobs; }

private:
    GaterProcessor* processor;
    ChanceSequenceUI sequenceEditor;
    EffectKnobs knobs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GaterMachineUI)
};

} // namespace tarnwick
