#pragma once

#include "ui/graphs/FilterGraph.h"
#include "ui/style/BM_Slider.h"
#include "ui/style/ColorShiftingComponent.h"

#include <memory>

namespace tarnwick
{

class AutoFilterProcessor;

/** The auto filter's editor: the response graph, a row of cutoff, resonance and (for shelves and peaks) gain
    knobs under it, a mix fader beside it and the cutoff's modulation editor below. Dragging on the graph moves
    the gain instead of the resonance while the filter's shape has a gain. Message thread only. */
class AutoFilterUI : public ColorShiftingComponent, public juce::ChangeListener
{
public:
    explicit AutoFilterUI (AutoFilterProcessor* processorToEdit);
    ~AutoFilterUI() override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void resized() override;

    /** Names each knob after its parameter's short name, which can change with the filter's shape. */
    void updateSliderNames();

    juce::OwnedArray<BM_Slider> sliders;
    std::unique_ptr<FilterGraph> graph;
    std::unique_ptr<juce::Component> modEditor;
    juce::TextButton syncButton { "sync" }; ///< made ready, and shown nowhere

private:
    void linkGraphAxes();

    AutoFilterProcessor* processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutoFilterUI)
};

} // namespace tarnwick
