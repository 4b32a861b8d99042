/*
 * Edits one selected band of a parametric equaliser through a strip of controls, next to a
 * response graph, a band selector, a mix knob, an output meter and a limiter. The equaliser's
 * selectedBand is the shared state: the strip and the selector read it afresh instead of keeping
 * their own copy. User actions write to the band and ask the equaliser for new designs, ranges or
 * curves. Change messages from the equaliser or the graph lead back to a full refresh, which
 * updates the controls without notifying, so it does not set off their handlers.
 */
#include "ui/effects/OsselEditor.h"

#include "effects/filters/OsselEQAP.h"
#include "ui/style/PanelPainters.h"
#include "ui/style/StyleSheet.h"

namespace tarnwick
{

namespace
{
// The strip's shapes: low-pass to high shelf under their own numbers, and the peak under 8 (the equaliser's
// second peak; the strip lists no type 7).
constexpr int stripTypes[] { 1, 2, 3, 4, 5, 6, 8 };

struct OrderItem
{
    const char* text;
    // This doubles as the combo box's item ID and as the value stored in a band's order. It must
    // not be 0, which a ComboBox uses for no selection. Each stage adds 12 dB per octave, so 4
    // stands for 48.
    int stages;
};

constexpr OrderItem orderItems[] { { "12 dB/Oct", 1 }, { "24 dB/Oct", 2 }, { "48 dB/Oct", 4 }, { "96 dB/Oct", 8 } };

StyleSheet* styleSheet()
{
    // The result is null when the default look and feel is of another class, so callers have to
    // check it.
    return dynamic_cast<StyleSheet*> (&juce::LookAndFeel::getDefaultLookAndFeel());
}

/** The icon of a filter type 1 to 8 (7 and 8 both the peak), or null. */
const juce::DrawablePath* filterIcon (int type)
{
    auto* style = styleSheet();

    if (style == nullptr || type < 1 || type > 8)
        return nullptr;

    // This relies on the seven icon IDs being consecutive from lowPass on, in the order of the
    // types. Type 3 gives lowPass + 2, while 7 and 8 both give lowPass + 6.
    const int number = (int) StyleSheet::IconId::lowPass + juce::jmin (type, 7) - 1;
    return &style->getIcon ((StyleSheet::IconId) number);
}

MidiParam* parameterOf (OsselEQAP* eq, int index)
{
    // An index past the last parameter gives null, but a negative one is not caught.
    return index < eq->getNumParams() ? eq->getParam (index) : nullptr;
}
} // namespace

//==================================================================================================

OsselEditor::FilterBandControls::FilterBandControls (OsselEQAP* equaliser)
    : freqSlider (parameterOf (equaliser, 2)),
      gainSlider (parameterOf (equaliser, 3)),
      qSlider (parameterOf (equaliser, 4)),
      eq (equaliser)
{
    freqSlider.setDisplayName ("Freq");
    gainSlider.setDisplayName ("Gain");
    qSlider.setDisplayName ("Q");

    if (auto* style = styleSheet())
        enableButton.setImages (&style->getIcon (StyleSheet::IconId::powerOff), nullptr, nullptr, nullptr,
                                &style->getIcon (StyleSheet::IconId::powerOn));

    enableButton.setClickingTogglesState (true);

    // The type is stored as the item's ID because positions and types part ways at the end: type 8
    // sits at index 6. Without a StyleSheet there are no icons and nothing is added.
    for (const int type : stripTypes)
        if (const auto* icon = filterIcon (type))
            typeSelector.addItem (*icon, type);

    for (const auto& item : orderItems)
        orderBox.addItem (item.text, item.stages);

    leftButton.setClickingTogglesState (true);
    rightButton.setClickingTogglesState (true);

    setRepaintsOnMouseActivity (true);
    setFocusContainerType (juce::Component::FocusContainerType::focusContainer);
    setWantsKeyboardFocus (true);

    for (juce::Component* c :
         std::initializer_list<juce::Component*> { &freqSlider, &gainSlider, &qSlider, &enableButton, &removeButton,
                                                   &typeSelector, &orderBox, &leftButton, &rightButton })
        addAndMakeVisible (c);

    // The button flips its toggle state before calling onClick, so the handler reads the new
    // state. The same holds for the left and right buttons.
    enableButton.onClick = [this]
    {
        if (const int s = selectedBand(); s >= 0)
        {
            eq->bands[(size_t) s].enabled = enableButton.getToggleState();

            // A type or slope chosen while the band was off takes effect now.
            if (enableButton.getToggleState())
                eq->requestBandDesign (s);

            recomputeCurves();
        }
    };

    removeButton.onClick = [this]
    {
        if (const int s = selectedBand(); s >= 0)
        {
            // Only the set flag is cleared here; the band's type, order and other values stay as
            // they were.
            eq->bands[(size_t) s].set = false;
            recomputeCurves();
        }
    };

    typeSelector.onChange = [this]
    {
        const int s = selectedBand();

        // An index of -1, left by refresh for an unlisted shape, must not reach the array lookup
        // below.
        if (s < 0 || ! juce::isPositiveAndBelow (typeSelector.selectedIndex, typeSelector.itemIds.size()))
            return;

        // A new shape brings its own Q range and Gain switch, and a new design.
        eq->bands[(size_t) s].type = typeSelector.itemIds[typeSelector.selectedIndex];
        eq->updateBandRanges (s);
    };

    orderBox.onChange = [this]
    {
        // An ID of 0 means that nothing is selected and must not be stored as an order.
        if (const int s = selectedBand(); s >= 0 && orderBox.getSelectedId() != 0)
        {
            eq->bands[(size_t) s].order = orderBox.getSelectedId();
            eq->updateBandRanges (s);
        }
    };

    leftButton.onClick = [this]
    {
        if (const int s = selectedBand(); s >= 0)
            eq->bands[(size_t) s].useLeft = leftButton.getToggleState();
    };

    rightButton.onClick = [this]
    {
        if (const int s = selectedBand(); s >= 0)
            eq->bands[(size_t) s].useRight = rightButton.getToggleState();
    };

    // The controls are filled once by hand, since a listener hears only of later changes.
    refresh();
    eq->addChangeListener (this);
}

OsselEditor::FilterBandControls::~FilterBandControls()
{
    // The equaliser keeps a plain pointer to its listeners, so this one must be taken out before
    // it is destroyed.
    eq->removeChangeListener (this);
}

int OsselEditor::FilterBandControls::selectedBand() const
{
    // A missing or out-of-range selection becomes -1, so callers need only test for s >= 0 before
    // indexing the bands.
    return juce::isPositiveAndBelow (eq->selectedBand, OsselEQAP::numBands) ? eq->selectedBand : -1;
}

void OsselEditor::FilterBandControls::recomputeCurves()
{
    // The strip's width is 0 until it is first laid out, hence the minimum of 1.
    eq->computeResponseCurves (juce::jmax (1, getWidth()));
}

// Points the whole strip at the selected band. Without a selection the controls keep their last
// contents, and only layout and painting are renewed.
void OsselEditor::FilterBandControls::refresh()
{
    if (const int s = selectedBand(); s >= 0)
    {
        const auto& band = eq->bands[(size_t) s];
        const auto k = band.colour;

        enableButton.setColour (juce::TextButton::buttonColourId, k.withMultipliedBrightness (0.5f));
        enableButton.setColour (juce::TextButton::buttonOnColourId, k);
        enableButton.setColour (juce::TextButton::textColourOnId, k.withMultipliedBrightness (2.5f));
        enableButton.setColour (juce::TextButton::textColourOffId, k);
        enableButton.setToggleState (band.enabled, juce::dontSendNotification);

        // The three knobs are shared by all bands, so they are bound to the new band's parameters
        // here rather than being created again.
        freqSlider.setParameter (&eq->frequencyParameter (s), true);
        gainSlider.setParameter (&eq->gainParameter (s), true);
        qSlider.setParameter (&eq->qParameter (s), true);

        for (auto* b : { &leftButton, &rightButton })
        {
            b->setColour (juce::TextButton::buttonColourId, k.withMultipliedBrightness (0.5f));
            b->setColour (juce::TextButton::buttonOnColourId, k.withMultipliedBrightness (0.9f));
            b->setColour (juce::TextButton::textColourOnId, k.withMultipliedBrightness (2.5f));
            b->setColour (juce::TextButton::textColourOffId, k);
        }

        leftButton.setToggleState (band.useLeft, juce::dontSendNotification);
        rightButton.setToggleState (band.useRight, juce::dontSendNotification);

        // Shown as they are: a shape or order that the selectors do not list leaves them empty.
        typeSelector.selectedIndex = typeSelector.itemIds.indexOf (band.type);
        // The index was assigned directly, so the selector has to be told to redraw.
        typeSelector.repaint();
        orderBox.setSelectedId (band.order, juce::dontSendNotification);

        setColour (StyleSheet::backgroundColourId, k.withMultipliedBrightness (0.25f));
        setColour (StyleSheet::shade2ColourId, k.withMultipliedBrightness (0.7f));
        setColour (StyleSheet::shade1ColourId, k.withMultipliedBrightness (0.5f));
        // A band whose gain is inactive hides the knob, and resized below reads that visibility to
        // share out the space. The layout must therefore follow this line.
        gainSlider.setVisible (eq->gainParameter (s).isActive());

        // The knobs take over the colours just set on the strip, so this has to come after the
        // setColour calls.
        for (auto* knob : { &freqSlider, &gainSlider, &qSlider })
            copyAllExplicitColoursTo (*knob);
    }

    resized();
    repaint();
}

void OsselEditor::FilterBandControls::paint (juce::Graphics& g)
{
    const int s = selectedBand();
    const auto colour = s >= 0 ? eq->bands[(size_t) s].colour : juce::Colours::darkgrey;
    g.fillAll (colour.withBrightness (0.5f).withAlpha (0.5f));
}

void OsselEditor::FilterBandControls::resized()
{
    const int h = getHeight();
    // The buttons are 8 pixels lower than the strip but never under 17. A strip 20 high gives b 17
    // and m 1.
    const int b = juce::jmax (h - 8, 17);
    const int m = (h - b) / 2;

    enableButton.setBounds (m, m, b, b);
    typeSelector.setBounds (enableButton.getRight(), m, 2 * b, b);
    orderBox.setBounds (typeSelector.getRight(), m, 75, b);

    const int r = getWidth() - orderBox.getRight();
    int x = orderBox.getRight() + m;

    if (gainSlider.isVisible())
    {
        // The remaining width is shared after taking off three buttons and six margins. A strip
        // 748 by 20 has r 621, so f is (621 - 6 - 51) / 3 = 188, and the remove button ends at
        // 747, one margin from the edge.
        const int f = (r - 6 * m - 3 * b) / 3;

        for (auto* knob : { &freqSlider, &gainSlider, &qSlider })
        {
            knob->setBounds (x, m, juce::jmax (0, f), b);
            x += f + m;
        }
    }
    else
    {
        // With the gain hidden there is one margin fewer, and two knobs share the space: the same
        // strip gives each 282.
        const int f = (r - 5 * m - 3 * b) / 2;

        for (auto* knob : { &freqSlider, &qSlider })
        {
            knob->setBounds (x, m, juce::jmax (0, f), b);
            x += f + m;
        }
    }

    // The last buttons hang on the Q knob's edge, which is the last knob in both layouts.
    const int right = qSlider.getRight();
    leftButton.setBounds (right + m, m, b, b);
    rightButton.setBounds (leftButton.getX() + b, m, b, b);
    removeButton.setBounds (right + 2 * b + 2 * m, m, b, b);
}

//==================================================================================================

OsselEditor::FilterSelectorCombo::FilterSelectorCombo (OsselEQAP* equaliser)
    : BM_ComboBox ("Filter Select"), eq (equaliser)
{
    setName ("Filter Select");
    setTextWhenNothingSelected ("filter");
}

void OsselEditor::FilterSelectorCombo::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ComboBox::backgroundColourId));
    const auto area = getLocalBounds().toFloat().reduced (2.0f);

    if (! juce::isPositiveAndBelow (eq->selectedBand, OsselEQAP::numBands))
    {
        // The selector is as narrow as the strip is high, so the word shrinks to fit rather than being cut.
        g.setColour (juce::Colours::grey);
        g.setFont (shrinkFontToFit (g.getCurrentFont(), "filter", (float) getWidth() - 2.0f, 6.0f));
        g.drawText ("filter", getLocalBounds(), juce::Justification::centred, false);
        return;
    }

    const auto colour = eq->bands[(size_t) eq->selectedBand].colour;
    g.setColour (colour.withAlpha (0.3f));
    g.fillEllipse (area);
    g.setColour (colour);
    g.drawEllipse (area, 1.5f);
    g.drawText (juce::String (eq->selectedBand + 1), area, juce::Justification::centred);
}

juce::PopupMenu OsselEditor::FilterSelectorCombo::makeMenu() const
{
    juce::PopupMenu menu;

    for (int j = 0; j < OsselEQAP::numBands; ++j)
    {
        const auto& band = eq->bands[(size_t) j];
        auto colour = band.colour;

        if (! band.enabled)
            colour = colour.withMultipliedSaturation (0.05f);

        juce::PopupMenu::Item item (juce::String (j + 1));
        // IDs start at 1 because a popup menu returns 0 when it is dismissed. Band 0 is therefore
        // item 1, and choose subtracts the 1 again.
        item.itemID = j + 1;
        item.colour = colour;
        item.isTicked = j == eq->selectedBand;

        if (const auto* icon = filterIcon (band.type))
        {
            // Each item gets its own drawable with the shared icon's outline, since the colour
            // differs from band to band and the style sheet's icon must stay as it is.
            auto shape = std::make_unique<juce::DrawablePath>();
            shape->setPath (icon->getPath());
            shape->setFill (colour);
            shape->setStrokeFill (colour.withMultipliedAlpha (0.2f));
            shape->setStrokeType (juce::PathStrokeType (1.5f));
            item.image = std::move (shape);
        }

        menu.addItem (std::move (item));
    }

    return menu;
}

void OsselEditor::FilterSelectorCombo::choose (int result)
{
    if (result != 0)
        eq->selectBand (result - 1);

    // This runs after a dismissal too. A ComboBox regards its menu as open until hidePopup is
    // called and would not open it again.
    hidePopup();
    repaint();
}

void OsselEditor::FilterSelectorCombo::showPopup()
{
    // The menu returns at once and reports later, by which time the editor may be gone. The safe
    // pointer is null in that case and the result is dropped.
    juce::Component::SafePointer<FilterSelectorCombo> self (this);
    makeMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                              [self] (int result)
                              {
                                  if (self != nullptr)
                                      self->choose (result);
                              });
}

//==================================================================================================

OsselEditor::OsselEditor (OsselEQAP* equaliser)
    : eq (equaliser),
      graph (equaliser),
      mixSlider (parameterOf (equaliser, 0)),
      bandSelector (equaliser),
      limiterControl (&equaliser->limiter),
      bandControls (equaliser),
      outputMeter (&equaliser->outputNode, "Gain")
{
    setName ("Para EQ UI");
    getProperties().set ("miniview", true);
    eq->addChangeListener (this);
    outputMeter.setParameter (&eq->postGain, false);

    setRepaintsOnMouseActivity (true);
    setFocusContainerType (juce::Component::FocusContainerType::focusContainer);
    setWantsKeyboardFocus (true);

    addAndMakeVisible (mixSlider);
    addAndMakeVisible (bandControls);
    addAndMakeVisible (graph);
    // The toggle starts off, so the editor opens with the narrow side column.
    panelButton.setClickingTogglesState (true);
    panelButton.onClick = [this]
    {
        // The side column follows the button at once, not at the next change of a band.
        resized();
        repaint();
    };
    addAndMakeVisible (panelButton);
    addAndMakeVisible (bandSelector);
    addAndMakeVisible (outputMeter);
    addAndMakeVisible (limiterControl);
    graph.addChangeListener (this);

    // This size is exactly the smallest that gets the full layout; one pixel less in either
    // direction would show the graph alone.
    setSize (800, 400);
    bandControls.refresh();
    limiterControl.refreshFromLimiter();
    resized();
    repaint();
}

OsselEditor::~OsselEditor()
{
    // Both broadcasters must forget this editor while it is still whole; the graph is a member and
    // is destroyed after this body.
    graph.removeChangeListener (this);
    eq->removeChangeListener (this);
}

// The sender does not matter: a message from either source makes the equaliser's selectedBand the
// selection everywhere. The selection is passed on first, so the refreshes below read the settled
// value.
void OsselEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    const int s = eq->selectedBand;
    graph.selectBand (s);
    eq->selectBand (s);
    bandControls.refresh();
    limiterControl.refreshFromLimiter();
    resized();
    repaint();
}

void OsselEditor::resized()
{
    const int w = getWidth(), h = getHeight();

    if (w < 800 || h < 400)
    {
        graph.setBounds (getLocalBounds());
        // The other children keep their earlier bounds, so the graph is raised to cover them;
        // false leaves the keyboard focus alone. The full layout need not undo this, as the graph
        // then overlaps none of them.
        graph.toFront (false);
        return;
    }

    const bool narrow = ! panelButton.getToggleState();
    panelButton.setButtonText (narrow ? "<<" : ">>");
    const int row = (int) (h * 0.05f);

    bandSelector.setBounds (0, h - row - 4, row, row);
    const int stripX = bandSelector.getRight() + 4;
    // The strip stops 28 pixels short of the right edge whichever width the side column has.
    bandControls.setBounds (stripX, h - row - 4, w - stripX - 28, row);

    const int column = narrow ? 24 : 70;
    graph.setBounds (0, 0, w - column - 4, h - row - 8);
    const int x0 = graph.getRight() + 4;
    const int g = graph.getHeight();

    if (narrow)
    {
        mixSlider.setBounds (x0, graph.getY(), w - x0, g / 5);
        outputMeter.setBounds (x0, mixSlider.getBottom() + 4, w - x0, 2 * g / 5);
        // The 28 pixels leave room for the panel button. At 800 by 400 the graph is 372 high, so
        // the mix knob takes 74, the meter runs from 78 to 226, and the limiter from 230 to 350,
        // with the button starting at 352.
        limiterControl.setBounds (x0, outputMeter.getBottom() + 4, w - x0, 2 * g / 5 - 28);
    }
    else
    {
        // This is the centre of the 70 pixel column, around which the mix knob and the meter are
        // placed.
        const int middle = w - 35;
        mixSlider.setBounds (middle - 25, graph.getY() + 10, 50, 50);
        outputMeter.setBounds (middle - 15, g / 5 + 4, 30, 2 * g / 5);
        limiterControl.setBounds (x0, outputMeter.getBottom() + 4, w - x0 - 4, 2 * g / 5 - 30);
    }

    // The button is placed from the graph's bounds, so it has to come after the graph has been
    // laid out.
    panelButton.setBounds (graph.getRight() + 4, graph.getBottom() - 20, 20, 20);
}

juce::Component* OsselEQAP::createUI()
{
    // The caller takes ownership of the new editor, which must not outlive this equaliser, since
    // its destructor still calls it.
    return new OsselEditor (this);
}

} // namespace tarnwick
