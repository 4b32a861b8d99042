/*
 * Draws the wave around a generator's current phase and keeps a small wave picker in step with the
 * generator. renderGraph takes the curve from makeTrace, has paintCurveGraph supply the transform
 * to pixels, and strokes it into the image. The wave type travels both ways through change
 * messages: refreshWaveType copies it from generator to picker, changeListenerCallback from picker
 * to generator, and each stops when the two already agree, which keeps the messages from circling.
 */
#include "WaveGeneratorGraph.h"

#include "core/parameters/MidiParam.h"
#include "dsp/WaveGenerator.h"
#include "effects/time/WaveGenProcessor.h"
#include "ui/graphs/GraphPainters.h"
#include "ui/style/StyleSheet.h"

#include <cmath>

namespace tarnwick
{

namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;
constexpr float marginPx = 4.0f;
constexpr float strokeWidth = 1.75f;
} // namespace

// The caller owns the result. The graph shares the generator, but is linked to the processor's own
// freq and amp by address.
juce::Component* WaveGenProcessor::createWaveGraph()
{
    auto* graph = new WaveGeneratorGraph (generator);
    graph->xParam = &freq;
    graph->yParam = &amp;
    return graph;
}

WaveGeneratorGraph::WaveGeneratorGraph (std::shared_ptr<WaveGenerator> generatorToShow)
    : XY_Graph (nullptr, -1, -1), generator (std::move (generatorToShow))
{
    if (generator != nullptr)
    {
        generator->addChangeListener (this);
        refreshWaveType();
    }

    addAndMakeVisible (waveSelector);
    waveSelector.addChangeListener (this);
    waveSelector.setVisible (false); // shown while the mouse is over the graph
}

WaveGeneratorGraph::~WaveGeneratorGraph()
{
    waveSelector.removeChangeListener (this);

    // The generator is shared and may live on, so it must not keep this listener in its list.
    if (generator != nullptr)
        generator->removeChangeListener (this);

    generator.reset();
}

void WaveGeneratorGraph::refreshWaveType()
{
    if (generator == nullptr)
        return;

    const int type = generator->waveType.load();

    if (type == waveSelector.selectedIndex)
        return;

    waveSelector.selectedIndex = type;

    // Setting selectedIndex directly tells nobody, so the callback, the message and the repaint
    // are all issued by hand, after the new index is in place.
    if (waveSelector.onChange)
        waveSelector.onChange();

    waveSelector.sendChangeMessage();
    waveSelector.repaint();
}

void WaveGeneratorGraph::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (generator == nullptr)
        return;

    if (source != &waveSelector)
    {
        refreshWaveType();
        return;
    }

    // The picker's own echo of a type shown from the generator asks for nothing.
    const int chosen = waveSelector.selectedIndex;

    if (juce::isPositiveAndBelow (chosen, (int) WaveGenerator::numWaveTypes) && chosen != generator->waveType.load())
    {
        generator->waveType.store (chosen);
        generator->requestRender();
    }
}

void WaveGeneratorGraph::mouseEnter (const juce::MouseEvent& e)
{
    XY_Graph::mouseEnter (e);
    waveSelector.setVisible (true);
}

void WaveGeneratorGraph::mouseExit (const juce::MouseEvent& e)
{
    XY_Graph::mouseExit (e);

    // Moving onto the picker also leaves the graph itself; counting children as well keeps the
    // picker from vanishing under the pointer.
    if (! isMouseOver (true))
        waveSelector.setVisible (false);
}

void WaveGeneratorGraph::resized()
{
    if (getWidth() <= 10 || getHeight() <= 10)
        return;

    XY_Graph::resized();
    numPoints = getWidth();
    waveSelector.setBounds (getWidth() - 32, 2, 30, 17);
}

juce::Path WaveGeneratorGraph::makeTrace() const
{
    juce::Path trace;

    if (generator == nullptr || numPoints < 2)
        return trace;

    // With an increment of 0.001 and 200 points the span is 0.001 * 100 * 200 = 20 radians, so the
    // trace runs from phase - 10 to phase + 10.
    const float span = generator->getIncrement() * (float) samplesPerPixel * (float) numPoints;
    const float start = generator->getPhase() - span * 0.5f;
    const float depth = yParam != nullptr ? yParam->getValue() : 1.0f;

    for (int i = 0; i < numPoints; ++i)
    {
        const float angle = (float) i / (float) (numPoints - 1) * span + start;
        // fmod keeps the sign of its input, and angles left of a small phase are negative, hence
        // the added turn.
        float wrapped = std::fmod (angle, twoPi);

        if (wrapped < 0.0f)
            wrapped += twoPi;

        const float y = -generator->getTableValue (wrapped) * depth;

        if (i == 0)
            trace.startNewSubPath (0.0f, y);
        else
            trace.lineTo ((float) i, y);
    }

    return trace;
}

void WaveGeneratorGraph::renderGraph()
{
    updateShiftedColours();
    image.clear (image.getBounds());

    auto trace = makeTrace();

    if (trace.isEmpty())
        return;

    // A unipolar generator swings from 0 to 1 only, so the view keeps just a sliver below the zero line.
    const bool unipolar = juce::exactlyEqual (generator->offset.load(), 1.0f);
    const juce::Point<float> range { -1.2f, unipolar ? 0.2f : 1.2f };

    juce::Graphics g (image);
    trace.applyTransform (paintCurveGraph (g, *this, trace, range, 0.0f, marginPx));

    const auto w = (float) getWidth();
    juce::ColourGradient stroke (juce::Colours::transparentBlack, 0.0f, 0.0f, juce::Colours::transparentBlack, w, 0.0f,
                                 false);
    // Two stops almost at the same place make a hard change of colour at the middle, where the
    // current phase lies, while both ends fade out.
    stroke.addColour (0.5, findColour (StyleSheet::highlightColourId));
    stroke.addColour (0.501, juce::Colours::black.withAlpha (0.75f));
    g.setGradientFill (stroke);
    g.strokePath (trace, juce::PathStrokeType (strokeWidth));
}

} // namespace tarnwick
