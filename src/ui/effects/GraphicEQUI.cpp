/*
 * Draws a bar per band with a live spectrum on top and turns mouse positions into band values. The
 * bars list has one entry per parameter, including the two before the bands, so a band's index is
 * always offset by firstBandParameter. resized() places just the bands, and the first two bars
 * keep empty bounds and do not show. Since the spectrum lies over the bars, the editor listens to
 * the mouse events of its children and works out the band itself.
 */
#include "ui/effects/GraphicEQUI.h"

#include "core/parameters/MidiParam.h"
#include "core/shared/Theme.h"
#include "effects/filters/GraphicEQProcessor.h"
#include "ui/graphs/FFTGraphView.h"
#include "ui/style/PanelPainters.h"

namespace tarnwick
{

namespace
{
constexpr int firstBandParameter = 2; // after Mix and Q
constexpr int margin = 4;
} // namespace

juce::Component* GraphicEQProcessor::createUI()
{
    return new GraphicEQUI (this);
}

void EQSlider::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();

    if (w < 10 || h < 10)
        return;

    hideNameLabel();
    auto* param = getParameter();
    const float v = param != nullptr ? juce::jlimit (0.0f, 1.0f, param->getNormalisedValue()) : 0.0f;
    // The limit keeps the bar at least 1 pixel high: at a height of 142, a value of 0 gives top
    // 140 and a height of 1, and 0.5 gives top 71 and a height of 70.
    const float top = juce::jlimit (0.0f, (float) h - 2.0f, (1.0f - v) * (float) h);
    const float parentWidth = getParentComponent() != nullptr ? (float) getParentWidth() : (float) w;
    const auto colour = findColour (theme::shade3ColourId)
                            .withBrightness (0.5f + 0.5f * v)
                            .withRotatedHue (0.1f * v + 0.15f * (float) getX() / juce::jmax (1.0f, parentWidth))
                            .withAlpha (0.15f);
    const juce::Rectangle<float> bar (1.0f, top, (float) w - 2.0f, (float) h - top - 1.0f);
    g.setColour (colour);
    g.fillRect (bar);
    g.setColour (colour.withSaturation (0.5f).withAlpha (0.7f));
    g.drawRect (bar, 1.0f);
}

GraphicEQUI::GraphicEQUI (GraphicEQProcessor* eq) : processor (eq)
{
    for (auto* param : processor->getParams())
    {
        auto& bar = *bars.emplace_back (std::make_unique<EQSlider> (param));
        bar.hideNameLabel();
        bar.style = juce::Slider::RotaryHorizontalVerticalDrag;
        addAndMakeVisible (bar);
    }

    spectrum.reset (processor->fft.createUI());

    if (auto* view = dynamic_cast<FFTGraphView*> (spectrum.get()))
        view->setTrailDecay (0.0f); // the bars show the settings; the spectrum shows only the present

    if (spectrum != nullptr)
        addAndMakeVisible (*spectrum); // in front of the bars

    addMouseListener (this, true);
    setSize (450, 150);
}

GraphicEQUI::~GraphicEQUI()
{
    removeMouseListener (this);
}

void GraphicEQUI::resized()
{
    if (spectrum != nullptr)
        spectrum->setBounds (getLocalBounds().reduced (margin));

    const int bands = (int) bars.size() - firstBandParameter;

    if (bands <= 0)
        return;

    // Kept as a fraction and rounded per bar, so the error does not add up: ten bands in 450
    // pixels are 44.2 wide, and band 3 starts at 136.
    const float width = (float) (getWidth() - 2 * margin) / (float) bands;

    for (int i = 0; i < bands; ++i)
        bars[(size_t) (i + firstBandParameter)]->setBounds ((int) ((float) i * width + margin), margin, (int) width,
                                                            getHeight() - 2 * margin);
}

void GraphicEQUI::paint (juce::Graphics& g)
{
    updateShiftedColours();
    paintRaisedPanel (g, getLocalBounds().toFloat(), findColour (theme::graphBackgroundColourId));
}

void GraphicEQUI::setBandFromMouse (const juce::MouseEvent& e)
{
    const int bands = (int) bars.size() - firstBandParameter;
    const float inner = (float) (getWidth() - 2 * margin);

    if (bands <= 0 || ! (inner > 0.0f) || getHeight() <= 0)
        return;

    // The event may come from a child with its own coordinates, so it is converted first. With ten
    // bands in 450 x 150, x 226 gives band 5 and y 37.5 gives 0.75. A drag beyond the edges is
    // held at the outer bands and at 0 or 1.
    const auto at = e.getEventRelativeTo (this).position;
    const int band = juce::jlimit (0, bands - 1, (int) ((at.x - (float) margin) / inner * (float) bands));
    const float value = juce::jlimit (0.0f, 1.0f, 1.0f - at.y / (float) getHeight());

    if (auto* param = bars[(size_t) (band + firstBandParameter)]->getParameter())
        param->setNormalisedValue (value, true, 0.0);
}

} // namespace tarnwick
