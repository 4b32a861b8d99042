/*
 * Draws two histories, a level and an envelope, above a row of equal knobs. A 40 ms timer asks for
 * repaints, and paint first drains the processor's two queues into rings of 300 values, then turns
 * the rings into outlines. Because the draining happens inside paint, values stay in the queues
 * while graph painting is off.
 */
#include "ui/effects/EnvFollowerUI.h"

#include "core/shared/Theme.h"
#include "effects/filters/EnvFollowerProcessor.h"
#include "ui/graphs/GraphPainters.h"

namespace tarnwick
{

juce::Component* EnvFollowerProcessor::createUI()
{
    return new EnvFollowerUI (this);
}

EnvGraph::EnvGraph (EnvFollowerProcessor* p) : processor (p)
{
    startTimer (40);
}

EnvGraph::~EnvGraph()
{
    stopTimer();
}

// Without a queue the ring keeps what it holds, which is zeros from the start.
void EnvGraph::readQueue (int which)
{
    auto queue = processor->graphQueues[(size_t) which];

    if (queue == nullptr)
        return;

    auto& ring = rings[(size_t) which];
    auto& position = writePositions[(size_t) which];

    // Everything waiting passes through the ring, so it ends up holding the newest values.
    std::array<float, historyLength> waiting;

    while (queue->getNumReady() > 0)
    {
        // One read takes at most 300 values, the size of the buffer, so the loop repeats until the
        // queue is empty. A read that returns nothing ends it, which keeps paint from spinning.
        const int n = queue->read (waiting.data(), historyLength);

        if (n <= 0)
            break;

        for (int i = 0; i < n; ++i)
        {
            ring[(size_t) position] = waiting[(size_t) i];
            position = (position + 1) % historyLength;
        }
    }
}

void EnvGraph::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    g.fillAll (findColour (theme::graphBackgroundColourId));

    readQueue (0);
    readQueue (1);

    // A single point at the top fixes each path's range; the outline then closes along the bottom, so no line
    // runs back across the graph.
    juce::Path level, envelope;
    level.startNewSubPath (0.0f, 0.0f);
    level.startNewSubPath (0.0f, 100.0f);
    envelope.startNewSubPath (0.0f, 0.0f);
    envelope.startNewSubPath (0.0f, 1.0f);

    for (int i = 0; i < historyLength; ++i)
    {
        // Negated because y grows downwards: -40 dB is drawn at 40, and a level below -100 dB is
        // held at 100, the bottom line.
        level.lineTo ((float) i,
                      juce::jmin (-rings[0][(size_t) ((writePositions[0] + i + 1) % historyLength)], 100.0f));
        envelope.lineTo ((float) i, rings[1][(size_t) ((writePositions[1] + i + 1) % historyLength)]);
    }

    level.lineTo ((float) historyLength - 1.0f, 100.0f);
    level.closeSubPath();
    envelope.lineTo ((float) historyLength - 1.0f, 1.0f);
    envelope.closeSubPath();

    if (level.getBounds().getHeight() >= 0.01f && envelope.getBounds().getHeight() >= 0.01f)
    {
        // The outlines overlap a little: in a graph 100 high the level takes y 33 to 92 and the
        // envelope y 8 to 41.
        level.applyTransform (level.getTransformToScaleToFit (4.0f, h / 3.0f, w - 8.0f, 2.0f * h / 3.0f - 8.0f, false));
        envelope.applyTransform (envelope.getTransformToScaleToFit (4.0f, 8.0f, w - 8.0f, h / 3.0f, false));

        const juce::PathStrokeType thin (0.7f, juce::PathStrokeType::curved, juce::PathStrokeType::butt);
        const juce::PathStrokeType thick (1.1f, juce::PathStrokeType::curved, juce::PathStrokeType::butt);
        g.setColour (findColour (theme::textColourId).withBrightness (0.4f));
        g.strokePath (level, thin);
        g.setColour (findColour (theme::highlightColourId).withBrightness (0.4f));
        g.strokePath (envelope, thick);
    }

    paintEdgeLighting (g, *this);
    paintBackgroundGlow (g, *this);
}

// setSize comes last because it calls resized() at once, which places the graph and the knobs.
EnvFollowerUI::EnvFollowerUI (EnvFollowerProcessor* p) : knobs (*this, *p), graph (p)
{
    addAndMakeVisible (graph);
    // The frame takes its size from the content, so the content must have one.
    setSize (450, 200);
}

void EnvFollowerUI::resized()
{
    const int w = getWidth(), h = getHeight();
    graph.setBounds (0, 0, w, h / 2);

    // At least 1, so that an editor without knobs does not divide by zero. Whole pixels are used:
    // four knobs in 450 get 112 each and leave 2 free on the right.
    const int n = juce::jmax (1, knobs.size()), a = w / n;

    for (int i = 0; i < knobs.size(); ++i)
        knobs.place (i, { i * a, h / 2, a, h / 2 });
}

} // namespace tarnwick
