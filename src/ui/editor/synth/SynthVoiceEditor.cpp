/*
 * Edits one oscillator of the synth at a time and draws a scope trace with a fading trail. Changes
 * from the sliders, the waveform selector, the oscillator parameters and the processor arrive in
 * one callback, which writes the user's edit first and then refreshes the controls from the synth.
 * Pitch is one parameter shown as octave, semitones and cents; lastShown holds the split last
 * displayed or written, so only a difference from it counts as an edit. The scope moves samples
 * from the processor's queue into a ring and adds one step to its image in a paint that has fresh
 * samples.
 */
#include "SynthVoiceEditor.h"

#include "core/shared/Theme.h"
#include "synth/AddSynthVoice.h"
#include "synth/TarnwickSynthAP.h"
#include "ui/graphs/GraphPainters.h"
#include "ui/style/PanelPainters.h"

namespace tarnwick
{

namespace
{
// These limits have to agree with the ranges that the constructor gives the three pitch
// parameters, or a split could not be shown.
constexpr int maxSemis = 11, maxCents = 99, maxOctave = 2;

/** The value a parameter has without modulation, in its own units. */
float unmodulatedPlain (const MidiParam& p)
{
    return p.getNormalisableRange().convertFrom0to1 (p.getValue());
}

void showWhole (MidiParam& p, int wholeValue)
{
    p.setNormalisedValue (p.getNormalisableRange().convertTo0to1 ((float) wholeValue), false, 0.0);
}
} // namespace

SynthVoiceEditor::SynthVoiceEditor (TarnwickSynthAP* synth) : processor (synth)
{
    addAndMakeVisible (waveforms);
    waveforms.addChangeListener (this);
    stereo.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    stereo.addListener (this);
    stereo.setClickingTogglesState (true);
    addAndMakeVisible (stereo);

    for (auto* p : { &octave, &semis, &cents })
    {
        p->setIntegerValues (true);
        // The ranges set below are symmetric, so the middle, 0.5, is 0 in all three.
        p->setDefaultValue (0.5f, true);
        p->setNormalisedValue (0.5f, false, 0.0);
    }

    octave.setCurrentRange (-2.0f, 2.0f);
    semis.setCurrentRange (-11.0f, 11.0f);
    cents.setCurrentRange (-99.0f, 99.0f);

    for (auto* s : { &octaveSlider, &semisSlider, &centsSlider })
        addAndMakeVisible (*s);

    const std::tuple<BM_Slider*, const char*, const char*> names[] = {
        { &tone, "Tone", "Tone\nHard sync tone offset" },
        { &volume, "Volume", "" },
        { &pan, "Pan", "" },
        { &warp, "Warp", "Warp\nDuty cycle style skew" },
        { &phase, "Phase", "Phase\nRelative phase offset" },
        { &depth, "Depth", "Depth\nMax depth of overtones" },
    };

    for (const auto& [slider, name, tip] : names)
    {
        slider->setDisplayName (name);
        slider->setTooltip (tip);
        addAndMakeVisible (*slider);
    }

    for (auto* p : { &octave, &semis, &cents })
        p->addChangeListener (this);

    if (processor != nullptr)
    {
        // Covers the parameters of all oscillators, not just the selected one, so a change of
        // selection needs no new registration. The destructor has to walk the same range.
        for (int i = TarnwickSynthAP::oscPitchParam; i < TarnwickSynthAP::pitchBendParam; ++i)
            if (auto* p = processor->getParam (i))
                p->addChangeListener (this);

        processor->addChangeListener (this);
    }

    refresh();
}

SynthVoiceEditor::~SynthVoiceEditor()
{
    for (auto* p : { &octave, &semis, &cents })
        p->removeChangeListener (this);

    if (processor != nullptr)
    {
        for (int i = TarnwickSynthAP::oscPitchParam; i < TarnwickSynthAP::pitchBendParam; ++i)
            if (auto* p = processor->getParam (i))
                p->removeChangeListener (this);

        processor->removeChangeListener (this);
    }
}

// Parameters of one kind lie side by side, one for each oscillator: first + 2 is the third
// oscillator's.
MidiParam* SynthVoiceEditor::oscParam (int first) const
{
    return processor != nullptr ? processor->getParam (first + selected) : nullptr;
}

void SynthVoiceEditor::selectOscillator (int index)
{
    // An edit still waiting belongs to the oscillator shown until now; after the index changes it
    // would be written to the new one.
    applyPitchEdit();
    selected = juce::jlimit (0, AddSynthVoice::numOscillators - 1, index);
    refresh();
}

SynthVoiceEditor::PitchSplit SynthVoiceEditor::shownSplit() const
{
    return { juce::roundToInt (unmodulatedPlain (octave)), juce::roundToInt (unmodulatedPlain (semis)),
             juce::roundToInt (unmodulatedPlain (cents)) };
}

// Stays as close as it can to the split on screen, because one pitch has several: 11.5 is both
// 0/11/50 and 1/-1/50. If the user has set 1/-1/50, neither test below fires and the sliders do
// not jump.
SynthVoiceEditor::PitchSplit SynthVoiceEditor::splitPitch (float p, PitchSplit shown)
{
    PitchSplit split;
    split.octave = shown.octave;

    // The octave changes only when the rest is 12 semitones or more. From 0/0/0, a pitch of 19.25
    // rounds to octave 2 and leaves q = -4.75.
    if (std::abs (p - 12.0f * (float) split.octave) >= (float) maxSemis + 1.0f)
        split.octave = juce::jlimit (-maxOctave, maxOctave, juce::roundToInt (p / 12.0f));

    const float q = p - 12.0f * (float) split.octave;
    split.semis = shown.semis;

    if (std::abs (q - (float) split.semis) >= 1.0f)
        split.semis = juce::jlimit (-maxSemis, maxSemis, (int) q);

    // The limit matters when rounding reaches 100: a rest of 0.996 is shown as 99 cents. The
    // parameter keeps its exact value, since applyPitchEdit sees no edit in it.
    split.cents = juce::jlimit (-maxCents, maxCents, juce::roundToInt ((q - (float) split.semis) * 100.0f));
    return split;
}

// Writes the pitch only if the sliders differ from lastShown, so values that refresh put there are
// not taken for an edit.
void SynthVoiceEditor::applyPitchEdit()
{
    const auto shown = shownSplit();

    if (shown == lastShown)
        return;

    if (auto* pitch = oscParam (TarnwickSynthAP::oscPitchParam))
    {
        // Stored before the write: if that leads back here through a listener, the comparison
        // already matches. With no pitch parameter it is not stored, and the edit stays pending.
        lastShown = shown;
        pitch->setPlainValue (shown.pitch());
    }
}

void SynthVoiceEditor::refresh()
{
    if (processor == nullptr)
        return;

    // A slider the user moved, whose message has not come yet, is written before the pitch is shown again.
    applyPitchEdit();

    // The sliders are bound afresh on each refresh, which is how they follow a change of the
    // selected oscillator.
    const std::pair<BM_Slider*, int> bindings[] = {
        { &volume, TarnwickSynthAP::oscVolumeParam },   { &pan, TarnwickSynthAP::oscPanParam },
        { &warp, TarnwickSynthAP::oscSkewParam },       { &phase, TarnwickSynthAP::oscPhaseParam },
        { &depth, TarnwickSynthAP::oscOvertonesParam }, { &tone, TarnwickSynthAP::oscToneParam },
    };

    for (const auto& [slider, first] : bindings)
        slider->setParameter (oscParam (first), false);

    // Without a notification, as buttonClicked would call refresh again.
    stereo.setToggleState (processor->getOscStereo (selected), juce::dontSendNotification);

    if (auto* pitch = oscParam (TarnwickSynthAP::oscPitchParam))
    {
        // shownSplit is read before the three values are overwritten, since splitPitch needs the
        // old split as its guide.
        lastShown = splitPitch (unmodulatedPlain (*pitch), shownSplit());
        showWhole (octave, lastShown.octave);
        showWhole (semis, lastShown.semis);
        showWhole (cents, lastShown.cents);

        for (auto* s : { &octaveSlider, &semisSlider, &centsSlider })
            s->refreshFromParameter();
    }

    // The selector shows the type; only the user's choice sets it.
    if (const int type = processor->getOscWaveType (selected); type >= 0 && type != waveforms.selectedIndex)
    {
        waveforms.selectedIndex = type;
        waveforms.repaint();
    }

    // Voice 0 supplies the wave settings for the picture; without voices the selector keeps those
    // it has.
    if (processor->getNumVoices() > 0)
        if (auto* generator = processor->getVoice (0)->getOscillator (selected))
            waveforms.copyWaveSettings (*generator);
}

void SynthVoiceEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (processor == nullptr)
        return;

    if (source == &waveforms)
    {
        // Has to come before refresh, which copies the synth's type into the selector and would
        // undo the choice. A negative index means no selection and is not written.
        if (waveforms.selectedIndex >= 0)
            processor->setOscWaveType (selected, waveforms.selectedIndex);
    }
    else if (source == &octave || source == &semis || source == &cents)
    {
        applyPitchEdit();
    }

    refresh();
}

void SynthVoiceEditor::buttonClicked (juce::Button* button)
{
    if (button == &stereo && processor != nullptr)
    {
        // The click has already flipped the button, so this is the new state.
        processor->setOscStereo (selected, stereo.getToggleState());
        waveforms.setStereo (stereo.getToggleState());
    }

    refresh();
}

void SynthVoiceEditor::resized()
{
    const int w = getWidth(), h = getHeight();
    BM_Slider* pitchSliders[] = { &octaveSlider, &semisSlider, &centsSlider };

    // Three columns of 20 pixels from x = 4, so the last one ends at 64.
    for (int i = 0; i < 3; ++i)
        pitchSliders[i]->setBounds (4 + 20 * i, 8, 20, h - 16);

    volume.setBounds (w - 24, 8, 20, h - 16);
    const int selectorX = centsSlider.getRight() + 4;
    waveforms.setBounds (selectorX, 8, juce::jmax (0, volume.getX() - centsSlider.getRight() - 8),
                         (int) (0.4f * (float) h));

    // Four sliders and the stereo button share five columns under the selector. At width 400 the
    // selector spans 68 to 372, b is 60, the sliders start at 68, 128, 188 and 248, and the stereo
    // button at 312.
    const int b = waveforms.getWidth() / 5;
    stereo.setBounds (volume.getX() - b - 4, waveforms.getBottom() + 4, b, 20);
    pan.setBounds (volume.getX() - b - 4, volume.getBottom() - 15, b, 15);

    const int y = waveforms.getBottom() + 4;
    const int rowHeight = h - y - 8;
    phase.setBounds (selectorX, y, b, rowHeight);
    tone.setBounds (selectorX + b, y, b, rowHeight);
    warp.setBounds (selectorX + 2 * b, y, b, rowHeight);
    depth.setBounds (selectorX + 3 * b, y, b, rowHeight);
}

void SynthVoiceEditor::paint (juce::Graphics& g)
{
    updateShiftedColours();
    paintRaisedPanel (g, getLocalBounds().toFloat(), findColour (theme::shade1ColourId));
}

//==================================================================================================
SynthOscScope::SynthOscScope (TarnwickSynthAP* synth) : processor (synth)
{
    setOpaque (false);
    // A ring that is never empty lets takeSamples work before the first resize.
    ring.insertMultiple (0, 0.0f, 200);
}

void SynthOscScope::resized()
{
    // Below this size the former ring and image stay in use.
    if (getWidth() < 60 || getHeight() < 20)
        return;

    // The queue is the audio thread's to write and keeps its size: only the ring and the image follow.
    trace = trace.rescaled (getWidth(), getHeight(), juce::Graphics::mediumResamplingQuality);
    ring.clearQuick();
    ring.insertMultiple (0, 0.0f, getWidth());
    // The old position could lie beyond the end of a smaller ring, which now holds one sample for
    // each pixel of width.
    writePosition = 0;
}

void SynthOscScope::takeSamples()
{
    auto* queue = processor != nullptr ? processor->scopeQueue.get() : nullptr;

    if (queue == nullptr || queue->getNumReady() <= 10 || ring.isEmpty())
        return;

    const int read = queue->readIntoRing (ring, writePosition);
    // Wraps at the ring's end: position 290 plus 25 samples in a ring of 300 gives 15.
    writePosition = (writePosition + read) % ring.size();
    freshSamples = true;
}

bool SynthOscScope::sameAsLastStep() const
{
    // Compares contents alone, so a ring of silence stays equal however far the write position
    // moves.
    return ring == lastRing && findColour (theme::shade2ColourId) == lastShade;
}

bool SynthOscScope::hasNewPicture()
{
    // The next paint draws a step of the trail unless no samples came or the trail has settled.
    takeSamples();
    // freshSamples stays set until paint clears it, so samples taken here still count there.
    return freshSamples && ! (sameAsLastStep() && settledFrames >= framesToSettle);
}

void SynthOscScope::paint (juce::Graphics& g)
{
    updateShiftedColours();
    g.fillAll (findColour (theme::graphBackgroundColourId));
    takeSamples();

    // Clears the flag, so a repaint for another reason, such as a window being uncovered, adds no
    // extra step to the trail.
    if (std::exchange (freshSamples, false))
    {
        // A trail fed the same trace again and again settles: each step halves the older picture, so after
        // a dozen steps nothing of it is left to change a pixel. Drawing it again would give the same image
        // (a silent synth sends zeros without end), so the settled picture is kept.
        settledFrames = sameAsLastStep() ? settledFrames + 1 : 0;
        lastRing = ring;
        lastShade = findColour (theme::shade2ColourId);

        if (settledFrames <= framesToSettle)
            drawTraceStep();
    }

    g.drawImage (trace, juce::Rectangle<float> (1.0f, 1.0f, (float) getWidth() - 2.0f, (float) getHeight() - 2.0f));
    paintBackgroundGlow (g, *this);
}

void SynthOscScope::drawTraceStep()
{
    const auto w = (float) trace.getWidth(), h = (float) trace.getHeight();
    const int size = ring.size();
    juce::Path path;
    float peak = 0.0f;

    for (int i = 0; i < size; ++i)
    {
        // Adding size keeps the index from going negative: position 5 with i = 20 in a ring of 300
        // reads sample 285.
        const float v = ring[(writePosition + size - i) % size];
        peak = juce::jmax (peak, v);

        if (i == 0)
            path.startNewSubPath ((float) i, v);
        else
            path.lineTo ((float) i, v);
    }

    // These two points draw nothing but stretch the bounds to at least -0.3..0.3. Otherwise the
    // fit below would blow up a quiet signal to full height; now one of -0.1..0.1 fills a third of
    // it.
    path.startNewSubPath (0.0f, 0.3f);
    path.startNewSubPath (0.0f, -0.3f);

    if (path.isEmpty() || path.getBounds().getHeight() <= 0.01f)
        return;

    // Fits the trace into the middle half of the image, scaling width and height separately.
    path.applyTransform (path.getTransformToScaleToFit (0.0f, h / 4.0f, w, h / 2.0f, false));
    multiplyAlphas (trace, 0.5f);
    trace.moveImageSection (0, 1, 0, 0, trace.getWidth(), trace.getHeight() - 1);

    juce::Graphics ig (trace);
    // The copy gives the enlarged drawing a source that does not change while trace is being drawn
    // on.
    copyPixelsInto (trace, lastTrace);
    ig.drawImageTransformed (lastTrace, juce::AffineTransform::scale (1.01f, 1.01f, w / 2.0f, h / 2.0f - 3.0f));

    // Limited so that the factors below stay in range: silence gives the centre brightness 0.5 and
    // saturation 0.3, and a peak of 1 or more gives 1 for both.
    const float m = juce::jlimit (0.0f, 1.0f, peak);
    const auto base = findColour (theme::shade2ColourId);
    const auto centre =
        base.withRotatedHue (0.4f * m).withBrightness (0.5f * m + 0.5f).withSaturation (0.7f * m + 0.3f);
    const auto edge = base.withRotatedHue (0.05f * m)
                          .withMultipliedBrightness (0.5f * m + 0.5f)
                          .withSaturation (0.8f * m + 0.2f)
                          .withAlpha (0.5f);
    ig.setGradientFill (juce::ColourGradient (centre, w / 2.0f, h / 2.0f, edge, 0.0f, h / 2.0f, true));
    ig.strokePath (path, juce::PathStrokeType (1.1f));
}

//==================================================================================================
SynthDebugUI::SynthDebugUI (TarnwickSynthAP* synth) : processor (synth)
{
    // As the panel is opaque, its paint has to cover the whole area.
    setOpaque (true);
    startTimer (2000);
    setSize (800, 500);
}

SynthDebugUI::~SynthDebugUI()
{
    stopTimer();
}

void SynthDebugUI::paint (juce::Graphics& g)
{
    g.fillAll (findColour (theme::backgroundColourId));
}

} // namespace tarnwick
