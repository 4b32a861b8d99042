/*
 * Shows two parameters as a point in a rectangle and lets the mouse move it, with x growing to the
 * right and y upwards, both from 0 to 1. A press opens gestures and sets values, drags set further
 * values, and the release closes the gestures. Painting calls renderGraph when the graph is
 * active, then layers the image, handles, overlay, optional frame rate and glare. Parameters are
 * fetched through links and tested for null at each use.
 */
#include "XY_Graph.h"

#include "core/parameters/MidiParam.h"
#include "core/processor/InternalPlugin.h"
#include "core/shared/MySharedData.h"
#include "ui/style/PanelPainters.h"
#include "ui/style/StyleSheet.h"

#include <cmath>

namespace tarnwick
{

XY_Graph::XY_Graph (InternalPlugin* owner, int xParamIndex, int yParamIndex) : plugin (owner)
{
    // Both links stay null without an owner, while the owner is busy, or when either index is -1.
    // Any other index out of range nulls only its own link.
    if (owner != nullptr && ! owner->isBusy() && xParamIndex != -1 && yParamIndex != -1)
    {
        const auto find = [owner] (int index) -> MidiParam*
        { return index >= 0 && index < owner->getNumParams() ? owner->getParam (index) : nullptr; };

        xParam = find (xParamIndex);
        yParam = find (yParamIndex);
    }

    // JUCE draws nothing behind an opaque component, so paint has to cover the whole area; that is
    // why it fills the background before any early return.
    setOpaque (true);
}

XY_Graph::~XY_Graph() = default;

void XY_Graph::mouseDown (const juce::MouseEvent& e)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    if (auto* x = xParam.get())
    {
        x->beginGesture();
        x->setNormalisedValue (e.position.x / w, true, 0.0);

        if (auto* y = yParam.get())
        {
            y->beginGesture();
            // Screen y runs downwards, so it is flipped: in a graph 200 pixels high, a press at y
            // = 50 sets 0.75.
            y->setNormalisedValue (1.0f - e.position.y / h, true, 0.0);
        }
    }

    if (auto* press = pressParam.get())
    {
        press->beginGesture();
        press->setNormalisedValue (1.0f, true, 0.0);
    }
}

void XY_Graph::mouseDrag (const juce::MouseEvent& e)
{
    setMouseCursor (juce::MouseCursor::NoCursor);

    // A drag keeps reporting after the pointer leaves the component, hence the clamp: at width
    // 200, x = 250 gives 1.0, not 1.25.
    if (auto* x = xParam.get())
        x->setNormalisedValue (juce::jlimit (0.0f, 1.0f, e.position.x / (float) getWidth()), true, 0.0);

    if (auto* y = yParam.get())
        y->setNormalisedValue (juce::jlimit (0.0f, 1.0f, 1.0f - e.position.y / (float) getHeight()), true, 0.0);
}

void XY_Graph::mouseUp (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);

    // Each link is checked by itself: either parameter may have gone since the press.
    if (auto* x = xParam.get())
        x->endGesture();

    if (auto* y = yParam.get())
        y->endGesture();

    if (auto* press = pressParam.get())
        press->endGesture();
}

InternalPlugin* XY_Graph::getPlugin() const
{
    return plugin.get();
}

void XY_Graph::setPlugin (InternalPlugin* newPlugin)
{
    plugin = newPlugin;
}

bool XY_Graph::rendersItsImage() const
{
    // A graph without a plugin counts as switched on.
    const bool switchedOn = plugin == nullptr || ! juce::exactlyEqual (plugin->enabledParam.getPlainValue(), 0.0f);
    return isShowing() && getWidth() >= 20 && getHeight() >= 20 && isEnabled() && switchedOn;
}

void XY_Graph::paint (juce::Graphics& g)
{
    g.fillAll (findColour (StyleSheet::graphBackgroundColourId));
    g.setOpacity (1.0f);

    if (! isShowing() || getWidth() < 20 || getHeight() < 20)
        return;

    bool rendered = false;

    if (rendersItsImage())
    {
        renderGraph();
        rendered = true;
    }
    else
    {
        // Wipes the last picture, so that a disabled graph, or one whose plugin is switched off,
        // does not go on showing it.
        image.clear (image.getBounds());
    }

    g.drawImage (image, getLocalBounds().toFloat());

    if (rendered && drawEnabled)
        drawHandles (g);

    paintOverlay (g);

    if (sharedData->showDebugControl.load())
    {
        // While a button is held the rate and its time stamp stay as they are, so the first rate
        // after the release spans the whole hold. Normally a gap of 25 ms gives 1 / 0.025 = 40.
        if (! isMouseButtonDown (false))
        {
            const auto now = juce::Time::currentTimeMillis();

            // Two paints within a millisecond keep the last rate rather than dividing by zero.
            if (now > lastPaintTime)
                fps = 1.0f / ((float) (now - lastPaintTime) * 0.001f);

            lastPaintTime = now;
        }

        if (fps > 1.0f)
        {
            g.setColour (juce::Colours::white);
            g.setFont (30.0f);
            g.drawText ("FPS " + juce::String ((int) fps), 10, 35, 100, 30, juce::Justification::centredLeft, true);
        }
    }

    paintGlare (g, *this);
}

void XY_Graph::drawHandles (juce::Graphics& g)
{
    auto* x = xParam.get();
    auto* y = yParam.get();

    // A handle needs both of its coordinates.
    if (x == nullptr || y == nullptr)
        return;

    // The base handle sits at the value set by hand; the modulated one adds the modulators' offset.
    const float a = x->getValue();
    const float b = y->getValue();
    auto colour = findColour (StyleSheet::highlightColourId);
    const bool modulated = x->isModulated() || y->isModulated();

    drawHandle (g, *this, a, b, modulated ? colour.withSaturation (0.0f) : colour);

    if (! modulated)
        return;

    const auto colourOf = [] (MidiParam& p)
    { return p.getValueObject() != nullptr ? p.getValueObject()->getColour() : juce::Colours::white; };
    const auto mix = colourOf (*x).interpolatedWith (colourOf (*y), 0.5f).withMultipliedAlpha (0.33f);
    // Value and offset can add up to more than the range: 0.9 + 0.3 is held at 1.0, which keeps
    // the handle centre on the graph's edge.
    const float a2 = juce::jlimit (0.0f, 1.0f, a + x->getModulationOffset());
    const float b2 = juce::jlimit (0.0f, 1.0f, b + y->getModulationOffset());

    drawHandle (g, *this, a2, b2, mix);

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const juce::Line<float> link ({ w * a, (1.0f - b) * h }, { w * a2, (1.0f - b2) * h });

    // Cuts 7 pixels from each end so that the line stops short of the dots, whose radius is 5.
    // Handles 50 pixels apart get a 36-pixel line; at 14 or less nothing would remain between the
    // cuts.
    if (link.getLength() > 14.0f)
    {
        g.setColour (mix);
        g.drawLine ({ link.getPointAlongLine (7.0f), link.getPointAlongLine (link.getLength() - 7.0f) }, 1.0f);
    }
}

void XY_Graph::drawHandle (juce::Graphics& g, XY_Graph& graph, float x, float y, juce::Colour colour)
{
    const auto w = (float) graph.getWidth();
    const auto h = (float) graph.getHeight();

    if (w < 10.0f || h < 10.0f)
        return;

    // Centres a 10-pixel dot on the point: at width 200, x = 0.5 spans 95 to 105.
    const juce::Rectangle<float> dot (w * x - 5.0f, (1.0f - y) * h - 5.0f, 10.0f, 10.0f);
    g.setColour (colour.withAlpha (0.6f));
    g.fillEllipse (dot);
    g.setColour (colour);
    g.drawEllipse (dot, 1.3f);
}

void XY_Graph::paintGlare (juce::Graphics& g, juce::Component& component)
{
    drawSheen (g, component); // the one glow of graphs and panels
}

void XY_Graph::resized()
{
    // Scales the old picture to the new size, so there is something to show until the next render.
    // At smaller sizes the image keeps its former dimensions and paint stretches it to the bounds.
    if (getWidth() > 40 && getHeight() > 10)
        image = image.rescaled (getWidth(), getHeight(), juce::Graphics::mediumResamplingQuality);
}

} // namespace tarnwick
