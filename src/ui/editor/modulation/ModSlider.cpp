/*
 * Draws a depth slider over two side bars that follow the modulator's current output; the slider's
 * own value plays no part in the bars.
 */
#include "ModSlider.h"

namespace tarnwick
{

namespace
{
constexpr float barThickness = 4.0f;
constexpr float barInset = 3.0f;
} // namespace

ModSlider::ModSlider (AutoMod::Ptr modulatorToShow) : modulator (std::move (modulatorToShow))
{
    setRange (-100.0, 100.0, 0.0);
    setSliderStyle (juce::Slider::LinearVertical);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 100, 20);
    setNumDecimalPlacesToDisplay (0);
    setTextValueSuffix (" %");
    setSliderSnapsToMousePosition (true);
}

ModSlider::~ModSlider() = default;

void ModSlider::setModulator (AutoMod::Ptr modulatorToShow)
{
    modulator = std::move (modulatorToShow);
    repaint();
}

void ModSlider::paint (juce::Graphics& g)
{
    // Without a modulator nothing is painted, the slider itself included.
    if (modulator == nullptr)
        return;

    const float v = modulator->getValue();
    const auto h = (float) getHeight();
    const float middle = h * 0.5f;
    // At h = 100, v = 0.5 ends the bars at 25, above the middle at 50, and v = -1 ends them at
    // 100, the bottom edge.
    const float end = (1.0f - v) * h * 0.5f;
    const juce::Colour colour = modulator->colour.load();

    g.setGradientFill ({ colour.withAlpha (0.1f), 0.0f, middle, colour.withAlpha (0.66f), 0.0f, end, false });
    g.drawLine (barInset, middle, barInset, end, barThickness);
    g.drawLine ((float) getWidth() - barInset, middle, (float) getWidth() - barInset, end, barThickness);

    juce::Slider::paint (g);
}

} // namespace tarnwick
