/*
 * Draws an ADSR envelope as a curve, lets the user bend its segments or move its sustain level by
 * dragging, and marks where a playing note stands on it. Painting computes each segment's share of
 * the width, and hovering uses those shares to find the segment that a later drag edits.
 * ADSR_ControlUI puts sliders under such a graph. Add_Synth_ADSR_UI has no fixed envelope: it
 * looks up the display voice's envelope before painting or starting a drag, and copies dragged
 * values on to the synth's parameters.
 */
#include "ADSR_GenGraph.h"

#include "core/modulation/ADSRMod.h"
#include "core/shared/Theme.h"
#include "synth/AddSynthVoice.h"
#include "synth/TarnwickSynthAP.h"
#include "ui/editor/modulation/ADSRModUI.h"
#include "ui/graphs/GraphPainters.h"
#include "ui/style/BM_Slider.h"

namespace tarnwick
{

namespace
{
// A drag of 100 pixels covers a parameter's whole normalised range.
constexpr float dragPixelsPerUnit = 100.0f;
// The marker's radius runs from 4 pixels at level 0 to 11 at full level.
constexpr float markerBaseRadius = 4.0f, markerLevelRadius = 7.0f;

void setAsUser (MidiParam& param, float normalised)
{
    // Callers add a drag distance to a start value without checking it, so the sum can leave 0..1
    // and is limited here.
    param.setNormalisedValue (juce::jlimit (0.0f, 1.0f, normalised), true, 0.0);
}
} // namespace

//==================================================================================================
ADSR_GenGraph::ADSR_GenGraph (ADSRMod* envelopeToShow) : envelope (envelopeToShow)
{
    setName ("Envelope");
    setRepaintsOnMouseActivity (true);

    if (envelope != nullptr)
        envelope->addChangeListener (this);

    setSize (150, 200);
}

ADSR_GenGraph::~ADSR_GenGraph()
{
    // The synth variant points at voice envelopes without listening to them; removing a listener that was
    // never added does nothing.
    if (envelope != nullptr)
        envelope->removeChangeListener (this);
}

// Turns the times into shares of the width that add up to 1. With decay on, sustain has no time of
// its own and takes a fixed 0.2: times of 100, 300 and 400 ms give 0.1, 0.3, 0.2 and 0.4. With
// decay off, 100 and 300 ms give 0.25 and 0.75. If the times add up to 0 it returns false before
// dividing and leaves the old shares alone. The envelope must not be null.
bool ADSR_GenGraph::updateFractions()
{
    const float a = envelope->attackMs, d = envelope->decayMs, r = envelope->releaseMs;

    if (envelope->decayEnabled)
    {
        const float total = a + d + r;

        if (total <= 0.0f)
            return false;

        attack = 0.8f * a / total;
        decay = 0.8f * d / total;
        sustain = 0.2f;
        release = 0.8f * r / total;
    }
    else
    {
        const float total = a + r;

        if (total <= 0.0f)
            return false;

        attack = a / total;
        release = r / total;
        decay = sustain = 0.0f;
    }

    return true;
}

void ADSR_GenGraph::mouseMove (const juce::MouseEvent& e)
{
    const auto w = (float) getWidth();
    const auto x = e.position.x;

    // Tests the right edges from left to right, using the shares from the last paint. With decay
    // off, the decay and sustain shares are 0, so their edges coincide with the attack's and
    // neither can be picked. During a drag JUCE sends mouseDrag and not mouseMove, so the chosen
    // segment holds until the button is released.
    if (x <= w * attack)
        hovered = attackSegment;
    else if (x <= w * (attack + decay))
        hovered = decaySegment;
    else if (x <= w * (attack + decay + sustain))
        hovered = sustainSegment;
    else if (x <= w * (attack + decay + sustain + release))
        hovered = releaseSegment;

    repaint();
}

void ADSR_GenGraph::mouseDown (const juce::MouseEvent&)
{
    if (envelope == nullptr)
        return;

    // mouseDrag adds the whole distance from the mouse-down point to these values. Adding it to
    // the current values instead would count the same movement again at each event.
    startAttackSlope = envelope->attackSlope.getNormalisedValue();
    startDecaySlope = envelope->decaySlope.getNormalisedValue();
    startReleaseSlope = envelope->releaseSlope.getNormalisedValue();
    startSustain = envelope->sustain.getNormalisedValue();
}

void ADSR_GenGraph::mouseDrag (const juce::MouseEvent& e)
{
    if (envelope == nullptr)
        return;

    // Positive when dragging down. Dragging 50 pixels down raises a slope by 0.5, which moves the
    // curve's control point down; sustain subtracts the change, so that dragging up raises the
    // level.
    const float change = (float) e.getDistanceFromDragStartY() / dragPixelsPerUnit;

    switch (hovered)
    {
        case attackSegment: setAsUser (envelope->attackSlope, startAttackSlope + change); break;
        case decaySegment: setAsUser (envelope->decaySlope, startDecaySlope + change); break;
        case sustainSegment: setAsUser (envelope->sustain, startSustain - change); break;
        case releaseSegment: setAsUser (envelope->releaseSlope, startReleaseSlope + change); break;
        default: break;
    }

    repaint();
}

// Copies what the drawing depends on into plain values, so that a later state can be compared with
// it without touching the envelope. For a null envelope only the size and the mouse state are
// filled in.
ADSR_GenGraph::Picture ADSR_GenGraph::pictureOf (const ADSRMod* e) const
{
    Picture picture { e, getWidth(), getHeight() };
    picture.hovered = hovered;
    picture.mouseOver = isMouseOverOrDragging();

    if (e == nullptr)
        return picture;

    picture.attackMs = e->attackMs;
    picture.decayMs = e->decayMs;
    picture.releaseMs = e->releaseMs;
    picture.decayOn = e->decayEnabled;
    picture.sustain = e->sustain.getNormalisedValue();
    picture.attackSlope = e->attackSlope.getNormalisedValue();
    picture.decaySlope = e->decaySlope.getNormalisedValue();
    picture.releaseSlope = e->releaseSlope.getNormalisedValue();

    if (const auto state = e->getCurrentState())
    {
        picture.stage = state->stage;

        // Only the stages that move along the curve record a time and level; in any other stage
        // the marker fields keep their defaults.
        if (picture.stage == ADSRMod::attackStage || picture.stage == ADSRMod::decayStage
            || picture.stage == ADSRMod::releaseStage)
        {
            picture.markerMs = state->elapsed;
            picture.markerLevel = state->value;
        }
    }

    return picture;
}

void ADSR_GenGraph::paint (juce::Graphics& g)
{
    // Recorded before the early returns below, so it describes the latest paint even when that
    // draws no curve.
    painted = pictureOf (envelope);
    const auto w = (float) getWidth(), h = (float) getHeight();

    // At a width or height of 8 the scale below would be 0, and negative under that, so such sizes
    // are left blank.
    if (w < 9.0f || h < 9.0f)
        return;

    const juce::Graphics::ScopedSaveState saved (g);
    // Shrinks the drawing about its centre by 8 pixels each way, which leaves a margin of 4 on
    // every side.
    g.addTransform (juce::AffineTransform::scale (1.0f - 8.0f / w, 1.0f - 8.0f / h, w / 2.0f, h / 2.0f));
    updateShiftedColours();
    g.fillAll (findColour (theme::graphBackgroundColourId));

    if (envelope == nullptr || ! updateFractions())
        return;

    const bool decayOn = envelope->decayEnabled;
    // The y position of the sustain level, measured from the top: a sustain of 0.75 in a height of
    // 200 gives 50. With decay off it is 0, so the release starts from the peak.
    const float v = decayOn ? (1.0f - envelope->sustain.getNormalisedValue()) * h : 0.0f;
    const float attackEnd = w * attack, decayEnd = w * (attack + decay), sustainEnd = w * (attack + decay + sustain);

    juce::Path curve;
    curve.startNewSubPath (0.0f, h);
    // The slope sets the height of the control point halfway along the segment. At 0.5 the point
    // lies on the straight line between the ends, so the attack is straight; smaller values lift
    // the curve and larger ones make it sag. Decay and release work the same way between their own
    // two levels.
    curve.quadraticTo (attackEnd / 2.0f, h * envelope->attackSlope.getNormalisedValue(), attackEnd, 0.0f);
    curve.quadraticTo ((attackEnd + decayEnd) / 2.0f, v * envelope->decaySlope.getNormalisedValue(), decayEnd, v);
    curve.lineTo (sustainEnd, v);
    curve.quadraticTo ((sustainEnd + w) / 2.0f, (h - v) * envelope->releaseSlope.getNormalisedValue() + v, w, h);

    // The length of the curve up to the end of each segment, as fractions of its whole length.
    std::array<float, 4> ends {};
    {
        // Builds the same segments as the curve above one at a time, so each measurement includes
        // everything before it. The two constructions must stay identical, or the marker would
        // leave its segment.
        juce::Path partial;
        partial.startNewSubPath (0.0f, h);
        partial.quadraticTo (attackEnd / 2.0f, h * envelope->attackSlope.getNormalisedValue(), attackEnd, 0.0f);
        ends[0] = partial.getLength (juce::AffineTransform(), 0.6f);
        partial.quadraticTo ((attackEnd + decayEnd) / 2.0f, v * envelope->decaySlope.getNormalisedValue(), decayEnd, v);
        ends[1] = partial.getLength (juce::AffineTransform(), 0.6f);
        partial.lineTo (sustainEnd, v);
        ends[2] = partial.getLength (juce::AffineTransform(), 0.6f);
        ends[3] = curve.getLength (juce::AffineTransform(), 0.6f);

        for (auto& end : ends)
            end = ends[3] > 0.0f ? end / ends[3] : 0.0f;
    }

    const auto bounds = curve.getBounds();
    const auto transform = paintCurveGraph (g, *this, curve, { bounds.getY(), bounds.getBottom() }, h, 4.0f);
    // Applies to the path the transform that paintCurveGraph returned, so that the marker's points
    // are taken from the transformed curve and not from the raw one.
    curve.applyTransform (transform);

    paintMarker (g, curve, ends);
    paintHover (g);
    paintBackgroundGlow (g, *this);
}

void ADSR_GenGraph::paintMarker (juce::Graphics& g, const juce::Path& curve, const std::array<float, 4>& ends)
{
    const auto state = envelope->getCurrentState();

    if (state == nullptr)
        return;

    const int stage = state->stage;
    const float t = state->elapsed;
    const auto highlight = findColour (theme::highlightColourId);

    // Sustain has no duration to advance along, so the whole level line is highlighted in place of
    // a moving dot.
    if (stage == ADSRMod::sustainStage)
    {
        const auto length = curve.getLength();
        g.setColour (highlight);
        g.drawLine ({ curve.getPointAlongPath (ends[1] * length), curve.getPointAlongPath (ends[2] * length) });
        return;
    }

    const float a = envelope->attackMs, d = envelope->decayMs, r = envelope->releaseMs;
    // Stays negative, meaning no marker, for a stage not handled below or one whose time is 0,
    // which would otherwise be a division by zero.
    float fraction = -1.0f;

    // Maps the elapsed time on to the segment's part of the curve length. If the attack ends at
    // 0.3 and the decay at 0.5, half of the decay time gives 0.5 * 0.2 + 0.3 = 0.4.
    if (stage == ADSRMod::attackStage && a > 0.0f)
        fraction = t * ends[0] / a;
    else if (stage == ADSRMod::decayStage && d > 0.0f)
        fraction = t * (ends[1] - ends[0]) / d + ends[0];
    else if (stage == ADSRMod::releaseStage && r > 0.0f)
        fraction = t * (ends[3] - ends[2]) / r + ends[2];

    if (fraction < 0.0f)
        return;

    // The elapsed time can exceed a duration that has just been shortened, so the fraction is
    // limited to the curve's end.
    const auto centre = curve.getPointAlongPath (juce::jlimit (0.0f, 1.0f, fraction) * curve.getLength());
    const float radius = markerBaseRadius + markerLevelRadius * juce::jlimit (0.0f, 1.0f, (float) state->value);
    g.setGradientFill (
        juce::ColourGradient (highlight, centre, highlight.withAlpha (0.0f), centre.translated (radius, 0.0f), true));
    g.fillEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre));
}

void ADSR_GenGraph::paintHover (juce::Graphics& g)
{
    if (! isMouseOverOrDragging() || hovered == noSegment)
        return;

    const float m = (float) getWidth() - 8.0f, stripHeight = (float) getHeight() - 8.0f;
    const bool decayOn = envelope->decayEnabled;
    float from = 4.0f, to = m * attack + 4.0f;

    if (hovered == decaySegment || hovered == sustainSegment)
    {
        // With decay off these two segments have no width, but hovered may still name one from
        // before the switch.
        if (! decayOn)
            return;

        from = hovered == decaySegment ? m * attack + 4.0f : m * (attack + decay) + 4.0f;
        to = hovered == decaySegment ? m * (attack + decay) + 4.0f : m * (attack + decay + sustain) + 4.0f;
    }
    else if (hovered == releaseSegment)
    {
        const float before = decayOn ? attack + decay + sustain : attack;
        from = m * before + 4.0f;
        to = m * (before + release) + 4.0f;
    }

    g.setColour (findColour (theme::textColourId).withAlpha (0.13f));
    g.fillRect (juce::Rectangle<float>::leftTopRightBottom (from, 4.0f, to, 4.0f + stripHeight));
}

//==================================================================================================
ADSR_ControlUI::ADSR_ControlUI (ADSRMod* envelopeToEdit) : envelope (envelopeToEdit), graph (envelopeToEdit)
{
    setName ("Envelope");
    addAndMakeVisible (graph);

    // Stays all null when there is no envelope; the sliders are still made, so the layout and the
    // enabling code can rely on all of them. The order attack, decay, sustain, release is assumed
    // by changeListenerCallback.
    MidiParam* params[] = { nullptr, nullptr, nullptr, nullptr };

    if (envelope != nullptr)
    {
        params[0] = &envelope->attack;
        params[1] = &envelope->decay;
        params[2] = &envelope->sustain;
        params[3] = &envelope->release;
        envelope->addChangeListener (this);
    }

    for (size_t i = 0; i < sliders.size(); ++i)
    {
        sliders[i] = std::make_unique<BM_Slider> (params[i]);
        addAndMakeVisible (*sliders[i]);
    }

    setSize (150, 200);
}

ADSR_ControlUI::~ADSR_ControlUI()
{
    if (envelope != nullptr)
        envelope->removeChangeListener (this);
}

void ADSR_ControlUI::resized()
{
    const int w = getWidth(), h = getHeight();
    // At a height of 110 or less the sliders are hidden and the graph takes 80 % of it. At the
    // default 150 by 200 the graph is 120 high, and the sliders start at y = 124 with a height of
    // 72 and a width of (150 - 12) / 4 = 34.
    const bool small = h <= 110;
    graph.setBounds (0, 0, w, (int) ((float) h * (small ? 0.8f : 0.6f)));

    const int y = graph.getBottom() + 4;
    const int sliderHeight = h - y - 4;
    const int width = (w - 12) / 4;

    for (int i = 0; i < (int) sliders.size(); ++i)
    {
        auto& slider = *sliders[(size_t) i];
        slider.setVisible (! small);
        slider.setBounds (i * width + 4 * i, y, width, sliderHeight);
    }
}

void ADSR_ControlUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    const bool decayOn = envelope != nullptr && envelope->decayEnabled;
    // Sliders 1 and 2 are decay and sustain, which have no part in the curve while decay is
    // switched off.
    sliders[1]->setEnabled (decayOn);
    sliders[2]->setEnabled (decayOn);
    repaint();
}

//==================================================================================================
Add_Synth_ADSR_UI::Add_Synth_ADSR_UI (TarnwickSynthAP* synth, int kindOfEnvelope)
    : ADSR_GenGraph (nullptr), processor (synth), kind (kindOfEnvelope)
{
    setName ("Envelope");
    setSize (150, 200);
}

ADSRMod* Add_Synth_ADSR_UI::voiceEnvelope() const
{
    if (processor == nullptr)
        return nullptr;

    auto* voice = processor->getDisplayVoice();

    if (voice == nullptr)
        return nullptr;

    // The voice keeps ownership, and another voice may be on display next time, so the pointer is
    // fetched anew for each paint and mouse-down.
    return kind == amplitudeEnvelope ? voice->ampEnv.get() : voice->filterEnv.get();
}

void Add_Synth_ADSR_UI::paint (juce::Graphics& g)
{
    g.fillAll (findColour (theme::backgroundColourId));
    auto* e = voiceEnvelope();

    if (e == nullptr)
    {
        // Records the empty state too, so that painted does not go on describing an envelope that
        // is no longer shown.
        painted = pictureOf (nullptr);
        return;
    }

    // Must come before the base class paints, as that draws whichever envelope was set last.
    showEnvelope (e);
    ADSR_GenGraph::paint (g);
}

void Add_Synth_ADSR_UI::mouseDown (const juce::MouseEvent& e)
{
    // The envelope shown may not have been painted yet: take the voice's own before capturing.
    showEnvelope (voiceEnvelope());
    ADSR_GenGraph::mouseDown (e);
}

void Add_Synth_ADSR_UI::mouseDrag (const juce::MouseEvent& e)
{
    // Takes the envelope already shown and does not look up the display voice again, as the start
    // values were captured from a shown envelope.
    auto* env = getEnvelope();

    if (env == nullptr || processor == nullptr)
        return;

    // The base class changes the parameters of the one voice's envelope; the loop below then
    // carries the results over to the synth's own parameters. All four are copied whichever
    // segment was dragged, so the untouched ones are written as they stand in that voice.
    ADSR_GenGraph::mouseDrag (e);

    using P = TarnwickSynthAP;
    const bool amp = kind == amplitudeEnvelope;
    const std::pair<P::Param, MidiParam*> copies[] = {
        { amp ? P::attackSlopeParam : P::filterAttackSlopeParam, &env->attackSlope },
        { amp ? P::decaySlopeParam : P::filterDecaySlopeParam, &env->decaySlope },
        { amp ? P::releaseSlopeParam : P::filterReleaseSlopeParam, &env->releaseSlope },
        { amp ? P::sustainParam : P::filterEnvSustainParam, &env->sustain },
    };

    for (const auto& [index, source] : copies)
        if (auto* target = processor->getParam (index))
            target->setNormalisedValue (source->getNormalisedValue(), true, 0.0);

    repaint();
}

juce::Component* createEnvelopeGraph (ADSRMod* envelope)
{
    // The caller owns the graph. A null envelope is accepted: the graph then paints only its
    // background and ignores drags.
    return new ADSR_GenGraph (envelope);
}

} // namespace tarnwick
