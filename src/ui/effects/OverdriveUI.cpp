/*
 * Builds the overdrive's panel from views that the processor's parts hand out, and sets them in
 * three columns. The constructor takes ownership of the views, allows for absent ones, and sets
 * the size last, because that triggers the first layout. resized and paint each work out the
 * column edges from the same fractions, so a change in one needs the same change in the other.
 */
#include "ui/effects/OverdriveUI.h"

#include "effects/time/OverdriveProcessor.h"
#include "ui/graphs/SharedViews.h"
#include "ui/style/PanelPainters.h"

namespace tarnwick
{

juce::Component* OverdriveProcessor::createUI()
{
    // The caller owns the result, as the constructor below owns its equaliser's editor.
    return new OverdriveUI (this);
}

using Side = EffectKnobs::Side;

OverdriveUI::OverdriveUI (OverdriveProcessor* p)
    : knobs (*this, *p),
      scope (createOscScope (p->meterQueue)),
      equaliserEditor (p->equaliser.createUI()),
      compressorCurve (p->compressor.createDynamicsCurveGraph())
{
    knobs.forceRotary (3, 7);
    addIfPresent (*this, scope.get());
    addIfPresent (*this, equaliserEditor.get());
    addIfPresent (*this, compressorCurve.get());
    setSize (700, 220);
}

OverdriveUI::~OverdriveUI() = default;

void OverdriveUI::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    knobs.place (2, { 0, 0, 20, (int) h });

    const int a = 24;
    const juce::Rectangle<int> scopeArea (a, 12, (int) (w * 0.4f), (int) (h * 0.7f - 12.0f));
    setBoundsIfPresent (scope.get(), scopeArea);

    const int f = scopeArea.getBottom() + 4;
    // One knob, a gap of 0.2 knob and four more knobs make 5.2 steps across the scope's width: at
    // 700 wide, 280 / 5.2 is about 53.8.
    const float g = w * 0.4f / 5.2f;
    const juce::Point<int> knobSize ((int) g, (int) h - f);
    knobs.place (3, { a, f, knobSize.x, knobSize.y });
    knobs.placeRow ({ 4, 5, 6, 7 }, (float) a + 1.2f * g, g, f, knobSize);

    const juce::Rectangle<int> equaliserArea (scopeArea.getRight() + 4, 12, (int) (w * 0.2f), (int) h - 17);
    setBoundsIfPresent (equaliserEditor.get(), equaliserArea);

    const int o = equaliserArea.getRight() + 24;
    // The 40 kept free on the right takes two faders: 5 + 15 + 2 + 15 = 37.
    const juce::Rectangle<int> curve (o, 12, (int) w - o - 40, (int) h - 32);
    setBoundsIfPresent (compressorCurve.get(), curve);
    knobs.place (12, { curve.getX() - 17, curve.getY(), 15, curve.getHeight() });
    knobs.placeBeside (13, curve, Side::below, 15);

    const int t = curve.getRight() + 5;
    knobs.place (14, { t, curve.getY(), 15, curve.getHeight() });
    knobs.place (1, { t + 17, curve.getY(), 15, curve.getHeight() });
}

void OverdriveUI::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float scopeRight = 24.0f + (float) (int) (w * 0.4f);
    const float equaliserRight = scopeRight + 4.0f + (float) (int) (w * 0.2f);
    const float curveLeft = equaliserRight + 24.0f;
    juce::ignoreUnused (h);

    drawGroupPanel (g, *this, "Distortion", { 24.0f, 2.0f, scopeRight - 24.0f, 10.0f });
    drawGroupPanel (g, *this, "Equalizer", { scopeRight + 4.0f, 2.0f, equaliserRight - scopeRight - 4.0f, 10.0f });
    // Below a width of 230 nothing is left for this column, and the clamp keeps its width from
    // going negative.
    drawGroupPanel (g, *this, "Compressor", { curveLeft, 2.0f, juce::jmax (0.0f, w - curveLeft - 40.0f), 10.0f });
}

} // namespace tarnwick
