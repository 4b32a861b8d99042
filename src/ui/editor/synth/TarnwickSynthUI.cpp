/*
 * Builds the synth's editor, lays it out and keeps it in step with the processor. The constructor
 * makes the child components and one slider per parameter, stored in parameter order so that a
 * parameter index finds its slider. News from the processor, the poly and wave buttons, the
 * oscillator buttons and the filter selectors ends in refreshFromProcessor, which sets toggles and
 * enabled states and then calls resized, because the layout reads those states. A repeating timer
 * points the filter graph at the voice on display. paint draws group titles around the children's
 * current bounds, so it depends on the layout having run first.
 */
#include "TarnwickSynthUI.h"

#include "browser/search/SearchLayout.h"
#include "core/shared/MySharedData.h"
#include "core/shared/Theme.h"
#include "synth/AddSynthVoice.h"
#include "synth/TarnwickSynthAP.h"
#include "ui/graphs/ModulationEditorSlot.h"
#include "ui/style/PanelPainters.h"
#include "ui/windows/SettingsWindow.h"

namespace tarnwick
{

using P = TarnwickSynthAP;

juce::Component* TarnwickSynthAP::createUI()
{
    // Nothing here keeps the pointer, so ownership passes to the caller.
    return new TarnwickSynthUI (this);
}

namespace
{
// Picks the filter that the graph draws: the one inside the synth's display voice, or null while
// there is no such voice. The constructor and the timer both use it.
AutoFilterProcessor* displayFilter (TarnwickSynthAP* synth)
{
    if (synth == nullptr)
        return nullptr;

    auto* voice = synth->getDisplayVoice();
    return voice != nullptr ? &voice->filter : nullptr;
}

// Gives null for an index at or past the parameter count, so callers test the result before using
// it.
MidiParam* paramOf (TarnwickSynthAP* synth, int index)
{
    return synth != nullptr && index < synth->getNumParams() ? synth->getParam (index) : nullptr;
}

constexpr int rowHeight = 14;

/** Bounds computed in floating point, each figure truncated as the layout sets it. */
juce::Rectangle<int> truncated (juce::Rectangle<float> r)
{
    // Position and size are cut separately, so a right edge can land a pixel short of the exact
    // one: x 398.5 with width 98.5 ends at 497 in floating point, but becomes 398 plus 98, which
    // is 496.
    return { (int) r.getX(), (int) r.getY(), (int) r.getWidth(), (int) r.getHeight() };
}

// A short caption for one parameter's slider, found by parameter index. Captions repeat ("Freq"
// stands for both the filter and its LFO), so only the index identifies a slider.
struct SliderLabel
{
    int index;
    const char* name;
    const char* tooltip;
};

// Order does not matter here, as setUpSliders looks up each entry by its index. A parameter that
// is missing from the table, such as portamentoParam, keeps the name its slider already has.
const SliderLabel sliderLabels[] = {
    { P::filterFreqParam, "Freq", "" },
    { P::filterResParam, "Res", "" },
    { P::filterGainParam, "Gain", "" },
    { P::filterLfoFreqParam, "Freq", "" },
    { P::filterLfoAmpParam, "%", "" },
    { P::filterLfoWarpParam, "Warp", "" },
    { P::filterLfoPhaseParam, "Phase", "" },
    { P::filterEnvAttackParam, "A", "Filter Attack\nhow quickly the filter sweeps up" },
    { P::filterEnvDecayParam, "D", "Filter Decay\nhow quickly the filter sweeps back" },
    { P::filterEnvSustainParam, "S", "Filter Sustain\nhow high the filter sits when the sound is held" },
    { P::filterEnvReleaseParam, "R", "Filter Release\nhow quickly the filter falls back" },
    { P::filterEnvStrParam, "%", "Filter Mod Strength\nhow far the filter sweeps" },
    { P::attackParam, "A", "Attack Time\nhow quickly the sound builds" },
    { P::decayParam, "D", "Decay Time\nhow quickly the sound falls back" },
    { P::sustainParam, "S", "Sustain Level\nhow loud this is when held" },
    { P::releaseParam, "R", "Release Time\nhow quickly the sound fades away" },
    { P::detuneEnvParam, "Amount", "" },
    { P::detuneDecayParam, "Decay", "" },
    { P::bendAmountParam, "Bend", "" },
};

/** Filter types that have a gain the graph's vertical drag edits. */
bool typeUsesGain (int type)
{
    // The ids are not one run: 7 lies between them and is left out, so a range test would not do.
    return type == 5 || type == 6 || type == 8;
}
} // namespace

// The synth must not be null and must outlive the editor, which keeps the pointer and unregisters
// from it in the destructor. Children are created first and sized last, because the layout uses
// nearly all of them without checking.
TarnwickSynthUI::TarnwickSynthUI (TarnwickSynthAP* synth)
    : processor (synth),
      shared (getSharedData()),
      filterGraph (displayFilter (synth)),
      outputSpectrum (synth != nullptr ? &synth->analyser : nullptr),
      pad (synth->keyboardState)
{
    searchPanel = std::make_unique<SearchLayout> (processor);
    modulationEditor.reset (createModulationEditor (*processor, 0));
    processor->addChangeListener (this);

    browseButton = std::make_unique<juce::TextButton> ("BROWSE");
    playButton = std::make_unique<juce::TextButton> ("PLAY");

    for (auto* b : { browseButton.get(), playButton.get() })
    {
        b->setClickingTogglesState (true);
        b->setConnectedEdges (juce::Button::ConnectedOnBottom);
        addAndMakeVisible (*b);
    }

    browseButton->setToggleState (true, juce::dontSendNotification);
    // BROWSE and PLAY act as a pair of tabs. The clicked button has already flipped itself, so the
    // other is set to the opposite and exactly one stays on. Clicking BROWSE while it is on
    // therefore turns it off and switches to PLAY. The other button is set without notification so
    // that its own handler does not run in turn.
    browseButton->onClick = [this]
    {
        playButton->setToggleState (! browseButton->getToggleState(), juce::dontSendNotification);
        resized();
    };
    playButton->onClick = [this]
    {
        browseButton->setToggleState (! playButton->getToggleState(), juce::dontSendNotification);
        resized();
    };

    setUpFilterGraph();
    addAndMakeVisible (outputSpectrum);
    outputSpectrum.setInterceptsMouseClicks (false, false); // laid over the graph, which takes the mouse
    addAndMakeVisible (*searchPanel);

    // Must come before the first refresh or layout, since both reach the sliders by parameter
    // index.
    setUpSliders();

    addAndMakeVisible (pad);
    pad.pitchBendTarget = paramOf (processor, P::pitchBendParam);
    pad.ySlider.owner = processor;

    if (auto* modWheelParam = paramOf (processor, P::modWheelParam))
        pad.yParam.linkTo (modWheelParam, true);

    // This makes the editor a listener of a second broadcaster besides the processor;
    // changeListenerCallback tells them apart by source, and the destructor has to leave both.
    if (auto* modWheelParam = paramOf (processor, P::modWheelParam))
        modWheelParam->addChangeListener (this);

    scope = std::make_unique<SynthOscScope> (processor);
    addAndMakeVisible (*scope);
    levelMeter = std::make_unique<AudioLevelIndicator> (&processor->outputNode, juce::String());
    addAndMakeVisible (*levelMeter);
    addAndMakeVisible (midiMods);
    midiMods.setProcessor (processor);
    addAndMakeVisible (*modulationEditor);

    keyboard = std::make_unique<BM_MidiKeyboardComponent> (processor->keyboardState,
                                                           BM_MidiKeyboardComponent::horizontalKeyboard);
    addAndMakeVisible (*keyboard);
    // Built from the keyboard component, so the keyboard has to exist by now.
    noteDisplay = std::make_unique<MPE_NoteDisplay> (processor->getInstrument(), *keyboard);
    addAndMakeVisible (*noteDisplay);
    keyboard->setColour (juce::MidiKeyboardComponent::whiteNoteColourId,
                         findColour (theme::textColourId).withMultipliedBrightness (0.7f));

    ampEnvelope = std::make_unique<Add_Synth_ADSR_UI> (processor, Add_Synth_ADSR_UI::amplitudeEnvelope);
    filterEnvelope = std::make_unique<Add_Synth_ADSR_UI> (processor, Add_Synth_ADSR_UI::filterEnvelope);
    addAndMakeVisible (*ampEnvelope);
    addAndMakeVisible (*filterEnvelope);

    polyButton.setClickingTogglesState (true);
    polyButton.setToggleState (processor->isPolyMode(), juce::dontSendNotification);
    polyButton.addListener (this);
    polyButton.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    polyButton.setTooltip ("Mono/Poly\nPoly mode uses multiple voices, mono is just one");
    addAndMakeVisible (polyButton);

    oscillatorPanel = std::make_unique<SynthVoiceEditor> (processor);
    addAndMakeVisible (*oscillatorPanel);

    // The buttons have no radio group. Each click selects its oscillator, and refreshFromProcessor
    // then sets every button's toggle from the panel's selection, which keeps just one lit.
    for (int n = 0; n < (int) oscButtons.size(); ++n)
    {
        auto& button = oscButtons[(size_t) n];
        button.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
        // Both states share one background, so only the text colour shows which oscillator is
        // selected.
        button.setColour (juce::TextButton::buttonColourId, findColour (theme::backgroundColourId));
        button.setColour (juce::TextButton::buttonOnColourId, findColour (theme::backgroundColourId));
        button.setColour (juce::TextButton::textColourOnId, findColour (theme::highlightColourId));
        // n is captured by value, as the loop variable is gone by the time of a click.
        button.onClick = [this, n]
        {
            oscillatorPanel->selectOscillator (n);
            refreshFromProcessor();
        };
        addAndMakeVisible (button);
    }

    modWheel = std::make_unique<ModWheel> ("Mod", paramOf (processor, P::modWheelParam));
    modWheel->setDisplayName ("Mod");
    modWheel->owner = processor;
    modWheel->hideNameLabel();
    addAndMakeVisible (*modWheel);
    pitchWheel =
        std::make_unique<PitchWheel> ("Pitch", paramOf (processor, P::pitchBendParam), &processor->getSynthesiser());
    pitchWheel->setDisplayName ("Pitch");
    pitchWheel->owner = processor;
    pitchWheel->hideNameLabel();
    addAndMakeVisible (*pitchWheel);

    for (auto* b : { &waveButton, &filtersButton })
    {
        b->setTooltip (b->getButtonText());
        b->setColour (theme::shade2ColourId, juce::Colour (0xffffa500));
        b->setToggleState (true, juce::dontSendNotification);
        // Added hidden: resized decides from the shared debug setting whether these two are shown.
        addChildComponent (*b);
    }

    waveButton.addListener (this);
    filtersButton.setClickingTogglesState (true);
    // Handled here and not in buttonClicked: this button has no listener registered, so a click
    // does not cause a refresh.
    filtersButton.onClick = [this]
    {
        for (int v = 0; v < processor->getNumVoices(); ++v)
            processor->getVoice (v)->setAntiAliasing (filtersButton.getToggleState());
    };

    effectsRack = std::make_unique<EffectsRack> (processor->getEffectsHost());
    addAndMakeVisible (*effectsRack);
    setColourShift (-0.03f, 1.1f);

    startTimer (100);
    // Changing the size from zero calls resized at once, which dereferences the scope, meter,
    // panels, wheels, keyboard and effects rack. Any child that the layout uses must be created
    // above this line.
    setSize (defaultWidth, defaultHeight);
    refreshFromProcessor();
}

// Undoes the registrations made in the constructor, so that neither broadcaster is left with a
// pointer to a destroyed editor.
TarnwickSynthUI::~TarnwickSynthUI()
{
    stopTimer();
    if (auto* modWheelParam = paramOf (processor, P::modWheelParam))
        modWheelParam->removeChangeListener (this);
    processor->removeChangeListener (this);
}

void TarnwickSynthUI::setUpFilterGraph()
{
    addAndMakeVisible (filterGraph);
    filterGraph.xParam = paramOf (processor, P::filterFreqParam);
    filterGraph.yParam = paramOf (processor, P::filterResParam);

    // The selectors report only the user's choices; the graph shows the voice's filter otherwise.
    filterGraph.typeSelector.onChange = [this] { chooseFilter(); };
    filterGraph.orderBox.onChange = [this] { chooseFilter(); };
}

// Runs when the user picks a filter type or order. Both values are sent together, so the one that
// was not touched is read back from its selector, or from the filter if that selector is empty.
// The refresh afterwards matters because the new type can change whether the gain slider is shown
// and what the graph's vertical drag edits.
void TarnwickSynthUI::chooseFilter()
{
    auto* filter = filterGraph.getProcessor();
    const auto& types = filterGraph.typeSelector;
    // Zero stands for "nothing chosen" in both values. A selectedIndex of -1 fails the range test
    // and gives 0, so the type falls back to the filter's own, or to 0 without a filter.
    const int shownType =
        juce::isPositiveAndBelow (types.selectedIndex, types.itemIds.size()) ? types.itemIds[types.selectedIndex] : 0;
    const int shownOrder = filterGraph.orderBox.getSelectedId();

    // A selector that shows nothing keeps what the filter has.
    const int type = shownType != 0 ? shownType : (filter != nullptr ? filter->getFilterType() : 0);
    const int order = shownOrder != 0 ? shownOrder : (filter != nullptr ? filter->getOrder() : 1);

    processor->setFilterType (type, order);
    filterGraph.refreshFromProcessor();
    refreshFromProcessor();
}

void TarnwickSynthUI::setUpSliders()
{
    // No owner: a slider with one takes its parameter's full name again at every change, over the short
    // captions below.
    for (int i = 0; i < processor->getNumParams(); ++i)
        addAndMakeVisible (paramSliders.add (new BM_Slider (processor->getParam (i))));

    for (const auto& label : sliderLabels)
        if (auto* slider = sliderFor (label.index))
        {
            slider->setDisplayName (label.name);

            if (*label.tooltip != 0)
                slider->setTooltip (label.tooltip);
        }
}

// Slider positions equal parameter indices because setUpSliders adds one slider per parameter in
// order. Adding or removing a slider elsewhere in the array would shift every lookup after it.
BM_Slider* TarnwickSynthUI::sliderFor (int index) const
{
    return paramSliders[index];
}

bool TarnwickSynthUI::isBrowsing() const
{
    return browseButton->getToggleState();
}

// Pulls the processor's state into the controls, and is safe to repeat since the toggles are set
// without notification. The order counts: the graph is refreshed before its filter type is read,
// and the enabled states are settled before the layout, which uses them.
void TarnwickSynthUI::refreshFromProcessor()
{
    polyButton.setToggleState (processor->isPolyMode(), juce::dontSendNotification);

    for (int n = 0; n < (int) oscButtons.size(); ++n)
        oscButtons[(size_t) n].setToggleState (oscillatorPanel->getSelectedOscillator() == n,
                                               juce::dontSendNotification);

    // A state or preset may have brought another filter type.
    filterGraph.refreshFromProcessor();

    auto* gain = paramOf (processor, P::filterGainParam);
    const bool gainActive = gain != nullptr && gain->isActive();
    auto* filter = filterGraph.getProcessor();
    const int type = filter != nullptr ? filter->getFilterType() : processor->getFilterType();
    // Vertical drags edit gain only if the gain parameter is active and the type has a gain. With
    // an active gain, type 5 gives filterGainParam, while type 7 gives filterResParam.
    filterGraph.yParam =
        paramOf (processor, gainActive && typeUsesGain (type) ? P::filterGainParam : P::filterResParam);

    if (auto* s = sliderFor (P::filterGainParam))
        s->setEnabled (gainActive);

    if (auto* s = sliderFor (P::bendAmountParam))
        s->setEnabled (! processor->isMPEEnabled());

    // Portamento can be edited in mono mode only.
    if (auto* s = sliderFor (P::portamentoParam))
        s->setEnabled (! processor->isPolyMode());

    if (processor->getNumVoices() > 0)
        midiMods.refresh();

    // Needed even though the size is the same: layOutCentre shows the gain slider according to the
    // enabled state set above.
    resized();
}

void TarnwickSynthUI::setSliderBounds (int index, juce::Rectangle<float> bounds)
{
    if (auto* s = sliderFor (index))
        s->setBounds (truncated (bounds));
}

// Places everything as fractions of the current size with fixed pixel margins. It also runs
// without a size change, after a tab switch or a refresh, so it must give the same result when
// repeated.
void TarnwickSynthUI::resized()
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const float left = w * 0.3f;

    scope->setBounds (0, 13, (int) (left - 12.0f), (int) (h * 0.17f));
    // The level meter overlaps the scope's right end, so the scope goes behind it.
    scope->toBack();
    levelMeter->setBounds ((int) (left - 46.0f), scope->getY() + 6, 40, scope->getHeight() - 12);

    const bool debug = shared->showDebugControl;
    waveButton.setBounds (10, 53, 60, 28);
    filtersButton.setBounds (10, waveButton.getBottom(), 60, 28);

    for (auto* b : { &waveButton, &filtersButton })
    {
        b->toFront (false);
        b->setVisible (debug);
    }

    const int oscY = scope->getBottom() + 16;
    // Leaves 16 pixels above the envelopes, whose title takes 10 of them. At height 610 the scope
    // is 103 high and ends at 116, oscY is 132, and the panel gets 256.2 - 132 - 16, cut to 108,
    // so it ends at 240 while the envelopes start at 256.
    oscillatorPanel->setBounds (0, oscY, (int) (left - 12.0f), (int) (h * 0.42f - (float) oscY - 16.0f));

    for (int n = 0; n < (int) oscButtons.size(); ++n)
    {
        // Buttons are 30 wide at a step of 31, so they start at 6, 37, 68 and so on with a pixel
        // between them. They straddle the panel's top edge and must be brought in front of it.
        oscButtons[(size_t) n].setBounds (6 + 31 * n, oscY - 8, 30, 16);
        oscButtons[(size_t) n].toFront (false);
    }

    layOutEnvelopes (w, h);
    midiMods.setBounds (0, (int) (h * 0.56f + 10.0f), (int) (left - 6.0f), (int) (h * 0.8f - (h * 0.56f + 10.0f)));

    browseButton->setBounds ((int) (w * 0.5f - 70.0f), 3, 70, 20);
    playButton->setBounds ((int) (w * 0.5f), 3, 70, 20);
    layOutCentre (w, h);

    effectsRack->setBounds ((int) (w * 0.7f + 6.0f), 13, (int) (left - 6.0f), (int) (h * 0.56f - 19.0f));
    // The 10 pixels between rack and pad are the strip in which paint draws the pad's title.
    const int padY = effectsRack->getBottom() + 10;
    pad.setBounds (effectsRack->getX(), padY, effectsRack->getWidth(), (int) (h * 0.8f) - padY);

    layOutBottom (w, h);
    // The titles are painted by this component around its children, so moving the children alone
    // would leave old titles behind.
    repaint();
}

// Fills the band from 0.42 to 0.56 of the height with two envelope graphs side by side, each above
// two rows of sliders.
void TarnwickSynthUI::layOutEnvelopes (float w, float h)
{
    const float half = (w * 0.3f - 12.0f) / 2.0f;
    const float top = h * 0.42f;
    // The 34 pixels kept free hold two 14 pixel rows and a gap of 6. At height 610 the graph is 51
    // high and ends at 307, the rows start at 307 and 321, and they end at 335, ahead of the
    // band's end at 341.6.
    const float height = h * 0.56f - h * 0.42f - 34.0f;

    ampEnvelope->setBounds (truncated (juce::Rectangle<float> (0.0f, top, half, height)));
    // Both graphs get the same top and height, so this bottom edge serves the filter's sliders as
    // well.
    const auto rows = (float) ampEnvelope->getBottom();
    setSliderBounds (P::attackParam, { 0.0f, rows, half / 2.0f, rowHeight });
    setSliderBounds (P::decayParam, { 0.0f, rows + rowHeight, half / 2.0f, rowHeight });
    setSliderBounds (P::sustainParam, { half / 2.0f, rows, half / 2.0f, rowHeight });
    setSliderBounds (P::releaseParam, { half / 2.0f, rows + rowHeight, half / 2.0f, rowHeight });

    // The graph is 14 narrower than its half to make room for the upright strength slider on its
    // right. At width 1000, half is 144, the graph spans 150 to 280 and the slider 280 to 294,
    // level with the right edge of the slider rows.
    filterEnvelope->setBounds (truncated (juce::Rectangle<float> (half + 6.0f, top, half - 14.0f, height)));
    setSliderBounds (P::filterEnvAttackParam, { half + 6.0f, rows, half / 2.0f, rowHeight });
    setSliderBounds (P::filterEnvDecayParam, { half + 6.0f, rows + rowHeight, half / 2.0f, rowHeight });
    setSliderBounds (P::filterEnvSustainParam, { half / 2.0f + half + 6.0f, rows, half / 2.0f, rowHeight });
    setSliderBounds (P::filterEnvReleaseParam, { half / 2.0f + half + 6.0f, rows + rowHeight, half / 2.0f, rowHeight });
    setSliderBounds (P::filterEnvStrParam, { (float) filterEnvelope->getRight(), (float) filterEnvelope->getY(),
                                             rowHeight, (float) filterEnvelope->getHeight() });
}

// Shows either the search panel or the filter graph with its modulation editor in the middle
// column. Hidden components keep their old bounds; they are placed again when their tab returns,
// since a tab switch runs the whole layout. The bottom slider row is placed in both cases.
void TarnwickSynthUI::layOutCentre (float w, float h)
{
    const float left = w * 0.3f;
    const float top = 29.0f;
    const bool browsing = isBrowsing();
    auto* gainSlider = sliderFor (P::filterGainParam);
    // Uses the enabled state that refreshFromProcessor sets, so a change of filter type reaches
    // the layout only through that method.
    const bool gainShown = ! browsing && gainSlider != nullptr && gainSlider->isEnabled();

    for (juce::Component* c : { (juce::Component*) modulationEditor.get(), (juce::Component*) &filterGraph,
                                (juce::Component*) &outputSpectrum })
        c->setVisible (! browsing);

    for (int index : { (int) P::filterFreqParam, (int) P::filterResParam })
        if (auto* s = sliderFor (index))
            s->setVisible (! browsing);

    if (gainSlider != nullptr)
        gainSlider->setVisible (gainShown);

    // Hides each slider whose index lies in this range, on both tabs. A parameter inserted between
    // the two ends would lose its slider too.
    for (int index = P::filterLfoFreqParam; index <= P::filterLfoPhaseParam; ++index)
        if (auto* s = sliderFor (index))
            s->setVisible (false);

    searchPanel->setVisible (browsing);

    if (browsing)
    {
        searchPanel->setBounds (truncated (juce::Rectangle<float> (left, top, w * 0.4f, h * 0.8f - 42.0f - top)));
        searchPanel->toFront (false);
    }
    else
    {
        filterGraph.setBounds (
            truncated (juce::Rectangle<float> (left + 14.0f, top, w * 0.4f - 14.0f, h * 0.42f - 20.0f - top)));
        outputSpectrum.setBounds (filterGraph.getBounds());
        // An upright strip, 14 wide, in the margin left of the graph. Resonance fills it alone or
        // shares it with gain: a height of 207 splits at 103.5, so resonance starts at 29 and gain
        // at 132, each 103 high.
        const auto strip = juce::Rectangle<float> (left, top, rowHeight, (float) filterGraph.getHeight());

        if (gainShown)
        {
            setSliderBounds (P::filterResParam, strip.withHeight (strip.getHeight() / 2.0f));
            setSliderBounds (P::filterGainParam, strip.withTrimmedTop (strip.getHeight() / 2.0f));
        }
        else
        {
            setSliderBounds (P::filterResParam, strip);
        }

        setSliderBounds (P::filterFreqParam,
                         { left + 14.0f, (float) filterGraph.getBottom(), (float) filterGraph.getWidth(), rowHeight });
        modulationEditor->setBounds (truncated (
            juce::Rectangle<float> (left + 14.0f, h * 0.42f, w * 0.4f - 14.0f, h * 0.8f - h * 0.42f - 30.0f)));
    }

    // Four equal sliders with a gap of 6 between the bend pair and the detune pair, which have
    // separate titles. At width 1000, q is 98.5 and they start at 300, 398.5, 503 and 601.5,
    // ending at 700.
    const float q = (w * 0.4f - 6.0f) / 4.0f;
    const float y = h * 0.8f - 18.0f;
    setSliderBounds (P::bendAmountParam, { left, y, q, rowHeight });
    setSliderBounds (P::portamentoParam, { left + q, y, q, rowHeight });
    setSliderBounds (P::detuneEnvParam, { left + 2.0f * q + 6.0f, y, q, rowHeight });
    setSliderBounds (P::detuneDecayParam, { left + 3.0f * q + 6.0f, y, q, rowHeight });
}

void TarnwickSynthUI::layOutBottom (float w, float h)
{
    const int stripTop = (int) (h * 0.8f + 6.0f);
    polyButton.setBounds (0, stripTop, 60, 20);
    const int wheelTop = polyButton.getBottom();
    pitchWheel->setBounds (0, wheelTop, 30, (int) h - wheelTop);
    modWheel->setBounds (30, wheelTop, 30, (int) h - wheelTop);
    keyboard->setBounds (66, stripTop, (int) w - 66, (int) (h - h * 0.8f - 6.0f));
    noteDisplay->setBounds (keyboard->getBounds());
    // Covers the same area as the keyboard, so it must be in front to be seen; passing false
    // leaves the keyboard focus where it is.
    noteDisplay->toFront (false);
}

void TarnwickSynthUI::paintGroup (juce::Graphics& g, const juce::String& title, int left, int right, int top)
{
    // The title strip is the 10 pixels directly above the group, so a layout needs that much room
    // over anything titled here.
    drawGroupPanel (g, *this, title, juce::Rectangle<int>::leftTopRightBottom (left, top - 10, right, top).toFloat());
}

void TarnwickSynthUI::paint (juce::Graphics& g)
{
    updateShiftedColours();
    g.setFont (juce::FontOptions (10.0f, juce::Font::italic));

    auto over = [&] (const juce::String& title, const juce::Component& c)
    { paintGroup (g, title, c.getX(), c.getRight(), c.getY()); };
    // Titles a group that has no component of its own, spanning from the left edge of one slider
    // to the right edge of another. It draws nothing if either slider is absent.
    auto across = [&] (const juce::String& title, int first, int last, int top)
    {
        if (auto* a = sliderFor (first))
            if (auto* b = sliderFor (last))
                paintGroup (g, title, a->getX(), b->getRight(), top);
    };

    over ("Oscillators", *oscillatorPanel);
    over ("Gain ADSR", *ampEnvelope);
    across ("Filter ADSR", P::filterEnvAttackParam, P::filterEnvStrParam, filterEnvelope->getY());

    if (auto* detune = sliderFor (P::detuneEnvParam))
        across ("Detune", P::detuneEnvParam, P::detuneDecayParam, detune->getY());

    if (auto* bend = sliderFor (P::bendAmountParam))
        across ("Bending", P::bendAmountParam, P::portamentoParam, bend->getY());

    over ("Effects", *effectsRack);
    over ("Output", *scope);
    over ("Midi Mods", midiMods);

    if (pad.isVisible())
        over ("XY Player", pad);

    if (drawsBrowseBackdrop)
    {
        g.setColour (findColour (theme::graphBackgroundColourId).withAlpha (0.66f));
        g.fillRoundedRectangle (searchPanel->getBounds().translated (0, 8).toFloat(), 6.0f);
    }
}

void TarnwickSynthUI::buttonClicked (juce::Button* button)
{
    if (button == &polyButton)
    {
        processor->setPolyMode (polyButton.getToggleState());

        if (auto* s = sliderFor (P::portamentoParam))
            s->setEnabled (! processor->isPolyMode());
    }
    else if (button == &waveButton)
    {
        showPanelWindow ("Wave", new SynthDebugUI (processor), processor);
    }

    refreshFromProcessor();
}

// Hears two broadcasters: the processor, which leads to a full refresh, and the mod wheel
// parameter, which does not.
void TarnwickSynthUI::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (auto* modWheelParam = paramOf (processor, P::modWheelParam); source == modWheelParam)
    {
        // The mod wheel and the pad move "Mod Wheel", which shares its value with "Filter Freq"; while the
        // filter LFO modulates "Filter Freq" it tells nobody of a new value, so the voices are told here.
        if (auto* filterFreq = paramOf (processor, P::filterFreqParam))
            filterFreq->notifyHost();

        // Leaving here spares a refresh and a new layout for every step of a wheel or pad
        // movement.
        return;
    }

    refreshFromProcessor();
}

void TarnwickSynthUI::timerCallback()
{
    // The display voice can change while notes play, so the graph is pointed at the current one on
    // each tick. Without such a voice the graph is left as it is.
    if (auto* filter = displayFilter (processor))
        filterGraph.setProcessor (filter);
}

// Accepts three exact tags, or text that looks like an absolute path or a web address. A plain
// word such as "loop" is refused, and the tags must match in full and in case.
bool TarnwickSynthUI::isInterestedInDragSource (const SourceDetails& details)
{
    const auto text = details.description.toString();
    return text == "File Tree" || text == "sample" || text == "drum" || juce::File::isAbsolutePath (text)
           || juce::URL::isProbablyAWebsiteURL (text);
}

} // namespace tarnwick
