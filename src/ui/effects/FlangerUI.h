#pragma once

#include "ui/effects/EffectKnobs.h"

#include <memory>

namespace tarnwick
{

class FlangerProcessor;

/** The flanger's editor: its LFO's wave with the rate and depth knobs beside it and four knobs under it, and a
    goniometer of the output framed by the spread and feedback knobs. Message thread; the processor outlives it. */
class FlangerUI : public KnobsAndGraphEditor
{
public:
    explicit FlangerUI (FlangerProcessor* processor);
    void resized() override;

private:
    std::unique_ptr<juce::Component> scope;
};

} // namespace tarnwick
