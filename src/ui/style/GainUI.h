#pragma once

#include "ui/style/ColorShiftingComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnwick
{

class BM_Slider;
class GainProcessor;

/** The gain processor's editor: one knob for each of its parameters, the first one centred. Message thread. */
class GainUI : public ColorShiftingComponent
{
public:
    explicit GainUI (GainProcessor* processor);
    ~GainUI() override;

    void resized() override;

    const juce::OwnedArray<BM_Slider>& getSliders() const noexcept { return sliders; }

private:
    GainProcessor* processor;
    juce::OwnedArray<BM_Slider> sliders;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainUI)
};

} // namespace tarnwick
