#pragma once

#include "ui/effects/EffectKnobs.h"

#include <memory>

namespace tarnwick
{

class OverdriveProcessor;

/** The overdrive's editor in three groups: the distortion's scope and knobs, the editor of its equaliser, and
    its compressor's curve with that curve's knobs. Message thread; the processor outlives it. */
class OverdriveUI : public ColorShiftingComponent
{
public:
    explicit OverdriveUI (OverdriveProcessor* processor);
    ~OverdriveUI() override;
    void resized() override;
    void paint (juce::Graphics& g) override;
    EffectKnobs& getKnobs() noexcept { return knobs; }

private:
    EffectKnobs knobs;
    std::unique_ptr<juce::Component> scope, equaliserEditor, compressorCurve;
};

} // namespace tarnwick
