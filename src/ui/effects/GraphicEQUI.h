#pragma once

#include "ui/style/BM_Slider.h"
#include "ui/style/ColorShiftingComponent.h"

#include <memory>
#include <vector>

namespace tarnwick
{

class GraphicEQProcessor;

/** One band of the graphic equaliser drawn as a level bar. It leaves the mouse to its editor, which sets
    the band under the pointer on a press or drag anywhere. */
class EQSlider final : public BM_Slider
{
public:
    using BM_Slider::BM_Slider;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
};

/** The graphic equaliser's editor: a bar for each band with the spectrum in front. Pressing or dragging
    anywhere sets the band under the pointer to the pointer's height.

    Message thread only; the processor outlives it. */
class GraphicEQUI final : public ColorShiftingComponent
{
public:
    explicit GraphicEQUI (GraphicEQProcessor* eq);
    ~GraphicEQUI() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override { setBandFromMouse (e); }
    void mouseDrag (const juce::MouseEvent& e) override { setBandFromMouse (e); }

    /** The bar of a parameter: 0 is Mix, 1 is Q, and the bands follow. */
    EQSlider& getBar (int parameterIndex) const { return *bars[(size_t) parameterIndex]; }
    juce::Component* getSpectrumView() const noexcept { return spectrum.get(); }

private:
    void setBandFromMouse (const juce::MouseEvent& e);

    GraphicEQProcessor* processor;
    std::vector<std::unique_ptr<EQSlider>> bars;
    std::unique_ptr<juce::Component> spectrum; // none while the analyser has no view of its own

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphicEQUI)
};

} // namespace tarnwick
