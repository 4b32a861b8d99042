/*
 * Creates the editors of seven small effects and lays out their knobs and graphs. Each constructor
 * builds its child views from the processor before it calls setSize(), which runs resized() at
 * once, so whatever resized() touches must exist by then. Knobs are addressed by index, so the
 * layouts depend on the order of the processor's parameters. The envelope graph gathers its data
 * while painting: paint() drains two queues into ring buffers and draws them as two outlines.
 */
#include "ui/effects/SmallEffectEditors.h"

#include "core/shared/Theme.h"
#include "effects/filters/EnvFollowerProcessor.h"
#include "effects/filters/Vocoder.h"
#include "effects/time/DorskProcessor.h"
#include "effects/time/FlangerProcessor.h"
#include "effects/time/OverdriveProcessor.h"
#include "effects/time/TremoloProcessor.h"
#include "effects/time/VibratoProcessor.h"
#include "ui/graphs/GraphPainters.h"
#include "ui/graphs/SharedViews.h"
#include "ui/style/BM_Button.h"
#include "ui/style/PanelPainters.h"

namespace tarnwick
{

juce::Component* EnvFollowerProcessor::createUI()
{
    return new EnvFollowerUI (this);
}

juce::Component* FlangerProcessor::createUI()
{
    return new FlangerUI (this);
}

juce::Component* OverdriveProcessor::createUI()
{
    return new OverdriveUI (this);
}

juce::Component* DorskProcessor::createUI()
{
    return new DorskProcessorUI (this);
}

juce::Component* TremoloProcessor::createUI()
{
    return new TremoloUI (this);
}

juce::Component* VibratoProcessor::createUI()
{
    return new VibratoUI (this);
}

juce::Component* Vocoder::createUI()
{
    return new VocoderUI (this);
}

using Side = EffectKnobs::Side;

//==================================================================================================
// Envelope follower

EnvGraph::EnvGraph (EnvFollowerProcessor* p) : processor (p)
{
    startTimer (40);
}

EnvGraph::~EnvGraph()
{
    stopTimer();
}

// Moves everything waiting in one queue into its ring; which is 0 for the level and 1 for the
// envelope, as paint() draws them. The ring and its position last between paints, so an empty or
// absent queue leaves the earlier values in view.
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
        // Takes at most one ringful a turn. With a history of 100 and full reads, 250 waiting
        // values arrive in three turns and the last 100 remain.
        const int n = queue->read (waiting.data(), historyLength);

        // A read that yields nothing ends the loop, which would otherwise spin while the queue
        // still reports values.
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
        // The stored level is negated, as y grows downwards: -20 is plotted at 20, and -130 is
        // held at 100, the bottom line. The envelope is plotted as it comes, with 0 at the top and
        // 1 at the bottom.
        level.lineTo ((float) i,
                      juce::jmin (-rings[0][(size_t) ((writePositions[0] + i + 1) % historyLength)], 100.0f));
        envelope.lineTo ((float) i, rings[1][(size_t) ((writePositions[1] + i + 1) % historyLength)]);
    }

    level.lineTo ((float) historyLength - 1.0f, 100.0f);
    level.closeSubPath();
    envelope.lineTo ((float) historyLength - 1.0f, 1.0f);
    envelope.closeSubPath();

    // Scaling to fit divides by a path's height, so nothing is drawn if either path is flat.
    if (level.getBounds().getHeight() >= 0.01f && envelope.getBounds().getHeight() >= 0.01f)
    {
        // In a graph of 450 by 100 the level fills y = 33 to 92 and the envelope 8 to 41, so the
        // two bands overlap slightly. The paths are scaled before they are stroked, which keeps
        // the line widths at 0.7 and 1.1 pixels.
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

    // At least one column, so an editor without knobs does not divide by zero. Widths are whole
    // pixels: four knobs in 450 would get 112 each and leave 2 at the right.
    const int n = juce::jmax (1, knobs.size()), a = w / n;

    for (int i = 0; i < knobs.size(); ++i)
        knobs.place (i, { i * a, h / 2, a, h / 2 });
}

//==================================================================================================
// Flanger

FlangerUI::FlangerUI (FlangerProcessor* p)
    : KnobsAndGraphEditor (*p, std::unique_ptr<juce::Component> (createWaveGeneratorGraph (p->lfo.generator))),
      scope (createGoniometer (p->leftMeter, p->rightMeter))
{
    // Each index pair matches the layout in resized(): the first knob lies below the graph and the
    // second at its left, so both places must change together.
    linkGraphAxes (waveGraph.get(), *p, FlangerProcessor::freqIndex, FlangerProcessor::depthIndex);
    addIfPresent (*this, scope.get());
    linkGraphAxes (scope.get(), *p, FlangerProcessor::feedbackIndex, FlangerProcessor::spreadIndex);
    setSize (500, 200);
    setTooltip ("Flanger\nA flanger creates a subtle audio doubling effect.  We use stereo spreading and feedback "
                "to heighten the effect.");
}

void FlangerUI::resized()
{
    const int w = getWidth(), h = getHeight();
    const juce::Rectangle<int> graph (15, 0, w / 2 - 20, (int) (h * 0.55f));
    setBoundsIfPresent (waveGraph.get(), graph);
    knobs.placeBeside (FlangerProcessor::freqIndex, graph, Side::below, 15);
    knobs.placeBeside (FlangerProcessor::depthIndex, graph, Side::left, 15);

    // Square knobs under the frequency bar, smaller when the editor is short.
    const int c = graph.getBottom() + 15 + 4;
    // At 500 by 200, c is 129 and x is the smaller of 57 and 71, so the four squares end at 186.
    const int x = juce::jmin (graph.getWidth() / 4, h - c);
    knobs.placeRow ({ FlangerProcessor::mixIndex, FlangerProcessor::warpIndex, FlangerProcessor::toneIndex,
                      FlangerProcessor::phaseIndex },
                    15.0f, (float) x, c, { x, x });

    // The gap of 25 leaves room for the spread bar, 15 wide, beside the scope.
    const int e = graph.getRight() + 25;
    const juce::Rectangle<int> scopeArea (e, 0, w - e, h - 15);
    setBoundsIfPresent (scope.get(), scopeArea);
    knobs.placeBeside (FlangerProcessor::spreadIndex, scopeArea, Side::left, 15);
    knobs.placeBeside (FlangerProcessor::feedbackIndex, scopeArea, Side::below, 15);
}

//==================================================================================================
// Overdrive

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
    // The scope's width is shared by one knob, a gap of 0.2 of a knob and four more, hence 5.2. At
    // 700 wide, 280 / 5.2 gives 53.8: knob 3 starts at 24, the row at 88.6, and the last knob ends
    // at about 303, within the scope's right edge at 304.
    const float g = w * 0.4f / 5.2f;
    const juce::Point<int> knobSize ((int) g, (int) h - f);
    knobs.place (3, { a, f, knobSize.x, knobSize.y });
    knobs.placeRow ({ 4, 5, 6, 7 }, (float) a + 1.2f * g, g, f, knobSize);

    const juce::Rectangle<int> equaliserArea (scopeArea.getRight() + 4, 12, (int) (w * 0.2f), (int) h - 17);
    setBoundsIfPresent (equaliserEditor.get(), equaliserArea);

    // The 24 pixels to the left of the curve take knob 12, and the 40 kept free at its right take
    // knobs 14 and 1: 5 + 15 + 2 + 15 = 37.
    const int o = equaliserArea.getRight() + 24;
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
    // Repeats the arithmetic of resized(), with the same cut to whole pixels, so the headings
    // stand over their views; a change to one needs the other. At 700 wide the edges come to 304,
    // 448 and 472.
    const float scopeRight = 24.0f + (float) (int) (w * 0.4f);
    const float equaliserRight = scopeRight + 4.0f + (float) (int) (w * 0.2f);
    const float curveLeft = equaliserRight + 24.0f;
    juce::ignoreUnused (h);

    drawGroupPanel (g, *this, "Distortion", { 24.0f, 2.0f, scopeRight - 24.0f, 10.0f });
    drawGroupPanel (g, *this, "Equalizer", { scopeRight + 4.0f, 2.0f, equaliserRight - scopeRight - 4.0f, 10.0f });
    drawGroupPanel (g, *this, "Compressor", { curveLeft, 2.0f, juce::jmax (0.0f, w - curveLeft - 40.0f), 10.0f });
}

//==================================================================================================
// Saturator

DorskProcessorUI::DorskProcessorUI (DorskProcessor* p)
    : knobs (*this, *p),
      equaliserEditor (p->equaliser.createUI()),
      limitButton (std::make_unique<BM_Button> (&p->useLimiter)),
      filterButton (std::make_unique<BM_Button> (&p->filterMix))
{
    knobs.forceRotary (0, knobs.size() - 1);
    addIfPresent (*this, equaliserEditor.get());
    addAndMakeVisible (*limitButton);
    addAndMakeVisible (*filterButton);
    setSize (670, 280);
}

DorskProcessorUI::~DorskProcessorUI() = default;

void DorskProcessorUI::resized()
{
    const int w = getWidth(), h = getHeight();
    setBoundsIfPresent (equaliserEditor.get(), { 0, 4, w - 58, h - 4 });

    // The right-hand column is 58 wide: a gap of 4, 50 of controls, and 4 more.
    const int a = w - 58 + 4;
    limitButton->setBounds (a, 4, 50, 22);
    filterButton->setBounds (a, limitButton->getBottom(), 50, 22);

    const int f = filterButton->getBottom() + 4;
    // The two knobs share what is left under the buttons. At 280 high, f is 52 and g is 110, which
    // puts them at 52 and 166 and ends them at 276, 4 above the bottom.
    const int g = (int) ((float) (h - f - 8) * 0.5f);
    knobs.place (3, { a, f, w - a - 4, g });
    knobs.place (1, { a, f + g + 4, w - a - 4, g });
}

//==================================================================================================
// Tremolo and vibrato

TremoloUI::TremoloUI (TremoloProcessor* p)
    : KnobsAndGraphEditor (*p, std::unique_ptr<juce::Component> (p->lfo.createWaveGraph()))
{
    setSize (450, 200);
    setTooltip ("Tremolo\nA Tremolo creates a subtle audio doubling effect.  We use stereo spreading and feedback "
                "to heighten the effect.");
}

void TremoloUI::resized()
{
    const int w = getWidth(), h = getHeight();
    knobs.place (TremoloProcessor::warpIndex, { 20, 0, w / 2 - 25, 20 });
    knobs.place (TremoloProcessor::mixIndex, { w / 2 + 25, 0, w / 2 - 25, 20 });
    knobs.place (TremoloProcessor::depthIndex, { 0, 25, 20, h - 45 });

    // The height leaves 25 above for the top bars and 20 below for the frequency bar. At 450 by
    // 200 the graph is (20, 25, 425, 155), ending at 180.
    const juce::Rectangle<int> graph (20, 25, w - 20 - 5, h - 45);
    setBoundsIfPresent (waveGraph.get(), graph);
    knobs.placeBeside (TremoloProcessor::freqIndex, graph, Side::below, 20);
}

VibratoUI::VibratoUI (VibratoProcessor* p)
    : KnobsAndGraphEditor (*p, std::unique_ptr<juce::Component> (p->lfo.createWaveGraph()))
{
    linkGraphAxes (waveGraph.get(), *p, VibratoProcessor::freqIndex, VibratoProcessor::depthIndex);
    setSize (450, 200);
}

void VibratoUI::resized()
{
    const int w = getWidth(), h = getHeight();
    setBoundsIfPresent (waveGraph.get(), { 0, 0, w, h / 2 });

    // Five equal columns in the order of the list. At 450 by 200 each knob is 90 by 92 at y = 104,
    // which leaves 4 pixels free above and below.
    const float x = (float) w / 5.0f;
    knobs.placeRow ({ VibratoProcessor::mixIndex, VibratoProcessor::freqIndex, VibratoProcessor::delayIndex,
                      VibratoProcessor::depthIndex, VibratoProcessor::warpIndex },
                    0.0f, x, h / 2 + 4, { (int) x, h / 2 - 8 });
}

//==================================================================================================
// Vocoder

VocoderUI::VocoderUI (Vocoder* p) : processor (p), knobs (*this, *p)
{
    // The processor keeps a pointer to this editor from here on, so the destructor has to take it
    // back.
    processor->addChangeListener (this);
    setSize (600, 250);
}

VocoderUI::~VocoderUI()
{
    processor->removeChangeListener (this);
}

void VocoderUI::resized()
{
    // Fixed places for the first three knobs; they do not follow the editor's size.
    knobs.place (0, { 10, 10, 80, 80 });
    knobs.place (1, { 120, 10, 80, 80 });
    knobs.place (2, { 240, 10, 80, 80 });
}

} // namespace tarnwick
