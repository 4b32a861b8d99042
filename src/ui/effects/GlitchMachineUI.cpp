/*
 * Shows a recording with its positions, and arranges the step pattern, meters, knobs and graphs
 * round it. The viewer repaints itself from a timer and reads the processor's capture and
 * positions afresh in each paint. The editor's constructor builds the graphs, names the knobs and
 * then calls setSize, which runs resized() at once. In resized() later areas are derived from the
 * bounds of earlier ones, so the order of the placing matters, and paint takes the group headings
 * from the knobs' final bounds.
 */
#include "ui/effects/GlitchMachineUI.h"

#include "core/modulation/WaveGenMod.h"
#include "core/parameters/MidiParam.h"
#include "core/shared/MySharedData.h"
#include "core/shared/Theme.h"
#include "effects/time/GlitchProcessor.h"
#include "ui/graphs/GraphPainters.h"
#include "ui/graphs/SharedViews.h"
#include "ui/style/PanelPainters.h"

namespace tarnwick
{

juce::Component* GlitchProcessor::createUI()
{
    return new GlitchMachineUI (this);
}

namespace
{
// Positions in the knob list, which follows the processor's parameter order. A parameter inserted
// before these shifts them without any compile error, so the numbers must be changed along with
// it.
enum GlitchKnob : int
{
    filterFreqKnob = 13,
    filterResKnob = 14,
    lfoFreqKnob = 16,
    lfoAmountKnob = 17,
    lfoWarpKnob = 18
};
} // namespace

//==================================================================================================
// The recording

GlitchMachineUI::StutterViewer::StutterViewer (GlitchProcessor* p) : processor (p), sharedData (getSharedData())
{
    // An opaque component must cover its whole area, which is why paint fills the background
    // before it may return early.
    setOpaque (true);
    setWantsKeyboardFocus (false);
    startTimer (100);
}

GlitchMachineUI::StutterViewer::~StutterViewer()
{
    stopTimer();
}

// Full scale, an RMS of 1, gives 9 / 15 = 0.6, and 0.125 gives 6 / 15 = 0.4. Zero, negative and
// NaN input gives 0, which keeps the logarithm away from them. Just the lower end is clamped; a
// level of 1 takes an RMS of 64.
float GlitchMachineUI::StutterViewer::levelOf (float rms)
{
    // 15 octaves of level above 2^-9 fill the height.
    const float level = rms > 0.0f ? (std::log2 (rms) + 9.0f) / 15.0f : 0.0f;
    return juce::jmax (0.0f, level);
}

void GlitchMachineUI::StutterViewer::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight(), half = h / 2;
    const auto background = findColour (theme::graphBackgroundColourId);
    g.fillAll (background);

    if (w < 50 || h < 10)
        return;

    const auto base = background.withRotatedHue (0.1f).withBrightness (0.7f).withSaturation (0.7f);
    const auto& capture = processor->capture;
    const int length = capture.getLength();
    // Zero when the capture has fewer samples than the view has columns; the columns are then
    // drawn as silence.
    const int perColumn = length / w;

    juce::Path outline;
    outline.startNewSubPath ((float) w, (float) half);
    // The gradient runs from right to left, so position 0 is the right edge. That is why a
    // column's colour is added at 1 - x / w: the column at a quarter of the width goes to 0.75.
    juce::ColourGradient fill (base, (float) w, (float) half, base, 0.0f, (float) half, false);

    for (int x = w - 2; x >= 1; --x)
    {
        // Starting at w - 2 keeps the last window inside the capture: with 96000 samples in 480
        // columns, column 478 covers about 95600 to 95800.
        const int first = (int) ((float) x / (float) w * (float) length);
        const float rms = perColumn < 1 ? 0.0f : capture.rmsOf (0, first, perColumn);

        // A NaN must not get into the path or the gradient, so the outline stops here and runs
        // straight to the left end.
        if (std::isnan (rms))
            break;

        const float level = levelOf (rms);
        const auto column = base.withBrightness (level * 0.8f + 0.2f).withRotatedHue ((1.0f - level) * 0.3f);
        // Fades the colour towards both ends: 1 in the middle, 0.5 at a quarter of the width, near
        // 0 at the edges.
        const float edge = 1.0f - (float) std::abs ((int) ((float) x - (float) w / 2.0f)) * 2.0f / (float) w;
        fill.addColour (1.0 - (double) x / w, column.withMultipliedBrightness (edge));
        outline.lineTo ((float) x, (float) half - (float) half * level);
    }

    outline.lineTo (0.0f, (float) half);
    auto shape = outline;
    // The filled shape is the upper outline plus its mirror image. The outline itself stays
    // single, since it alone is stroked below.
    shape.addPath (outline, juce::AffineTransform::verticalFlip ((float) h));
    g.setGradientFill (fill);
    g.fillPath (shape);
    g.drawHorizontalLine (half, 0.0f, (float) w);

    const auto stroke = base.withBrightness (1.0f).withSaturation (0.5f);
    g.setGradientFill ({ stroke, (float) w / 2.0f, (float) half,
                         stroke.withRotatedHue (0.15f).withMultipliedBrightness (0.4f), (float) w / 4.0f, (float) h,
                         true });
    g.strokePath (outline, juce::PathStrokeType (1.5f));

    // Where recording and replay stand within one bar.
    const float bar = (float) juce::jmax (1, sharedData->getSamplesPerBar());
    // With 96000 samples per bar, a write position of 120000 is 24000 into its bar and is drawn at
    // a quarter of the width. The floor of 1 on the bar avoids a division by zero, and the read
    // position is held at 0 because fmod keeps a negative sign.
    const float writeX = std::fmod ((float) capture.getWritePosition(), bar) / bar * (float) w;
    const float readX = std::fmod (juce::jmax (0.0f, processor->getReadPosition()), bar) / bar * (float) w;
    g.setColour (findColour (theme::shade2ColourId));
    g.drawVerticalLine ((int) writeX, 2.0f, (float) h - 2.0f);
    g.drawVerticalLine ((int) readX, 2.0f, (float) h - 2.0f);

    g.setColour (background.withAlpha (0.75f));

    // Shades the stretch from the read to the write position, wrapping round the bar's end. With
    // read at 300 and write at 100 in a width of 400, that is 300 to 400 and 0 to 100. Equal
    // positions shade the full width.
    if (writeX > readX)
    {
        g.fillRect (juce::Rectangle<float> (readX, 0.0f, writeX - readX, (float) h));
    }
    else
    {
        g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, writeX, (float) h));
        g.fillRect (juce::Rectangle<float> (readX, 0.0f, (float) w - readX, (float) h));
    }

    g.setColour (findColour (theme::highlightColourId));
    // Drawn after the shade, so it is not dimmed by it.
    g.drawVerticalLine ((int) ((float) w * processor->getPlayPositionInMeasure()), 2.0f, (float) h - 2.0f);

    paintBackgroundGlow (g, *this);
    paintEdgeLighting (g, *this);

    g.setColour (findColour (theme::textColourId).withAlpha (0.6f));
    g.setFont (juce::FontOptions (12.0f, juce::Font::italic));
    g.drawText ("Input", juce::Rectangle<int> (4, 2, 50, 12), juce::Justification::centredLeft, true);
}

//==================================================================================================
// The editor

GlitchMachineUI::GlitchMachineUI (GlitchProcessor* p)
    : processor (p),
      viewer (p),
      sequenceEditor (&p->pattern),
      inputMeter (&p->dryNode, "Volume"),
      glitchMeter (&p->wetNode, "Volume"),
      filterGraph (p->filter.createFilterGraph()),
      envelopeEditor (createEnvelopeEditor (p->envelope)),
      knobs (*this, *p)
{
    setFocusContainerType (juce::Component::FocusContainerType::focusContainer);
    setWantsKeyboardFocus (true);
    addAndMakeVisible (viewer);
    addAndMakeVisible (sequenceEditor);
    sequenceEditor.setMouseCursor (juce::MouseCursor::UpDownResizeCursor);

    // These names are set on the processor's own parameters, while the captions below belong to
    // the meters' faders.
    p->dry.setDisplayName ("Thru");
    inputMeter.setParameter (&p->dry, true);
    p->wet.setDisplayName ("Wet");
    glitchMeter.setParameter (&p->wet, true);

    if (auto* fader = inputMeter.getFader())
        fader->setDisplayName ("Thru");

    if (auto* fader = glitchMeter.getFader())
        fader->setDisplayName ("Glitches");

    addAndMakeVisible (inputMeter);
    addAndMakeVisible (glitchMeter);
    addIfPresent (*this, filterGraph.get());
    showFilterControls (filterGraph.get(), true);

    // The filter's LFO, which the user may not turn into another kind of modulator.
    if (auto lfo = p->findOrAddModulator (AutoMod::waveGeneratorType, nullptr))
    {
        // Set on the processor's modulator, not on the editor, and the destructor does not undo
        // it.
        lfo->locked = true;

        // For another type of modulator lfoGraph stays null, which the helpers below accept.
        if (auto* wave = dynamic_cast<WaveGenMod*> (lfo.get()))
            lfoGraph.reset (createWaveGeneratorGraph (wave->generator));
    }

    addIfPresent (*this, lfoGraph.get());
    linkGraphAxes (lfoGraph.get(), *p, lfoFreqKnob, lfoAmountKnob);

    knobs.setDisplayNames ({ { GlitchProcessor::dryIndex, "Thru" },
                             { GlitchProcessor::wetIndex, "Wet" },
                             { GlitchProcessor::pitchChanceIndex, "Chance" },
                             { GlitchProcessor::pitchShiftIndex, "Amount" },
                             { GlitchProcessor::pitchRampIndex, "Ramp" },
                             { GlitchProcessor::reverseChanceIndex, "Reverse" },
                             { lfoAmountKnob, "%" },
                             { filterFreqKnob, "Freq" },
                             { filterResKnob, "Res" },
                             { lfoFreqKnob, "Freq" },
                             { lfoWarpKnob, "Skew" } });
    // The range follows parameter order, so a parameter moved in between these two becomes rotary
    // as well.
    knobs.forceRotary (GlitchProcessor::lengthIndex, GlitchProcessor::pitchRampIndex);

    addIfPresent (*this, envelopeEditor.get());
    setSize (720, 300);
}

GlitchMachineUI::~GlitchMachineUI() = default;

void GlitchMachineUI::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();

    if (w < 50.0f || h < 50.0f)
        return;

    using Side = EffectKnobs::Side;
    inputMeter.setBounds (0, 0, 40, (int) (h * 0.67f));
    glitchMeter.setBounds ((int) w - 40, 0, 40, (int) (h * 0.67f));

    const float e = (float) inputMeter.getWidth() + 4.0f;
    const float f = (w - 2.0f * e) * 2.0f / 3.0f;
    viewer.setBounds ((int) e, 0, (int) f, (int) (2.0f * h / 9.0f - 4.0f));
    sequenceEditor.setBounds ((int) e, viewer.getBottom() + 4, (int) f, (int) (h * 0.5f));

    const int u = sequenceEditor.getBottom() + 20;
    // Eight knobs and the 4 pixel gap between the two groups fill the width f exactly. At 720 x
    // 300, f is about 421 and v about 52, so the groups start at x 44 and 256.
    const float v = (f - 4.0f) / 8.0f;
    const juce::Point<int> knobSize ((int) v, (int) h - u);
    knobs.placeRow ({ GlitchProcessor::lengthIndex, GlitchProcessor::repeatsIndex, GlitchProcessor::decayIndex,
                      GlitchProcessor::panIndex },
                    e, v, u, knobSize);
    knobs.placeRow ({ GlitchProcessor::pitchChanceIndex, GlitchProcessor::pitchShiftIndex,
                      GlitchProcessor::pitchRampIndex, GlitchProcessor::reverseChanceIndex },
                    e + 4.0f * v + 4.0f, v, u, knobSize);

    const int i = sequenceEditor.getRight() + 4;
    const int j = (int) w - i - 44;
    // The 15 pixels taken off the left and the bottom make room for the faders, whose lower edge
    // then lines up with the viewer's. The 44 in j leaves the right meter its 40 pixels and a gap
    // of 4.
    const juce::Rectangle<int> lfoArea (i + 15, 0, j - 15, viewer.getHeight() - 15);
    setBoundsIfPresent (lfoGraph.get(), lfoArea);
    const int halfWidth = lfoArea.getWidth() / 2;
    knobs.place (lfoFreqKnob, { lfoArea.getX(), lfoArea.getBottom(), halfWidth - 2, 15 });
    knobs.place (lfoWarpKnob, { lfoArea.getX() + halfWidth + 2, lfoArea.getBottom(), halfWidth - 2, 15 });
    knobs.placeBeside (lfoAmountKnob, lfoArea, Side::left, 15);

    const juce::Rectangle<int> filterArea (lfoArea.getX() + 2, sequenceEditor.getY(), j - 15,
                                           sequenceEditor.getHeight() - 15);
    setBoundsIfPresent (filterGraph.get(), filterArea);
    // Repeated after the bounds are set, so the type selector is in front again and the filter is
    // read afresh.
    showFilterControls (filterGraph.get(), true);
    knobs.placeBeside (filterFreqKnob, filterArea, Side::below, 15);
    knobs.placeBeside (filterResKnob, filterArea, Side::left, 15);

    // 15 pixels for the frequency fader and a gap of 4.
    const int envelopeTop = filterArea.getBottom() + 19;
    setBoundsIfPresent (envelopeEditor.get(), { filterArea.getX() - 15, envelopeTop, j, (int) h - envelopeTop });
}

void GlitchMachineUI::paint (juce::Graphics& g)
{
    const auto* length = knobs[GlitchProcessor::lengthIndex];
    const auto* pan = knobs[GlitchProcessor::panIndex];
    const auto* chance = knobs[GlitchProcessor::pitchChanceIndex];
    const auto* ramp = knobs[GlitchProcessor::pitchRampIndex];

    // An index beyond the list yields null from the array, so a processor with fewer parameters
    // just gets no headings.
    if (length == nullptr || pan == nullptr || chance == nullptr || ramp == nullptr)
        return;

    // The headings sit in the 20 pixels that resized() leaves above the knobs. Each spans from its
    // group's first knob to its last, so the left-to-right order there must hold; the Reverse knob
    // stands outside the second heading.
    const float top = (float) length->getY() - 10.0f;
    drawGroupPanel (g, *this, "Grain",
                    { (float) length->getX(), top, (float) (pan->getRight() - length->getX()), 10.0f });
    drawGroupPanel (g, *this, "Pitch Shift",
                    { (float) chance->getX(), top, (float) (ramp->getRight() - chance->getX()), 10.0f });
}

} // namespace tarnwick
