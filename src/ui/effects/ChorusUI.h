#pragma once

#include "ui/effects/EffectKnobs.h"

#include <memory>

namespace tarnwick
{

class ChorusProcessor;

/** The chorus's editor: its LFO's wave over four knobs, with a centre mark and a mark that stands left of
    it by the present delay, as a share of half the delay ring. Message thread. */
class ChorusUI : public KnobsAndGraphEditor
{
public:
    explicit ChorusUI (ChorusProcessor* processor);
    ~ChorusUI() override;

    void resized() override;
    void paintOverChildren (juce::Graphics& g) override;

    /** Where the delay mark stands in an editor of this width. */
    float delayMarkX() const;

private:
    ChorusProcessor* processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChorusUI)
};

} // namespace tarnwick
