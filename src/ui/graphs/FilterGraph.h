#pragma once

#include "ui/graphs/FFTGraphView.h"
#include "ui/style/BM_ComboBox.h"
#include "ui/style/BM_IconComboBox.h"
#include "ui/style/XY_Graph.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnwick
{

class AutoFilterProcessor;

/** The magnitude response of one filter as a shaded curve, with the filter's output spectrum over it. Dragging
    sets the cutoff (across) and the resonance or gain (up); two selectors in the top right corner choose the
    shape and the slope. The selectors only ever show the filter's settings: a setting changes only when the user
    picks one.

    Message thread only. The owner destroys the graph before the filter.
*/
class FilterGraph : public XY_Graph, public juce::ChangeListener
{
public:
    explicit FilterGraph (AutoFilterProcessor* processorToShow);
    ~FilterGraph() override;

    /** Shows the filter's shape, slope and switch, without writing to the filter. */
    void refreshFromProcessor();

    /** Shows another filter. The spectrum and the dragged parameters stay those of the first filter. */
    void setProcessor (AutoFilterProcessor* newProcessor);

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void renderGraph() override;
    void paintOverlay (juce::Graphics& g) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    /** Fills the component with the graph background and draws a response curve (path units in, through
        `toPixels`) over the baseline of 0 dB. Returns `toPixels`, or the identity when it drew nothing: the
        component is disabled, narrower than 20 pixels, or the curve has no width. */
    static juce::AffineTransform paintResponseCurve (juce::Graphics& g, juce::Component& component, juce::Path curve,
                                                     juce::AffineTransform toPixels);

    AutoFilterProcessor* getProcessor() const noexcept { return processor; }
    /** The curve-to-pixel transform of the last render. */
    juce::AffineTransform getLastTransform() const noexcept { return lastTransform; }

    AutoFilterProcessor* processor;
    FFTGraphView spectrumView;
    BM_ComboBox orderBox { "order" };
    BM_IconComboBox typeSelector { {} };
    bool showControlsOnHover = false;

private:
    void chooseType();
    void chooseOrder();

    juce::ComponentAnimator animator;
    juce::Path responsePath;
    juce::AffineTransform lastTransform;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterGraph)
};

} // namespace tarnwick
