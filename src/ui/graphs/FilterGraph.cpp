/*
 * Renders a filter's response curve and keeps two selectors in step with its shape and slope. A
 * choice is written to the filter and then read back by refreshFromProcessor, the same route that
 * a change message takes, so the selectors follow what the filter reports. renderGraph fetches the
 * curve in dB units, fits it to the image and remembers the transform, while a child view paints
 * the spectrum on top. The graph listens to the filter through a plain pointer and has to
 * unregister while the filter still exists.
 */
#include "ui/graphs/FilterGraph.h"

#include "core/shared/MySharedData.h"
#include "effects/filters/AutoFilterProcessor.h"
#include "ui/graphs/GraphPainters.h"
#include "ui/style/StyleSheet.h"

#include <cmath>

namespace tarnwick
{

namespace
{
constexpr int typeCount = 7; // the icons of the filter shapes 1 to 7
constexpr int fadeInMs = 250, fadeOutMs = 1000;
constexpr float shownAboveDb = 6.0f, shownBelowDb = 6.0f, lowestShownDb = 24.0f;

struct OrderItem
{
    const char* text;
    int stages;
};

// The text is the slope in dB per octave, the id the number of sections of the cascade.
constexpr OrderItem orderItems[] { { "12", 1 }, { "24", 2 }, { "48", 4 }, { "96", 8 } };

MidiParam* parameterOf (AutoFilterProcessor* processor, int index)
{
    return processor != nullptr && index < processor->getNumParams() ? processor->getParam (index) : nullptr;
}
} // namespace

FilterGraph::FilterGraph (AutoFilterProcessor* processorToShow)
    : XY_Graph (processorToShow, AutoFilterProcessor::freqIndex, AutoFilterProcessor::resIndex),
      processor (processorToShow),
      spectrumView (processorToShow != nullptr ? &processorToShow->fft : nullptr)
{
    showControlsOnHover = true;
    // The spectrum view covers nearly the whole graph but lets mouse clicks through, so drags
    // still reach the graph.
    addAndMakeVisible (spectrumView);
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);

    addChildComponent (typeSelector);
    auto* style = dynamic_cast<StyleSheet*> (&juce::LookAndFeel::getDefaultLookAndFeel());

    for (int type = 1; type <= typeCount; ++type)
    {
        // Relies on the icon ids following one another from lowPass in the order of the filter
        // types, as type 1 maps to lowPass itself.
        const auto icon = (StyleSheet::IconId) ((int) StyleSheet::IconId::lowPass + type - 1);

        if (style != nullptr)
            typeSelector.addItem (style->getIcon (icon), type);
        else
            typeSelector.addItem (juce::DrawablePath(), type);
    }

    typeSelector.setVisible (false);
    typeSelector.onChange = [this] { chooseType(); };

    addChildComponent (orderBox);

    // The id is the number of stages, so chooseOrder can hand it straight to the filter: picking
    // "48" passes 4.
    for (const auto& item : orderItems)
        orderBox.addItem (item.text, item.stages);

    orderBox.onChange = [this] { chooseOrder(); };

    // Linked again here: the base leaves both out while the filter is busy loading.
    xParam = parameterOf (processor, AutoFilterProcessor::freqIndex);
    yParam = parameterOf (processor, AutoFilterProcessor::resIndex);

    setOpaque (true);
    setWantsKeyboardFocus (false);

    if (processor != nullptr)
    {
        processor->addChangeListener (this);
        refreshFromProcessor();
    }
}

FilterGraph::~FilterGraph()
{
    if (processor != nullptr)
        processor->removeChangeListener (this);
}

void FilterGraph::chooseType()
{
    // With nothing selected the index is -1, which this check rejects along with a missing filter.
    if (processor == nullptr || ! juce::isPositiveAndBelow (typeSelector.selectedIndex, typeSelector.itemIds.size()))
        return;

    processor->setFilterType (typeSelector.itemIds[typeSelector.selectedIndex]);
    refreshFromProcessor();
}

void FilterGraph::chooseOrder()
{
    // An order that the box does not list leaves it empty, and an empty box writes nothing.
    if (processor == nullptr || orderBox.getSelectedId() == 0)
        return;

    processor->setOrder (orderBox.getSelectedId());
    refreshFromProcessor();
}

void FilterGraph::refreshFromProcessor()
{
    if (processor == nullptr)
        return;

    // A shape without an icon gives -1, which leaves no entry selected.
    const int shown = typeSelector.itemIds.indexOf (processor->getFilterType());

    if (shown != typeSelector.selectedIndex)
    {
        typeSelector.selectedIndex = shown;
        typeSelector.repaint();
    }

    // Must stay silent: a notification would run chooseOrder, which writes to the filter and calls
    // this method again.
    orderBox.setSelectedId (processor->getOrder(), juce::dontSendNotification);

    const bool switchedOn = ! juce::exactlyEqual (processor->enabledParam.getPlainValue(), 0.0f);
    spectrumView.setEnabled (switchedOn);

    if (switchedOn)
        repaint();
}

void FilterGraph::setProcessor (AutoFilterProcessor* newProcessor)
{
    if (newProcessor == processor)
        return;

    // The old filter has to be let go before the pointer changes, or it would go on calling this
    // graph.
    if (processor != nullptr)
        processor->removeChangeListener (this);

    processor = newProcessor;

    if (processor != nullptr)
        processor->addChangeListener (this);

    refreshFromProcessor();
}

void FilterGraph::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refreshFromProcessor();
}

void FilterGraph::renderGraph()
{
    if (processor == nullptr)
        return;

    // The path is read only after this update, which works it out for the current width.
    processor->updateResponseCurve (getWidth());
    responsePath = processor->getResponsePath();

    // Path units are minus the gain in dB: always +6 to -6 dB, never more than 24 dB below, as high as the peak.
    const auto bounds = responsePath.getBounds();
    // A peak of +18 dB moves the top to -18, and a curve falling to -90 dB is cut at 24, so 42 dB
    // share the height. In a graph 218 pixels high that is 5 pixels per dB, with 0 dB at y = 94.
    const float top = juce::jmin (bounds.getY(), -shownAboveDb);
    const float bottom = juce::jlimit (shownBelowDb, lowestShownDb, bounds.getBottom());
    const juce::Rectangle<float> source (bounds.getX(), top, bounds.getWidth(), bottom - top);
    const juce::Rectangle<float> destination (4.0f, 4.0f, (float) juce::jmax (getWidth() - 8, 0),
                                              (float) juce::jmax (getHeight() - 8, 0));
    const auto toPixels =
        juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit).getTransformToFit (source, destination);

    juce::Graphics g (image);
    lastTransform = paintResponseCurve (g, *this, responsePath, toPixels);
}

juce::AffineTransform FilterGraph::paintResponseCurve (juce::Graphics& g, juce::Component& component, juce::Path curve,
                                                       juce::AffineTransform toPixels)
{
    if (! component.isEnabled() || component.getWidth() < 20 || juce::exactlyEqual (curve.getBounds().getWidth(), 0.0f))
        return {};

    g.setColour (component.findColour (StyleSheet::graphBackgroundColourId));
    g.fillRect (component.getLocalBounds());

    // Works on the by-value copy, so the caller's path stays in dB units.
    curve.applyTransform (toPixels);

    // The origin of the path units is 0 dB, so transforming it gives the baseline's pixel height;
    // the clamp keeps the baseline inside the component.
    float baseX = 0.0f, baseY = 0.0f;
    toPixels.transformPoint (baseX, baseY);
    baseY = juce::jlimit (0.0f, (float) component.getHeight(), baseY);

    paintCurveOverBaseline (g, component, curve, baseY, 1.3f);
    return toPixels;
}

void FilterGraph::paintOverlay (juce::Graphics& g)
{
    if (! sharedData->showDebugControl.load() || getWidth() < 300 || getHeight() < 250)
        return;

    g.setColour (findColour (StyleSheet::dimTextColourId));
    g.drawVerticalLine (5, 5.0f, (float) getHeight() - 5.0f);

    const float level = juce::jmin (1.0f - responsePath.getBounds().getY(), 0.5f);
    const float valueDb = level > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (level)) : -100.0f;

    g.setColour (juce::Colours::lightgrey.withAlpha (0.45f));
    g.setFont (10.0f);
    g.drawText ("m " + juce::String (valueDb) + "dB", juce::Rectangle<int> (10, 10, 50, 15),
                juce::Justification::centredLeft, true);
}

void FilterGraph::resized()
{
    const int w = getWidth();
    spectrumView.setBounds (1, 1, w - 2, getHeight() - 2);
    typeSelector.setBounds (w - 52, 2, 50, 20);
    orderBox.setBounds (w - 52, 24, 50, 20);
    XY_Graph::resized();
}

void FilterGraph::mouseEnter (const juce::MouseEvent& e)
{
    XY_Graph::mouseEnter (e);
    typeSelector.toFront (false);

    if (showControlsOnHover)
    {
        // fadeIn also makes a component visible, which is why both selectors can start out hidden.
        animator.fadeIn (&typeSelector, fadeInMs);
        animator.fadeIn (&orderBox, fadeInMs);
    }
}

void FilterGraph::mouseExit (const juce::MouseEvent& e)
{
    XY_Graph::mouseExit (e);

    // Moving onto a selector leaves the graph too, but should keep the selectors up.
    if (! isMouseOver (true) && showControlsOnHover)
    {
        animator.fadeOut (&typeSelector, fadeOutMs);
        animator.fadeOut (&orderBox, fadeOutMs);
    }
}

juce::Component* AutoFilterProcessor::createFilterGraph()
{
    // The caller takes ownership of the graph, whose destructor still uses this filter.
    return new FilterGraph (this);
}

} // namespace tarnwick
