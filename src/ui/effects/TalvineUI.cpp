/*
 * Lays out an editor with a response curve over a level history, a spectrum strip with two
 * draggable crossover edges, and two floating panels for the main controls and morphing. State
 * lives in the processor: controls write to it, and refreshFromProcessor copies it back into the
 * widgets when the processor announces a change. A bank choice takes another path: the morph panel
 * updates its buttons and the processor, then sends a change message that makes the editor switch
 * the curve graph. Below full size at most the two graphs are laid out.
 */
#include "ui/effects/TalvineUI.h"

#include "core/shared/ProgramConstants.h"
#include "core/shared/Theme.h"
#include "effects/filters/TalvineAP.h"
#include "ui/graphs/IconImages.h"
#include "ui/style/PanelPainters.h"

#include <cmath>

namespace tarnwick
{

namespace
{
// Both keys are read with false as the default, so a state without them means morphing off and
// bank A.
const juce::String morphEnabledKey { "morphEnabled" };
const juce::String bankBKey { "bankB" };
constexpr int pixelsPerBand = 6;
constexpr int fullWidth = 700, fullHeight = 400;

/** Drags a floating panel: a press brings it to the front, a drag moves it anywhere. */
void startPanelDrag (juce::Component& panel, juce::ComponentDragger& dragger, const juce::MouseEvent& e)
{
    panel.toFront (true);
    // Records where the press was. dragComponent moves the panel relative to it, so this has to
    // come first.
    dragger.startDraggingComponent (&panel, e);
}

void paintPanel (juce::Graphics& g, juce::Component& panel, const juce::String& title)
{
    drawGroupPanel (g, panel, title, panel.getLocalBounds().toFloat().withHeight (17.0f));
    // Covers the group panel at three quarters opacity, so what lies behind still shows through;
    // the sheen goes on top.
    g.fillAll (panel.findColour (theme::backgroundColourId).withAlpha (0.75f));
    drawSheen (g, panel);
}

void colourBankButton (juce::TextButton& button)
{
    button.setColour (juce::TextButton::textColourOnId, juce::Colours::black);
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colours::white);
}
} // namespace

juce::Component* TalvineAP::createUI()
{
    return new TalvineUI (this);
}

//==================================================================================================
TalvineUI::TalvineUI (TalvineAP* talvine)
    : processor (talvine),
      curveGraph (talvine),
      historyGraph (talvine),
      inputMeter (&talvine->inputNode, "In"),
      outputMeter (&talvine->outputNode, "Out"),
      autoReleaseButton (&talvine->autoRelease),
      autoMakeupButton (&talvine->autoMakeup),
      limiterControl (&talvine->limiter),
      controls (*talvine),
      morphPanel (*talvine),
      bandView (*talvine)
{
    getProperties().set ("miniview", true);
    addAndMakeVisible (bandView);

    // One slider per parameter in getParams order, none left out, because the index constants of
    // TalvineAP are used as positions in this vector.
    for (auto* param : processor->getParams())
    {
        auto& slider = *sliders.emplace_back (std::make_unique<BM_Slider> (param));
        slider.style = juce::Slider::RotaryHorizontalVerticalDrag;
        addAndMakeVisible (slider);
    }

    for (int i : { (int) TalvineAP::mixIndex, (int) TalvineAP::attackIndex, (int) TalvineAP::releaseIndex })
        sliders[(size_t) i]->alwaysRotary = true;

    addAndMakeVisible (inputMeter);
    inputMeter.setParameter (&processor->preGain, false);
    addAndMakeVisible (outputMeter);
    outputMeter.setParameter (&processor->postGain, false);
    addAndMakeVisible (limiterControl);
    limiterControl.refreshFromLimiter();

    autoReleaseButton.setSquare (1);
    autoReleaseButton.setTooltip ("Auto Release Mode\nAutomatically scale release time (avoids pumping)");
    addAndMakeVisible (autoReleaseButton);
    autoMakeupButton.setSquare (1);
    autoMakeupButton.setTooltip ("Auto Makeup \nAutomatically adjust output gain");
    addAndMakeVisible (autoMakeupButton);

    // Neither button toggles itself. A click stores 1 or 0 in usePeak and the refresh then sets
    // both states from it, so they stay opposite. addChildComponent leaves the button hidden.
    const auto detectorButton =
        [this] (juce::TextButton& button, const char* tooltip, juce::uint32 onColour, float usePeak)
    {
        button.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
        button.setTooltip (tooltip);
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff555555));
        button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (onColour));
        button.getProperties().set ("square", true);
        button.onClick = [this, usePeak]
        {
            processor->usePeak.setValueNotifyingHost (usePeak);
            refreshFromProcessor();
        };
        addChildComponent (button);
    };

    detectorButton (peakButton, "Peak Mode\nUse Peak as the trigger", 0xff8b0000, 1.0f);
    detectorButton (rmsButton, "RMS Mode\nUse RMS as the trigger", 0xff90ee90, 0.0f);

    const auto off = makeIconImage (theme::IconId::speaker, juce::Colour (0xff808080));
    const auto on = makeIconImage (theme::IconId::speaker, juce::Colour (0xffffd700), juce::Colour (0xffdaa520), 1.5f);
    auditionButton.setImages (off.get(), nullptr, nullptr, nullptr, on.get());
    auditionButton.setClickingTogglesState (true);
    auditionButton.setToggleState (processor->bandOnly.load(), juce::dontSendNotification);
    auditionButton.getProperties().set ("square", true);
    auditionButton.setTooltip ("Mute unselected audio");
    auditionButton.onClick = [this] { processor->bandOnly = auditionButton.getToggleState(); };
    addAndMakeVisible (auditionButton);

    addAndMakeVisible (curveGraph);
    addAndMakeVisible (historyGraph);
    addAndMakeVisible (controls);
    addAndMakeVisible (morphPanel);
    // Both registrations come before the refresh, since that may call selectBank, and JUCE drops a
    // change message sent while a broadcaster has no listeners. The curve graph would then miss
    // the switch to bank A.
    processor->addChangeListener (this);
    morphPanel.addChangeListener (this);
    // The editor still has no size, so the layout in here returns early; setSize below does the
    // first real one.
    refreshFromProcessor();

    // The panels set their own size in their constructors. Morph, 120 by 75, lands at (226, 371)
    // and controls at (354, 371), with 8 pixels between them and 4 free below in a height of 450.
    morphPanel.setTopLeftPosition (346 - morphPanel.getWidth(), 446 - morphPanel.getHeight());
    controls.setTopLeftPosition (354, 446 - controls.getHeight());
    setSize (700, 450);
}

TalvineUI::~TalvineUI()
{
    morphPanel.removeChangeListener (this);
    processor->removeChangeListener (this);
}

void TalvineUI::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &morphPanel)
    {
        const int bank = morphPanel.aButton.getToggleState() ? TalvineAP::bankA : TalvineAP::bankB;

        if (bank != curveGraph.getBank())
            curveGraph.setBank (bank);

        return;
    }

    refreshFromProcessor();
}

// Toggle states are set without notification in here, so no click handler writes back to the
// processor and starts another refresh.
void TalvineUI::refreshFromProcessor()
{
    sliders[TalvineAP::releaseIndex]->setEnabled (processor->autoRelease.getPlainValue() < 0.5f);

    if (auto* fader = outputMeter.getFader())
        fader->setEnabled (processor->autoMakeup.getPlainValue() < 0.5f);

    historyGraph.setVisible (true);
    curveGraph.setVisible (true);
    auditionButton.setToggleState (processor->bandOnly.load(), juce::dontSendNotification);

    const bool peak = processor->usePeak.getPlainValue() > 0.0f;
    peakButton.setToggleState (peak, juce::dontSendNotification);
    rmsButton.setToggleState (! peak, juce::dontSendNotification);
    peakButton.setVisible (false); // no place in the layout: the detector stays as stored
    rmsButton.setVisible (false);

    for (int i = TalvineAP::driveIndex; i <= TalvineAP::smoothIndex; ++i)
        sliders[(size_t) i]->setVisible (true);

    autoReleaseButton.setVisible (true);

    const bool morphing = (bool) processor->getStateProperty (morphEnabledKey, false);
    // Only updates the widgets. The bank is changed below just when a button or the processor
    // still points to B, so a plain refresh sends no change message.
    morphPanel.showMorphEnabled (morphing);

    // Without morphing, bank A is shown and played, whatever a loaded state chose.
    if (! morphing && (! morphPanel.aButton.getToggleState() || processor->isBankB()))
        morphPanel.selectBank (false);

    // Called directly, since the size has not changed and JUCE would not call it.
    resized();
    repaint();
}

void TalvineUI::resized()
{
    const int w = getWidth(), h = getHeight();

    if (w < 150 || h < 100)
        return;

    if (w < fullWidth || h < fullHeight)
    {
        // The history graph starts 17 pixels left of the editor, so that strip is cut off. It gets
        // its bounds before yForLevel is asked where 0 dB lies, and the curve then fills the space
        // below that line.
        historyGraph.setBounds (-17, 0, w + 17, h);
        const int top = (int) historyGraph.yForLevel (0.0f);
        curveGraph.setBounds (0, top, w, h - top);
        curveGraph.setVisible (true);
        historyGraph.toFront (false);
        curveGraph.toFront (false);
        return;
    }

    // At 700 by 450 the right column starts at 640. The meters run from y 42 to 247, auto makeup
    // to 266, mix from 270 to 320, and the limiter takes the remaining 126 pixels. Each item is
    // placed from the bottom of the one above, so the order matters.
    const int c = w - 60;
    bandView.setBounds (0, 0, c - 4, 30);
    bandView.toFront (false);
    auditionButton.setBounds (c + 20, 5, 20, 20);
    historyGraph.setBounds (0, 38, c - 4, h - 34);
    historyGraph.toBack();
    inputMeter.setBounds (c, historyGraph.getY() + 4, 30, h / 2 - 20);
    outputMeter.setBounds (c + 30, historyGraph.getY() + 4, 30, h / 2 - 20);
    autoMakeupButton.setBounds (c + 30, outputMeter.getBottom() + 4, 30, 15);
    auto& mix = *sliders[TalvineAP::mixIndex];
    mix.setBounds (c, autoMakeupButton.getBottom() + 4, 60, 50);
    limiterControl.setBounds (c, mix.getBottom() + 4, w - c, h - (mix.getBottom() + 4));

    // The curve lies over the history between its 0 and -60 dB lines. The levels count from the
    // top of historyGraph, so its y is added.
    const int top = (int) historyGraph.yForLevel (0.0f);
    const int bottom = (int) historyGraph.yForLevel (-60.0f);
    curveGraph.setBounds (historyGraph.getX() + 20, historyGraph.getY() + top, (historyGraph.getWidth() * 2) / 3,
                          bottom - top);
}

void TalvineUI::paint (juce::Graphics& g)
{
    updateShiftedColours();

    if (getWidth() < 300 || getHeight() < 300)
        return;

    g.setColour (findColour (theme::shade1ColourId));
    g.drawHorizontalLine (bandView.getBottom() + 4, 0.0f, (float) getWidth());

    if (curveGraph.isVisible())
        drawTitledPanel (
            g, *this, "Response",
            juce::Rectangle<int> (curveGraph.getX(), curveGraph.getY() - 12, curveGraph.getWidth(), 12).toFloat());

    if (peakButton.isVisible())
        drawTitledPanel (
            g, *this, "Detector",
            juce::Rectangle<int> (peakButton.getX(), peakButton.getY() - 12, 2 * peakButton.getWidth(), 12).toFloat());
}

//==================================================================================================
TalvineUI::ControlContainer::ControlContainer (TalvineAP& talvine)
{
    // These sliders work on the same parameters as the editor's own for drive, attack, release and
    // smooth. The list order is their order from left to right.
    for (auto* param : { &talvine.drive, &talvine.attack, &talvine.release, &talvine.smooth })
        addAndMakeVisible (*sliders.emplace_back (std::make_unique<BM_Slider> (param)));

    // Keeps the panel above the graphs, which resized brings to the front in the small layout.
    setAlwaysOnTop (true);
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    setBounds (10, 10, 200, 75);
}

void TalvineUI::ControlContainer::mouseDown (const juce::MouseEvent& e)
{
    startPanelDrag (*this, dragger, e);
}

void TalvineUI::ControlContainer::mouseDrag (const juce::MouseEvent& e)
{
    dragger.dragComponent (this, e, nullptr);
}

void TalvineUI::ControlContainer::paint (juce::Graphics& g)
{
    updateShiftedColours();
    paintPanel (g, *this, "Controls");
}

void TalvineUI::ControlContainer::resized()
{
    // At a width of 200 each slider has a slot of 50 pixels, is 42 wide and starts at 4, 54, 104
    // or 154. The top 20 pixels stay free for the title.
    const int q = getWidth() / 4;

    for (size_t k = 0; k < sliders.size(); ++k)
        sliders[k]->setBounds ((int) k * q + 4, 20, q - 8, getHeight() - 24);
}

//==================================================================================================
TalvineUI::MorphContainer::MorphContainer (TalvineAP& talvine) : processor (talvine), morphSlider (&talvine.morph)
{
    // Read without regard to whether morphing is on; the editor's first refresh turns B back to A
    // if it is off.
    const bool bankB = (bool) processor.getStateProperty (bankBKey, false);

    for (auto* button : { &aButton, &bButton })
    {
        colourBankButton (*button);
        addAndMakeVisible (*button);
    }

    aButton.setToggleState (! bankB, juce::dontSendNotification);
    bButton.setToggleState (bankB, juce::dontSendNotification);
    // The two do not toggle by themselves, so a second press on the chosen bank leaves it chosen.
    aButton.onClick = [this] { selectBank (false); };
    bButton.onClick = [this] { selectBank (true); };

    const auto off = makeIconImage (theme::IconId::powerOff, juce::Colours::grey);
    const auto on = makeIconImage (theme::IconId::powerOn, juce::Colours::gold);
    enabledButton.setImages (off.get(), nullptr, nullptr, nullptr, on.get());
    enabledButton.setClickingTogglesState (true);
    enabledButton.setToggleState ((bool) processor.getStateProperty (morphEnabledKey, false),
                                  juce::dontSendNotification);
    enabledButton.onClick = [this]
    {
        const bool morphing = enabledButton.getToggleState();
        processor.setMorphEnabled (morphing);
        showMorphEnabled (morphing);

        if (! morphing)
            selectBank (false); // without morphing, bank A is shown and played
    };
    addAndMakeVisible (enabledButton);
    addAndMakeVisible (morphSlider);

    setAlwaysOnTop (true);
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    setBounds (10, 10, 120, 75);
}

// Updates both buttons and the processor before telling listeners. JUCE delivers the message later
// and merges several into one, so a listener has to read the current state, as the editor does
// with aButton.
void TalvineUI::MorphContainer::selectBank (bool bankB)
{
    aButton.setToggleState (! bankB, juce::dontSendNotification);
    bButton.setToggleState (bankB, juce::dontSendNotification);
    processor.setBankB (bankB);
    sendChangeMessage();
}

// Changes only the widgets, so the editor can use it to mirror a loaded state without writing it
// back.
void TalvineUI::MorphContainer::showMorphEnabled (bool enabled)
{
    enabledButton.setToggleState (enabled, juce::dontSendNotification);
    aButton.setEnabled (enabled);
    bButton.setEnabled (enabled);
    morphSlider.setEnabled (enabled);
}

void TalvineUI::MorphContainer::mouseDown (const juce::MouseEvent& e)
{
    startPanelDrag (*this, dragger, e);
}

void TalvineUI::MorphContainer::mouseDrag (const juce::MouseEvent& e)
{
    dragger.dragComponent (this, e, nullptr);
}

void TalvineUI::MorphContainer::paint (juce::Graphics& g)
{
    updateShiftedColours();
    paintPanel (g, *this, "Morph");
}

void TalvineUI::MorphContainer::resized()
{
    const int w = getWidth(), h = getHeight();
    enabledButton.setBounds (2, 2, 18, 18);
    morphSlider.setBounds (w / 2 - 25, 20, 50, h - 28);
    aButton.setBounds (morphSlider.getX() - 29, h / 2, 20, 20);
    bButton.setBounds (morphSlider.getRight() + 4, h / 2, 20, 20);
}

//==================================================================================================
TalvineUI::FFTBand::FFTBand (TalvineAP& talvine) : processor (talvine) {}

void TalvineUI::FFTBand::resized()
{
    processor.spectrum.setFFTLengthMs (6.0f);
    // -1 marks a band with no spectrum yet, which paint skips. A width of 636 gives 106 bands, and
    // each resize drops the old values.
    bands.assign ((size_t) juce::jmax (0, getWidth() / pixelsPerBand), -1.0f);
}

// Within 10 pixels of an edge the mouse grips that edge. Low is tested first, so it wins where
// both are close. At width 600 and low 0.25 the edge is at 150, and 141 to 159 grips it.
TalvineUI::FFTBand::Grip TalvineUI::FFTBand::gripAt (float x) const
{
    const float w = (float) getWidth();
    const float low = w * processor.loCrossover.getNormalisedValue();
    const float high = w * processor.hiCrossover.getNormalisedValue();

    if (std::abs (x - low) < 10.0f)
        return Grip::low;

    if (std::abs (x - high) < 10.0f)
        return Grip::high;

    return x > low && x < high ? Grip::band : Grip::none;
}

void TalvineUI::FFTBand::mouseMove (const juce::MouseEvent& e)
{
    switch (gripAt (e.position.x))
    {
        case Grip::low: setMouseCursor (juce::MouseCursor::LeftEdgeResizeCursor); break;
        case Grip::high: setMouseCursor (juce::MouseCursor::RightEdgeResizeCursor); break;
        case Grip::band: setMouseCursor (juce::MouseCursor::DraggingHandCursor); break;
        case Grip::none: setMouseCursor (juce::MouseCursor::NormalCursor); break;
    }
}

void TalvineUI::FFTBand::mouseDown (const juce::MouseEvent& e)
{
    // Drags add the whole offset to these values, so limiting one drag event leaves no error
    // behind in the next.
    lowAtDown = processor.loCrossover.getNormalisedValue();
    highAtDown = processor.hiCrossover.getNormalisedValue();
    grip = gripAt (e.position.x);
    gesturesBegun = false;
}

void TalvineUI::FFTBand::mouseDrag (const juce::MouseEvent& e)
{
    if (grip == Grip::none || getWidth() <= 0)
        return;

    // Opened on the first movement, so a plain click makes no gesture. Both open even for a single
    // edge, and mouseUp closes both.
    if (! gesturesBegun)
    {
        processor.loCrossover.beginGesture();
        processor.hiCrossover.beginGesture();
        gesturesBegun = true;
    }

    // Sideways a held edge follows the mouse; vertically the edges go opposite ways. At width 600,
    // 60 pixels right adds 0.1 to each held edge, while 40 up adds 0.1 to low and takes 0.1 from
    // high, narrowing the band.
    const auto d = e.getOffsetFromDragStart().toFloat();
    const float w = (float) getWidth();

    if (grip == Grip::low || grip == Grip::band)
    {
        const float high = processor.hiCrossover.getNormalisedValue();
        // Low stays at least 0.01 below high. The inner jmax keeps the upper limit from falling
        // under the lower one, 0.
        processor.loCrossover.setNormalisedValue (
            juce::jlimit (0.0f, juce::jmax (0.0f, high - 0.01f), lowAtDown + d.x / w - d.y / 400.0f), true, 0.0);
    }

    if (grip == Grip::high || grip == Grip::band)
    {
        // Read again after low may have moved, so the gap of 0.01 holds against its new value.
        const float low = processor.loCrossover.getNormalisedValue();
        processor.hiCrossover.setNormalisedValue (
            juce::jmax (low + 0.01f, juce::jmin (1.0f, highAtDown + d.x / w + d.y / 400.0f)), true, 0.0);
    }
}

void TalvineUI::FFTBand::mouseUp (const juce::MouseEvent&)
{
    if (gesturesBegun)
    {
        processor.loCrossover.endGesture();
        processor.hiCrossover.endGesture();
    }

    gesturesBegun = false;
    grip = Grip::none;
}

void TalvineUI::FFTBand::paint (juce::Graphics& g)
{
    updateShiftedColours();
    const int w = getWidth(), h = getHeight();
    const float wf = (float) w, hf = (float) h;
    const auto background = findColour (theme::graphBackgroundColourId);
    g.fillAll (background.withAlpha (0.25f));

    if (w <= 0 || h <= 0)
        return;

    // With a null result the bands keep their last values.
    if (! bands.empty())
        if (const float* spectrum = processor.spectrum.getSpectrum ((int) bands.size(), true))
            std::copy (spectrum, spectrum + bands.size(), bands.begin());

    // A stop for every band there is: a width that is no multiple of 6 leaves a part column with none.
    juce::ColourGradient colours (juce::Colours::transparentBlack, 0.0f, 0.0f, juce::Colours::transparentBlack, wf,
                                  0.0f, false);

    for (int x = 0; x < w; x += pixelsPerBand)
    {
        const size_t band = (size_t) (x / pixelsPerBand);

        if (band >= bands.size() || juce::exactlyEqual (bands[band], -1.0f))
            continue;

        const float v = bands[band];
        // Zero has no logarithm, so it gets -100. The alpha runs from 0 at -48 dB to 1 at 0 dB: a
        // value of 0.25 is about -12 dB and gets 0.75.
        const float dB = v > 0.0f ? 20.0f * std::log10 (v) : -100.0f;
        colours.addColour ((double) x / wf, juce::Colour (0xff800080)
                                                .withRotatedHue ((float) x / wf)
                                                .withAlpha (juce::jlimit (0.0f, 1.0f, (dB + 48.0f) / 48.0f)));
    }

    g.setGradientFill (colours);
    g.fillAll();
    // Fades the colours into the background from a quarter of the height down to three quarters,
    // so they are strongest at the top.
    g.setGradientFill (
        juce::ColourGradient (background.withAlpha (0.0f), 0.0f, hf / 4.0f, background, 0.0f, 3.0f * hf / 4.0f, false));
    g.fillRect (0, h / 4, w, h - h / 4); // clear above its start

    const auto text = findColour (theme::textColourId);
    g.setFont (juce::FontOptions (9.0f).withStyle ("Italic"));

    for (float hz :
         { 20.0f,   40.0f,   100.0f,  200.0f,  300.0f,  400.0f,  500.0f,  600.0f,   700.0f,   800.0f,  1000.0f,
           2000.0f, 3000.0f, 4000.0f, 5000.0f, 6000.0f, 7000.0f, 8000.0f, 10000.0f, 15000.0f, 20000.0f })
    {
        const float x = wf * spectrumMelRange.convertTo0to1 (hz);
        const bool labelled =
            juce::exactlyEqual (hz, 100.0f) || juce::exactlyEqual (hz, 1000.0f) || juce::exactlyEqual (hz, 10000.0f);

        if (! labelled)
        {
            g.setColour (text.withAlpha (0.1f));
            g.drawVerticalLine ((int) x, 2.0f, hf - 2.0f);
            continue;
        }

        // The line ends 12 pixels above the bottom, where the label goes: 100, 1k or 10k.
        g.setColour (text.withAlpha (0.3f));
        g.drawVerticalLine ((int) x, 2.0f, hf - 12.0f);
        const auto label = hz >= 1000.0f ? juce::String ((int) (hz / 1000.0f)) + "k" : juce::String ((int) hz);
        g.drawText (label, juce::Rectangle<float> (x - 20.0f, hf - 12.0f, 40.0f, 12.0f), juce::Justification::centred);
    }

    // The edges are drawn at normalised value times width, as gripAt computes them, so the mouse
    // grips where the line is.
    const float low = processor.loCrossover.getNormalisedValue(), high = processor.hiCrossover.getNormalisedValue();
    const auto edge = findColour (theme::highlightColourId).withAlpha (0.5f);

    if (low > 0.0f)
    {
        g.setColour (background.withAlpha (0.75f));
        g.fillRect (0.0f, 0.0f, wf * low, hf);
        g.setColour (edge);
        g.drawVerticalLine ((int) (wf * low), 0.0f, hf);
    }

    if (high < 1.0f)
    {
        g.setColour (background.withAlpha (0.75f));
        g.fillRect (wf * high, 0.0f, wf - wf * high, hf);
        g.setColour (edge);
        g.drawVerticalLine ((int) (wf * high), 0.0f, hf);
    }

    if (high > low)
    {
        g.setColour (edge);
        g.drawRect (juce::Rectangle<float> (wf * low, 0.0f, (high - low) * wf, hf), 1.0f);
    }

    drawSheen (g, *this);
}

} // namespace tarnwick
