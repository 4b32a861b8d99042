#pragma once

#include "ui/style/ColorShiftingComponent.h"

#include <array>
#include <memory>

namespace tarnwick
{

class BM_Slider;
class MultiBandEQProcessor;

/** The four-band crossover equaliser's editor: the output spectrum over a row of four gain knobs.
    Message thread only; the processor outlives it. */
class MultiBandEQ_UI final : public ColorShiftingComponent
{
public:
    explicit MultiBandEQ_UI (MultiBandEQProcessor* eq);
    ~MultiBandEQ_UI() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Component* getSpectrumView() const noexcept { return spectrum.get(); }
    BM_Slider& getKnob (int band) const { return *knobs[(size_t) band]; }

private:
    MultiBandEQProcessor* processor;
    std::array<std::unique_ptr<BM_Slider>, 4> knobs;
    std::unique_ptr<juce::Component> spectrum; // none while the analyser has no view of its own

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiBandEQ_UI)
};

} // namespace tarnwick
