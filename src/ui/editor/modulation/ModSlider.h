#pragma once

#include "core/modulation/AutoMod.h"
#include "ui/style/SyncRepaintComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnwick
{

/** A vertical depth slider, -100..100 %, that also shows its modulator's live output as two bars rising from
    (or falling below) its middle. It keeps its modulator alive while it shows it. Message thread only. */
class ModSlider final : public juce::Slider
{
public:
    explicit ModSlider (AutoMod::Ptr modulatorToShow = {});
    ~ModSlider() override;

    void setModulator (AutoMod::Ptr modulatorToShow);
    AutoMod* getModulator() const noexcept { return modulator.get(); }

    void paint (juce::Graphics& g) override;

private:
    AutoMod::Ptr modulator;
    SyncRepaintProxy liveRepaint { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModSlider)
};

} // namespace tarnwick
