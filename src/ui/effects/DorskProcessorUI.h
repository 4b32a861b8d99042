#pragma once

#include "ui/effects/EffectKnobs.h"

#include <memory>

namespace tarnwick
{

class DorskProcessor;

/** The saturator's editor: the editor of its equaliser, with the limiter and filter switches and two knobs at
    its right. Message thread; the processor outlives it. */
class DorskProcessorUI : public ColorShiftingComponent
{
public:
    explicit DorskProcessorUI (DorskProcessor* processor);
    ~DorskProcessorUI() override;
    void resized() override;
    EffectKnobs& getKnobs() noexcept { return knobs; }

private:
    EffectKnobs knobs;
    std::unique_ptr<juce::Component> equaliserEditor;
    std::unique_ptr<juce::Component> limitButton, filterButton;
};

} // namespace tarnwick
