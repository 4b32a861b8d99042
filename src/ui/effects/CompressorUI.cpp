/*
 * Builds the compressor's editor, connects its widgets to the processor and arranges them for the
 * chosen view. A click writes to the processor or flips a view button; `updateView` then reads the
 * state back, sets what is lit, enabled and visible, and calls `resized`. That picks one of three
 * layouts, or the small one, and also has the last word on the visibility of some widgets. `paint`
 * comes last in this chain, because it places its titles by the bounds and visibility the layout
 * left behind.
 */
#include "ui/effects/CompressorUI.h"

#include "core/shared/MySharedData.h"
#include "core/shared/Theme.h"
#include "effects/filters/CompressorProcessor.h"
#include "ui/graphs/IconImages.h"
#include "ui/style/PanelPainters.h"

namespace tarnwick
{

namespace
{
// These names are the keys under which the view options are saved, so renaming one makes its
// stored choice read as the default.
const juce::Identifier responseViewKey { "viewRespOpts" };
const juce::Identifier historyFullKey { "viewHistFull" };
const juce::Identifier inputViewKey { "viewInOpts" };

// Both the size the editor opens with and the smallest size that gets the full layout; `resized`
// falls back to the two graphs if either side is shorter.
constexpr int fullWidth = 715, fullHeight = 520;

/** The parameters that have a knob, in the order of the knob array. */
constexpr std::array<int, 8> knobParameters {
    CompressorProcessor::mixIndex,       CompressorProcessor::thresholdIndex, CompressorProcessor::ratioIndex,
    CompressorProcessor::attackIndex,    CompressorProcessor::releaseIndex,   CompressorProcessor::kneeIndex,
    CompressorProcessor::lookaheadIndex, CompressorProcessor::stereoLinkIndex
};

/** The mode that a click on a mode button gives, from the buttons lit now: the lit pair always follows the
    mode, so one button of each pair picks its half and keeps the other pair's choice. */
int modeAfterClick (CompressorUI::Mode clicked, bool compressLit, bool downLit)
{
    // Modes 0 and 1 compress, 2 and 3 expand; the even ones work down, the odd ones up. With mode
    // 3 shown, Expand and Up are lit, so a click on Down finds `compressLit` false and gives 2,
    // while a click on Compress finds `downLit` false and gives 1.
    switch (clicked)
    {
        case CompressorUI::Mode::compress: return downLit ? 0 : 1;
        case CompressorUI::Mode::expand: return downLit ? 2 : 3;
        case CompressorUI::Mode::up: return compressLit ? 1 : 3;
        case CompressorUI::Mode::down: return compressLit ? 0 : 2;
    }

    // Reached only by a value that is none of the four enumerators.
    return 0;
}

juce::ValueTree settingsOf (CompressorProcessor& processor)
{
    // A ValueTree is a handle to shared data, so properties set through the returned object land
    // in the tree it refers to, not in a private copy.
    return getSharedData()->getPluginSettings (processor.getName());
}

void drawSquare (juce::Component& c)
{
    // Draws nothing itself: it leaves a property on the component for drawing code to look up.
    c.getProperties().set ("square", true);
}
} // namespace

juce::Component* CompressorProcessor::createUI()
{
    return new CompressorUI (this);
}

//==================================================================================================
CompressorUI::CompressorUI (CompressorProcessor* compressor)
    : processor (compressor),
      historyGraph (compressor),
      curveGraph (compressor),
      inputMeter (&compressor->inputNode, "In"),
      outputMeter (&compressor->outputNode, "Out"),
      autoReleaseButton (&compressor->autoRelease),
      autoMakeupButton (&compressor->autoMakeup),
      enableEQButton (&compressor->enableEQ),
      detectorGraph (&compressor->detectorEQ),
      bandControls (&compressor->detectorEQ)
{
    // The knobs must exist before `setUpWidgets` and `updateView`, which both dereference them.
    for (size_t i = 0; i < knobs.size(); ++i)
        knobs[i] = std::make_unique<BM_Slider> (processor->getParam (knobParameters[i]));

    setUpWidgets();
    getProperties().set ("miniview", true);

    // A missing property counts as false, so with no saved choice neither button is lit and the
    // editor opens on the history view. The toggles are set without notification, which keeps the
    // click handlers from running; the single `updateView` below applies the result.
    auto settings = settingsOf (*processor);
    responseButton.setToggleState ((bool) settings.getProperty (responseViewKey, false), juce::dontSendNotification);
    inputButton.setToggleState ((bool) settings.getProperty (inputViewKey, false), juce::dontSendNotification);
    historyFull = (bool) settings.getProperty (historyFullKey, false);

    processor->ratio.textPrefix = ":1";
    // Each registration here is undone in the destructor; a new one needs its removal there too,
    // or the broadcaster would call a deleted editor.
    processor->threshold.addChangeListener (this);
    processor->addChangeListener (this);
    processor->detectorEQ.addChangeListener (this);
    detectorGraph.addChangeListener (this);
    detectorGraph.onBandSelected = [this] { bandControls.refresh(); };
    updateView();
    // Comes last because a change of size calls `resized`, which touches nearly every widget and
    // needs the toggles already restored.
    setSize (fullWidth, fullHeight);
}

CompressorUI::~CompressorUI()
{
    // The view choice is written back only here, when the editor closes. The null argument is the
    // undo manager, so these changes can't be undone.
    auto settings = settingsOf (*processor);
    settings.setProperty (responseViewKey, responseButton.getToggleState(), nullptr);
    settings.setProperty (historyFullKey, historyFull, nullptr);
    settings.setProperty (inputViewKey, inputButton.getToggleState(), nullptr);
    detectorGraph.removeChangeListener (this);
    processor->detectorEQ.removeChangeListener (this);
    processor->removeChangeListener (this);
    processor->threshold.removeChangeListener (this);
}

BM_Slider& CompressorUI::knob (int parameterIndex)
{
    // Looks the parameter up by its place in `knobParameters`: the release index is fifth there
    // and gives `knobs[4]`. The index must be one of those eight, since a failed search would
    // point past the end of the array. The order of that table and of `knobs` has to stay the
    // same.
    const auto* at = std::find (knobParameters.begin(), knobParameters.end(), parameterIndex);
    return *knobs[(size_t) std::distance (knobParameters.begin(), at)];
}

void CompressorUI::setUpViewButton (juce::DrawableButton& button, theme::IconId icon, juce::Colour outline,
                                    juce::Colour offFill, juce::Colour onFill, juce::Colour base)
{
    // DrawableButton keeps its own copies of the images, so these two may go when the method
    // returns. The null entries are the over, down and disabled images, for which the button falls
    // back on the normal one.
    const auto off = makeIconImage (icon, offFill, outline.withAlpha (0.6f), 1.0f);
    const auto on = makeIconImage (icon, onFill, outline, 1.0f);
    button.setImages (off.get(), nullptr, nullptr, nullptr, on.get());
    button.setClickingTogglesState (true);
    button.setColour (juce::DrawableButton::backgroundColourId, base.withMultipliedBrightness (0.1f));
    button.setColour (juce::DrawableButton::backgroundOnColourId, base);
    drawSquare (button);
    addAndMakeVisible (button);
}

void CompressorUI::setUpWidgets()
{
    addAndMakeVisible (historyGraph);
    addAndMakeVisible (curveGraph);
    // `addChildComponent` adds a widget hidden, and it stays so until `updateView` finds its view
    // open. Widgets added visible may still be hidden there or in `resized`.
    addChildComponent (detectorGraph);
    addChildComponent (bandControls);
    addAndMakeVisible (inputMeter);
    inputMeter.setParameter (&processor->preGain, false);
    addAndMakeVisible (outputMeter);
    outputMeter.setParameter (&processor->postGain, false);

    for (auto& k : knobs)
        addAndMakeVisible (*k);

    for (int i : { (int) CompressorProcessor::mixIndex, (int) CompressorProcessor::attackIndex,
                   (int) CompressorProcessor::releaseIndex })
        knob (i).alwaysRotary = true;

    setUpViewButton (responseButton, theme::IconId::settings, juce::Colours::lightblue, juce::Colours::black,
                     juce::Colours::darkblue, juce::Colours::blue);
    responseButton.onClick = [this]
    {
        // The button has already toggled when this runs. Switching one view on switches the other
        // off, silently so that its handler doesn't run as well; clicking the lit button leaves
        // both off, which is the history view.
        if (responseButton.getToggleState())
            inputButton.setToggleState (false, juce::dontSendNotification);
        updateView();
    };
    setUpViewButton (inputButton, theme::IconId::trayArrowRight, juce::Colours::lightgreen,
                     juce::Colours::transparentBlack, juce::Colours::transparentBlack, juce::Colours::green);
    inputButton.onClick = [this]
    {
        if (inputButton.getToggleState())
            responseButton.setToggleState (false, juce::dontSendNotification);
        updateView();
    };

    autoReleaseButton.setSquare (1);
    autoReleaseButton.setTooltip ("Auto Release Mode\nAutomatically scale release time (avoids pumping)");
    autoMakeupButton.setSquare (1);
    autoMakeupButton.setTooltip ("Auto Makeup \nAutomatically adjust output gain");
    enableEQButton.setTooltip ("Enable EQ in the detector");
    enableEQButton.setColour (theme::shade2ColourId, juce::Colours::yellowgreen);
    enableEQButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);

    for (auto* b : { &autoReleaseButton, &autoMakeupButton, &enableEQButton })
        addAndMakeVisible (*b);

    // In the order of the `Mode` enumerators, as are the buttons: the loop index is used for the
    // colour, for the button and, cast to `Mode`, for the click.
    const std::array<juce::Colour, 4> modeColours { juce::Colours::green, juce::Colours::teal, juce::Colours::orange,
                                                    juce::Colours::brown };

    for (size_t i = 0; i < modeButtons.size(); ++i)
    {
        auto& button = modeButtons[i];
        button.setColour (juce::TextButton::buttonOnColourId, modeColours[i]);
        drawSquare (button);
        button.onClick = [this, i]
        {
            // These buttons don't toggle themselves on a click, so what is lit is still the mode
            // from before it. `updateView` then lights the new pair.
            const bool compressLit = getModeButton (Mode::compress).getToggleState();
            const bool downLit = getModeButton (Mode::down).getToggleState();
            processor->setCompressorMode (modeAfterClick ((Mode) i, compressLit, downLit));
            updateView();
        };
        addChildComponent (button);
    }

    for (auto [button, tooltip, colour, usePeak] :
         { std::tuple { &peakButton, "Peak Mode\nUse Peak as the trigger", juce::Colours::darkred, 1.0f },
           std::tuple { &rmsButton, "RMS Mode\nUse RMS as the trigger", juce::Colours::lightgreen, 0.0f } })
    {
        button->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
        button->setTooltip (tooltip);
        button->setColour (juce::TextButton::buttonColourId, juce::Colours::darkgrey);
        button->setColour (juce::TextButton::buttonOnColourId, colour);
        drawSquare (*button);
        // The value is copied into the lambda under a new name because a structured binding can't
        // be captured directly before C++20. A copy is needed in any case, as the click comes long
        // after the loop has ended.
        button->onClick = [this, value = usePeak]
        {
            processor->usePeak.setValue (value);
            updateView();
        };
        addChildComponent (*button);
    }

    // Item ids start at 1 because JUCE keeps 0 for "nothing selected"; the code below and
    // `updateView` work with the index instead, 0 for main and 1 for sidechain.
    triggerBox.addItem ("Main (1 & 2)", 1);
    triggerBox.addItem ("Sidechain (3 & 4)", 2);
    triggerBox.onChange = [this]
    { processor->sidechain.setValue (triggerBox.getSelectedItemIndex() == 0 ? 0.0f : 1.0f); };
    addChildComponent (triggerBox);

    auditionButton.setClickingTogglesState (true);
    auditionButton.onClick = [this] { processor->audition = auditionButton.getToggleState(); };
    addChildComponent (auditionButton);

    stereoButton.setClickingTogglesState (true);
    stereoButton.setColour (juce::TextButton::buttonOnColourId, juce::Colours::darkblue);
    drawSquare (stereoButton);
    stereoButton.getProperties().set ("alwaysOn", true);
    stereoButton.onClick = [this]
    {
        // Switching the stereo mode also swaps the widgets beneath this button, the link knob for
        // the routing grid or back, hence the full `updateView`.
        processor->useMidSideMode = stereoButton.getToggleState();
        updateView();
    };
    addChildComponent (stereoButton);

    // Row one sets what the mid is compressed by, row two the side; each row names the detector it uses.
    static constexpr const char* routingTips[] { "Use Mid to compress Mid", "Use Side to compress Mid",
                                                 "Use Mid to compress Side", "Use Side to compress Side" };

    for (size_t i = 0; i < routing.size(); ++i)
    {
        auto& button = routing[i];
        button.setClickingTogglesState (true);
        button.setTooltip (routingTips[i]);
        button.setConnectedEdges (i < 2 ? juce::Button::ConnectedOnBottom : juce::Button::ConnectedOnTop);
        button.onClick = [this, i]
        {
            // The column is the source, 0 for mid and 1 for side, and 2 means neither. Switching
            // on button 3 (second row, second column) sets `sideCompBy` to 1; switching it off
            // again sets it to 2.
            const int source = routing[i].getToggleState() ? (int) (i % 2) : 2;
            (i < 2 ? processor->midCompBy : processor->sideCompBy) = source;
            // Makes a row behave like a radio group that may also be empty: with S lit, a click on
            // M stores 0, and the refresh then puts S out because it no longer matches.
            updateView();
        };
        addChildComponent (button);
    }
}

//==================================================================================================
void CompressorUI::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // There is no return here: a threshold change goes on to the full `updateView` below.
    if (source == &processor->threshold)
        historyGraph.requestFullRedraw();

    // The strip edits the band that the graph or a loaded state picked, never one picked before.
    if (source == &detectorGraph || source == &processor->detectorEQ)
    {
        // The equaliser's `selectedBand` decides. The graph takes it over first and the strip is
        // refreshed after that, so both show the same band. The rest of the editor doesn't depend
        // on the band, so the general refresh is skipped.
        detectorGraph.selectBand (processor->detectorEQ.selectedBand);
        bandControls.refresh();
        return;
    }

    updateView();
}

void CompressorUI::updateView()
{
    const bool r = responseButton.getToggleState(), in = inputButton.getToggleState();
    const bool midSide = processor->useMidSideMode.load();

    // The Release knob can be moved only while automatic release is off; the output fader below
    // follows automatic makeup in the same way.
    knob (CompressorProcessor::releaseIndex).setEnabled (processor->autoRelease.getPlainValue() < 0.5f);

    // The meter may have no fader, so the pointer is checked first.
    if (auto* fader = outputMeter.getFader())
        fader->setEnabled (processor->autoMakeup.getPlainValue() < 0.5f);

    for (auto& button : modeButtons)
        button.setVisible (r);

    triggerBox.setVisible (in);
    // Set without notification, like the toggles in this method: the box's `onChange` would
    // otherwise write the value just read back to the parameter.
    triggerBox.setSelectedItemIndex (processor->sidechain.getNormalisedValue() > 0.0f ? 1 : 0,
                                     juce::dontSendNotification);
    auditionButton.setToggleState (processor->audition.load(), juce::dontSendNotification);

    // Splits the mode into its two pairs: mode 1 lights Compress and Up, mode 2 Expand and Down.
    // Since two of the buttons are lit by negation, exactly one of each pair is lit whatever
    // number comes back.
    const int mode = processor->getCompressorMode();
    getModeButton (Mode::compress).setToggleState (mode == 0 || mode == 1, juce::dontSendNotification);
    getModeButton (Mode::expand).setToggleState (! (mode == 0 || mode == 1), juce::dontSendNotification);
    getModeButton (Mode::up).setToggleState (mode == 1 || mode == 3, juce::dontSendNotification);
    getModeButton (Mode::down).setToggleState (! (mode == 1 || mode == 3), juce::dontSendNotification);

    stereoButton.setVisible (in);
    stereoButton.setToggleState (midSide, juce::dontSendNotification);
    // The separator is given as UTF-8 bytes and has to be wrapped in CharPointer_UTF8, because
    // juce::String expects plain ASCII from an ordinary char pointer.
    stereoButton.setButtonText (
        midSide ? juce::String ("Mid ") + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa2")) + " Side"
                : juce::String ("Left ") + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa2")) + " Right");

    const int sources[] { processor->midCompBy.load(), processor->sideCompBy.load() };

    for (size_t i = 0; i < routing.size(); ++i)
    {
        routing[i].setVisible (midSide && in);
        // Row `i / 2` picks the target and column `i % 2` the source. With `sideCompBy` at 0,
        // button 2 lights and button 3 doesn't; a stored 2 matches no column and leaves the whole
        // row dark.
        routing[i].setToggleState (sources[i / 2] == (int) (i % 2), juce::dontSendNotification);
    }

    // The link knob and the routing grid take the same place in the input view, so at most one of
    // them may be visible.
    knob (CompressorProcessor::stereoLinkIndex).setVisible (in && ! midSide);

    historyGraph.setVisible (true);

    detectorGraph.setVisible (in);
    bandControls.setVisible (in);

    enableEQButton.setVisible (in);
    curveGraph.setVisible (r);
    knob (CompressorProcessor::lookaheadIndex).setVisible (r);
    knob (CompressorProcessor::kneeIndex).setVisible (r);
    peakButton.setVisible (r);
    rmsButton.setVisible (r);
    auditionButton.setVisible (in);

    const bool peak = processor->usePeak.getNormalisedValue() > 0.0f;
    peakButton.setToggleState (peak, juce::dontSendNotification);
    rmsButton.setToggleState (! peak, juce::dontSendNotification);

    // Called by hand because the size hasn't changed, so JUCE wouldn't do it. It has to follow the
    // visibility set above, as it overrides that of the curve graph and four knobs. The repaint is
    // needed for the titles, which depend on which widgets show.
    resized();
    repaint();
}

//==================================================================================================
void CompressorUI::resized()
{
    const int w = getWidth(), h = getHeight();

    // Too small for anything useful; this also covers an editor that has no size yet.
    if (w < 150 || h < 100)
        return;

    // One short side is enough: 715 x 519 still gets the small layout. The other widgets are
    // neither hidden nor moved here, so the graphs are brought in front of them, the curve last
    // and thus on top.
    if (w < fullWidth || h < fullHeight)
    {
        // Starts 17 pixels left of the editor and is wider by as much, so that strip is cut off
        // and the rest fills the width exactly.
        historyGraph.setBounds (-17, 0, w + 17, h);
        historyGraph.toFront (false);
        // Asked for after the history graph has its new bounds, so that the curve begins at that
        // graph's level 0.
        const int top = (int) historyGraph.levelToY (0.0f);
        curveGraph.setBounds (0, top, w, h - top);
        curveGraph.setVisible (true);
        curveGraph.toFront (false);
        return;
    }

    const bool r = responseButton.getToggleState(), in = inputButton.getToggleState();
    const float c = (float) w / 12.0f;
    // Takes back the forced visibility of the small layout, in which the curve shows whatever the
    // view.
    curveGraph.setVisible (r);
    inputMeter.setBounds ((int) (c / 6.0f), 4, (int) (2.0f * c / 3.0f), h / 2);
    responseButton.setBounds ((int) (c / 3.0f + 10.0f), (h - 40) - 4, (int) (2.0f * c / 3.0f - 15.0f), 20);
    inputButton.setBounds ((int) (c / 3.0f + 10.0f), (h - 20) - 4, (int) (2.0f * c / 3.0f - 15.0f), 20);

    // The input view has no room for these four knobs and doesn't place them, so they are hidden
    // with the automatic release button.
    for (int i : { (int) CompressorProcessor::thresholdIndex, (int) CompressorProcessor::ratioIndex,
                   (int) CompressorProcessor::attackIndex, (int) CompressorProcessor::releaseIndex })
        knob (i).setVisible (! in);

    autoReleaseButton.setVisible (! in);

    // Mirrors the input meter: the same width of two thirds of a column and the same margin of a
    // sixth. At a width of 715, a column is about 59.6 pixels and the meter starts at 665.
    const int xo = (int) ((float) w - 2.0f * c / 3.0f - c / 6.0f);
    outputMeter.setBounds (xo, 4, (int) (2.0f * c / 3.0f), h / 2);
    autoMakeupButton.setBounds (xo, outputMeter.getBottom() + 4, (int) (2.0f * c / 3.0f), 15);
    knob (CompressorProcessor::mixIndex).setBounds (xo, autoMakeupButton.getBottom() + 4, (int) (2.0f * c / 3.0f), 50);

    // The input view is tested first and wins should both buttons ever be lit.
    if (in)
        layOutInputView();
    else if (r)
        layOutResponseView();
    else
        layOutHistoryView();

    // Must follow the layout, because it reads the bounds the Release knob was just given.
    placeAutoRelease();
}

void CompressorUI::placeAutoRelease()
{
    const auto release = knob (CompressorProcessor::releaseIndex).getBounds();
    const int half = release.getWidth() / 2;
    // A quarter of the knob's width in from its left and half as wide, so it sits centred beneath
    // the knob: for a knob 92 wide, 23 in and 46 wide. It overlaps the knob's lower edge by 3
    // pixels.
    autoReleaseButton.setBounds ((int) ((float) release.getX() + (float) half * 0.5f), release.getBottom() - 15 + 12,
                                 half, 15);
}

void CompressorUI::layOutHistoryView()
{
    const int w = getWidth(), h = getHeight();
    const float c = (float) w / 12.0f;
    historyGraph.setBounds ((int) c, 0, (int) ((float) w - 2.0f * c), h);
    // Undoes the `toFront` of the small layout; otherwise the graph would cover the knobs that lie
    // on it here.
    historyGraph.toBack();
    // The knob size grows with the graph. At 715 x 520 the graph is 595 x 520, so `u` is 1115 / 12
    // = 92 and the row starts at y 424. Threshold and Ratio end at the middle, Attack begins
    // there, and Release overlaps it by a fifth of a knob.
    const int u = (historyGraph.getWidth() + historyGraph.getHeight()) / 12, v = w / 2;
    const int y = historyGraph.getBottom() - u - 4;
    knob (CompressorProcessor::thresholdIndex).setBounds (v - 2 * u, y, u, u);
    knob (CompressorProcessor::ratioIndex).setBounds (v - u, y, u, u);
    knob (CompressorProcessor::attackIndex).setBounds (v, y, u, u - 10);
    knob (CompressorProcessor::releaseIndex).setBounds ((int) ((float) v + 0.8f * (float) u), y, u, u - 10);
}

void CompressorUI::layOutInputView()
{
    const int w = getWidth(), h = getHeight();
    const float c = (float) w / 12.0f;
    historyGraph.setBounds ((int) c, 0, (int) ((float) w - 2.0f * c), (2 * h) / 3);
    historyGraph.toBack();

    // The 18 pixels between the history and the widgets below leave room for the 12 pixel titles
    // that `paint` puts above them.
    const int top = (2 * h) / 3 + 18;
    const juce::Rectangle<int> eqArea ((int) (3.0f * c + 4.0f), top, (int) (8.0f * c - 8.0f), h - top - 15);

    detectorGraph.setBounds (eqArea);
    bandControls.setBounds ((int) (3.0f * c + 4.0f), h - 19, (int) (8.0f * c - 4.0f), 15);

    enableEQButton.setBounds (eqArea.getX() + 5, eqArea.getY() + 5, 15, 15);
    // The button lies inside the graph's corner and would be hidden behind it otherwise.
    enableEQButton.toFront (false);

    const int x = (int) (c + 4.0f), columnWidth = (int) (2.0f * c - 8.0f);
    triggerBox.setBounds (x, eqArea.getY(), columnWidth, 15);
    auditionButton.setBounds (x, triggerBox.getBottom(), columnWidth, 15);
    stereoButton.setBounds (x, auditionButton.getBottom() + 23, columnWidth, 15);
    knob (CompressorProcessor::stereoLinkIndex).setBounds (x, stereoButton.getBottom(), columnWidth, 15);

    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column)
            getRoutingButton (row, column)
                .setBounds (x + (column + 1) * columnWidth / 3, stereoButton.getBottom() + 15 * row, columnWidth / 3,
                            15);
}

void CompressorUI::layOutResponseView()
{
    const int w = getWidth(), h = getHeight();
    const float c = (float) w / 12.0f;
    historyGraph.setBounds ((int) c, 0, (int) ((float) w - 2.0f * c), (h - 80) - 4);
    historyGraph.toBack();

    // Read after the history graph has been resized, so that the curve graph spans exactly the
    // levels from 0 down to -60 on the history's scale.
    const int y0 = (int) historyGraph.levelToY (0.0f), y60 = (int) historyGraph.levelToY (-60.0f);
    curveGraph.setBounds (historyGraph.getX() + 20, historyGraph.getY() + y0,
                          (int) ((float) historyGraph.getWidth() * 0.66f), y60 - y0);

    const int u = (historyGraph.getHeight() + historyGraph.getWidth()) / 15;
    const float uf = (float) u;
    const int b = curveGraph.getBottom();
    const int left = (int) (c + 16.0f);
    auto& knee = knob (CompressorProcessor::kneeIndex);
    knob (CompressorProcessor::lookaheadIndex).setBounds (left, b + 16, u, u - 10);
    knee.setBounds ((int) ((float) left + 0.8f * uf), b + 16, u, u - 10);

    // From here on each group starts 8 pixels right of the one before, so widening one knob shifts
    // all those after it. Within a group the second knob starts before the first one ends, by a
    // tenth to a quarter of a knob.
    const int xk = knee.getRight() + 8;
    auto& ratio = knob (CompressorProcessor::ratioIndex);
    knob (CompressorProcessor::thresholdIndex).setBounds (xk, b + 8, u, u);
    ratio.setBounds ((int) ((float) xk + 0.9f * uf), b + 8, u, u);

    const int xr = ratio.getRight() + 8;
    knob (CompressorProcessor::attackIndex).setBounds (xr, b + 16, u, u - 10);
    knob (CompressorProcessor::releaseIndex).setBounds ((int) ((float) xr + 0.75f * uf), b + 16, u, u - 10);

    const int xm = (3 * w) / 4, bw = (int) (c - 4.0f);
    getModeButton (Mode::compress).setBounds (xm, b + 20, bw, 15);
    getModeButton (Mode::expand).setBounds (xm + bw, b + 20, bw, 15);
    // Down stands on the left under Compress and Up on the right, unlike their order in `Mode`, so
    // the buttons are fetched by name and not by position.
    getModeButton (Mode::down).setBounds (xm, b + 35, bw, 15);
    getModeButton (Mode::up).setBounds (xm + bw, b + 35, bw, 15);
    // The gap of 16 pixels holds the "Detector" title.
    peakButton.setBounds (xm, getModeButton (Mode::down).getBottom() + 16, bw, 15);
    rmsButton.setBounds (xm + bw, peakButton.getY(), bw, 15);
}

//==================================================================================================
void CompressorUI::paint (juce::Graphics& g)
{
    // Comes before the size check, so the colours are brought up to date even when nothing is
    // drawn.
    updateShiftedColours();
    const int w = getWidth(), h = getHeight();

    if (w < 300 || h < 300)
        return;

    const float c = (float) w / 12.0f;
    const float buttonsY = (float) responseButton.getY();
    g.setColour (findColour (theme::shade1ColourId));
    // The panel hangs on the view buttons' position. In a height of 520 the upper one is at 476,
    // so the panel runs from 452 to the bottom edge.
    g.fillRoundedRectangle (c / 3.0f, buttonsY - 24.0f, 2.0f * c / 3.0f + 20.0f, 68.0f, 4.0f);
    g.fillRect (c, 0.0f, (float) w - 2.0f * c, (float) h);
    drawTitledPanel (g, *this, "Views", { c / 3.0f, buttonsY - 20.0f, 2.0f * c / 3.0f, 15.0f });

    const bool in = inputButton.getToggleState(), r = responseButton.getToggleState();
    const juce::String viewName = in ? "Input" : (r ? "Response" : "");

    {
        // The quarter turn about a point near the lower left corner makes the view's name read
        // upwards along the edge. The saved state ends with this block, so the titles after it are
        // drawn upright again.
        juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (
            juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, 11.5f, (float) h - 11.5f));
        g.setColour (findColour (theme::textColourId).withAlpha (0.5f));
        g.setFont (juce::FontOptions (15.0f).withStyle ("Italic"));
        g.drawText (viewName, juce::Rectangle<float> (14.0f, (float) h - 19.0f, 68.0f, 15.0f),
                    juce::Justification::centredLeft);
    }

    const auto titleOver = [&] (juce::Component& widget, const juce::String& title, int widthFactor)
    {
        // A hidden widget gets no title. A factor of 2 stretches the title over a pair of equally
        // wide buttons, measured from the left one.
        if (widget.isVisible())
            drawTitledPanel (
                g, *this, title,
                juce::Rectangle<int> (widget.getX(), widget.getY() - 12, widthFactor * widget.getWidth(), 12)
                    .toFloat());
    };

    titleOver (getModeButton (Mode::compress), "Mode", 2);
    titleOver (triggerBox, "Trigger", 1);

    titleOver (detectorGraph, "Input Filter", 1);

    titleOver (stereoButton, "Stereo", 1);
    titleOver (peakButton, "Detector", 2);

    // Each row reads source, arrow, target: row one is the mid detector's, row two the side detector's.
    if (auto& mid = getRoutingButton (0, 0); mid.isVisible())
    {
        g.setColour (findColour (theme::textColourId));
        const auto& side = getRoutingButton (1, 0);
        // Moved left by one button width, the label falls into the third of the column that the
        // input layout leaves free.
        g.drawText ("M <- ", mid.getBounds().translated (-mid.getWidth(), 0), juce::Justification::centred);
        g.drawText ("S  <- ", side.getBounds().translated (-side.getWidth(), 0), juce::Justification::centred);
    }
}

} // namespace tarnwick
