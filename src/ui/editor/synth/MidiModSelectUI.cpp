/*
 * Lets the user route a per-note source, such as velocity or release, to parameters of the synth
 * and set how strongly each one responds. A source button stores the source index in the table,
 * which fetches the synth's list for it; rebuild then copies the names into rows and binds the
 * sliders to the selected entry. Edits go back through the synth by source index and row number,
 * so the rows must stay in the order of the synth's list. Setting a processor or a source index
 * shows nothing by itself: a rebuild or refresh has to follow.
 */
#include "MidiModSelectUI.h"

#include "core/parameters/ObjectWithParamArray.h"
#include "core/shared/Theme.h"
#include "synth/TarnwickSynthAP.h"
#include "ui/graphs/GraphPainters.h"
#include "ui/style/IconButtons.h"
#include "ui/style/PanelPainters.h"

namespace tarnwick
{

namespace
{
constexpr int maxNameLength = 10;
constexpr int firstMenuItem = 10001; // the add menu's first id, parameter 0's

struct Source
{
    const char* name;
    const char* tooltip;
};

// The buttons are made from this array by position but addressed through the source constants, so
// its order has to match their values.
const Source sources[] = {
    { "Velocity", "Velocity\nHow hard you strike the key" },
    { "AfterTouch", "Aftertouch\nPressure when the key is down" },
    { "X", "MPE X\nMovement on the keyboard (right/left)" },
    { "Y", "MPE Y\nMovement on the keyboard (up/down)" },
    { "Release", "Release\nHow quickly you release the key" },
};

juce::String shortName (const MidiParam& p)
{
    // Keeps the first ten characters: "Filter Resonance" becomes "Filter Res".
    return p.getName (1024).substring (0, maxNameLength);
}

bool brightBase (const juce::Component& c)
{
    return c.findColour (theme::baseColourId).getBrightness() >= 0.5f;
}
} // namespace

//==================================================================================================
ModTable::ModTable()
{
    modAmount.setUnits ("%");
    modAmount.setCurrentRange (-100.0f, 100.0f);
    // Normalised 0.5 is the middle of -100..100, so the amount starts at 0 %.
    modAmount.setDefaultValue (0.5f, true);
    modAmount.setNormalisedValue (0.5f, false, 0.0);
    amountSlider.setDisplayName ("%");

    value.setUnits ("");
    value.setCurrentRange (0.0f, 1.0f);
    value.setDefaultValue (0.0f, true);
    value.setNormalisedValue (0.0f, false, 0.0);

    addAndMakeVisible (amountSlider);
    addAndMakeVisible (valueSlider);
    // Only the amount needs a listener. The value slider is bound to the entry itself, while the
    // amount has to be carried to the synth by changeListenerCallback.
    modAmount.addChangeListener (this);

    setIconImages (addButton, theme::IconId::plus, theme::IconId::plus);
    addButton.addListener (this);
    for (int id : { (int) juce::TextButton::buttonColourId, (int) juce::TextButton::buttonOnColourId,
                    (int) theme::shade2ColourId })
        addButton.setColour (id, juce::Colours::transparentBlack);
    addButton.setWantsKeyboardFocus (false);
    addButton.setToggleState (true, juce::dontSendNotification);
    addAndMakeVisible (addButton);

    list.setColour (juce::ListBox::outlineColourId, findColour (theme::shade3ColourId));
    list.setModel (this);
    list.setOutlineThickness (0);
    addAndMakeVisible (list);

    startTimer (66);
    rebuild();
}

ModTable::~ModTable()
{
    stopTimer();
    modAmount.removeChangeListener (this);
    // rowNames is declared after list and so is destroyed before it; without a model the list can
    // no longer ask for rows during that time.
    list.setModel (nullptr);
}

void ModTable::setProcessor (InternalPlugin* p)
{
    processor = p;
    // Null when p is another kind of plugin. The add menu still works from processor then, but
    // addTarget and deleteKeyPressed do nothing.
    synth = dynamic_cast<TarnwickSynthAP*> (p);
    setSourceList();
}

void ModTable::setSourceList()
{
    // Until the synth has voices the pointer is left as it is; while it is still null, rebuild
    // finds no rows.
    if (synth != nullptr && synth->getNumVoices() > 0)
        sourceList = synth->getModSourceList (sourceIndex);
}

void ModTable::selectSource (int index)
{
    sourceIndex = index;
    setSourceList();
    // Clears the row number of the former source, so rebuild starts at row 0 instead of carrying,
    // say, row 3 over to an unrelated list.
    list.deselectAllRows();
    rebuild();
}

// The amount slider stays on modAmount; with no row and no entry, changeListenerCallback ignores
// its changes.
void ModTable::bindToNothing()
{
    selectedRow = -1;
    selectedEntry = nullptr;
    valueSlider.setParameter (&value, false);
    valueSlider.setDisplayName ("Value");
}

// Needs a non-null sourceList, which holds because rebuild gets here only after it has read at
// least one name from it.
void ModTable::bindToEntry (int row)
{
    auto* entry = sourceList->get (row);

    // The names and this entry are read under separate locks, so the row can be gone by now.
    if (entry == nullptr)
    {
        bindToNothing();
        return;
    }

    // Maps a depth of -1..1 to the slider's 0..1 by way of percent: 0.25 gives (25 + 100) / 200 =
    // 0.625, which the slider shows as 25 %.
    modAmount.setNormalisedValue ((entry->perNoteDepth.load() * 100.0f + 100.0f) / 200.0f, false, 0.0);
    amountSlider.refreshFromParameter();

    // Only bound: the entry keeps the range that the user or a preset gave it.
    valueSlider.setParameter (entry, false);
    valueSlider.setDisplayName (shortName (*entry));
    selectedEntry = entry;
}

// Takes the selection from the list box, falls back to row 0 when that is out of range, and ends
// with resized because the add button's place depends on whether there are rows.
void ModTable::rebuild()
{
    rowNames.clear();

    if (sourceList != nullptr)
        sourceList->forEach ([this] (MidiParam& p) { rowNames.add (shortName (p)); });

    list.updateContent();
    list.repaint();

    if (rowNames.isEmpty())
    {
        // Nothing to edit: the sliders leave the parameters of the list that was shown before.
        list.deselectAllRows();
        bindToNothing();
        resized();
        return;
    }

    selectedRow = list.getSelectedRow();

    if (! juce::isPositiveAndBelow (selectedRow, rowNames.size()))
    {
        // Set before selectRow, which calls selectedRowsChanged at once: the row then equals
        // selectedRow and does not start another rebuild.
        selectedRow = 0;
        list.selectRow (0, true, true);
    }

    bindToEntry (selectedRow);
    list.updateContent();
    list.repaint();
    resized();
}

void ModTable::addTarget (int parameterIndex)
{
    if (synth == nullptr || processor->getParam (parameterIndex) == nullptr)
        return;

    synth->addModSourceTarget (sourceIndex, parameterIndex);
    // The first rebuild gives the list its new row, which can only then be selected; the last one
    // binds the sliders to the selected row.
    rebuild();
    list.selectRow (rowNames.size() - 1, true, true);
    rebuild();
}

void ModTable::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // The list can ask for rows beyond the last name, and a width under 20 leaves no room between
    // the 10 pixel margins.
    if (width < 20 || height < 5 || row >= rowNames.size())
        return;

    const auto highlight = findColour (theme::highlightColourId);
    auto textColour = findColour (theme::textColourId);

    if (selected)
    {
        g.fillAll (highlight.withBrightness (0.2f));
        textColour = highlight;
    }

    if (brightBase (*this))
        textColour = textColour.withBrightness (0.66f);

    g.setColour (textColour);
    g.drawText (rowNames[row], 10, 0, width - 20, height, juce::Justification::centredLeft, false);
}

void ModTable::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    selectedRow = row;
    repaint();
}

// lastRowSelected is -1 after deselectAllRows, so clearing the selection does not rebuild in the
// middle of another update.
void ModTable::selectedRowsChanged (int lastRowSelected)
{
    if (lastRowSelected >= 0 && lastRowSelected != selectedRow)
        rebuild();
}

void ModTable::deleteKeyPressed (int row)
{
    if (synth == nullptr || selectedEntry == nullptr || ! juce::isPositiveAndBelow (row, rowNames.size()))
        return;

    // The synth's entry goes first and the name at the same index follows, which keeps both in
    // step. With the selection cleared, rebuild then picks row 0, or binds to nothing if this was
    // the last row.
    synth->removeModSourceTarget (sourceIndex, row);
    selectedEntry = nullptr;
    rowNames.remove (row);
    list.deselectAllRows();
    list.updateContent();
    selectedRow = -1;
    rebuild();
}

void ModTable::timerCallback()
{
    // Compared about 15 times a second, so a change to the rows or selection gets drawn even if
    // the code that made it asked for no repaint.
    if (pictureNow() != painted)
        repaint();
}

void ModTable::paint (juce::Graphics&)
{
    painted = pictureNow();
    updateShiftedColours();
    list.setColour (juce::ListBox::outlineColourId, findColour (theme::shade3ColourId));
}

void ModTable::paintOverChildren (juce::Graphics& g)
{
    // Drawn here rather than in paint, because the list is a child and would be drawn over it.
    if (rowNames.isEmpty())
    {
        g.setFont (juce::FontOptions (12.0f, juce::Font::italic));
        g.setColour (brightBase (*this) ? findColour (theme::shade2ColourId)
                                        : findColour (theme::textColourId).withAlpha (0.7f));
        g.drawFittedText ("Add Mods", list.getBounds(), juce::Justification::centred, 2);
    }

    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (list.getBounds());
    paintBackgroundGlow (g, *this);
}

void ModTable::resized()
{
    const int w = getWidth(), h = getHeight();
    // The 58 pixels hold both sliders: 8 + 15 + 16 + 15, and 4 to spare. At width 258 the list
    // gets 200, the amount starts at 208 and the value at 239.
    list.setBounds (0, 0, juce::jmax (0, w - 58), h);

    if (rowNames.isEmpty())
        addButton.setBounds ((int) ((float) list.getWidth() / 2.0f - 7.5f),
                             (int) ((float) list.getHeight() / 2.0f - 22.5f), 15, 15);
    else
        addButton.setBounds (list.getRight() - 19, list.getY() + 4, 15, 15);

    // The constructor adds the list after the button, so the button would otherwise lie beneath
    // it.
    addButton.toFront (false);
    amountSlider.setBounds (list.getRight() + 8, 0, 15, h);
    valueSlider.setBounds (amountSlider.getRight() + 16, 0, 15, h);
}

void ModTable::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &modAmount)
    {
        // The weak reference catches a deleted entry, and the lookup one that the processor no
        // longer holds. The synth takes a factor, so 25 % is sent as 0.25.
        if (selectedRow >= 0 && synth != nullptr && selectedEntry != nullptr
            && processor->getParams().contains (selectedEntry.get()))
            synth->setModSourceAmount (sourceIndex, selectedRow, modAmount.getPlainValue() / 100.0f);

        return;
    }

    rebuild();
}

void ModTable::buttonClicked (juce::Button*)
{
    if (processor == nullptr || processor->getNumParams() == 0)
        setSourceList();

    if (processor == nullptr)
        return;

    // The menu returns at once and answers later, when the table may be gone; the safe pointer is
    // null in that case.
    createAddMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&addButton),
                                   [safe = juce::Component::SafePointer<ModTable> (this)] (int result)
                                   {
                                       if (safe != nullptr)
                                           safe->addFromMenu (result);
                                   });
}

juce::PopupMenu ModTable::createAddMenu()
{
    return createParameterMenu (processor, nullptr, firstMenuItem);
}

void ModTable::addFromMenu (int result)
{
    // Id 10001 gives parameter 0 and 10005 parameter 4.
    if (result >= firstMenuItem)
        addTarget (result - firstMenuItem);
}

//==================================================================================================
MidiModSelectUI::MidiModSelectUI()
{
    addAndMakeVisible (table);
    table.setSelectedSourceIndex (0);
    table.list.deselectAllRows();
    table.rebuild();

    for (size_t i = 0; i < sourceButtons.size(); ++i)
    {
        auto& button = sourceButtons[i];
        button = std::make_unique<juce::TextButton> (sources[i].name);
        // buttonClicked tells the source buttons apart by this name, so a change here has to be
        // made there too.
        button->setName (sources[i].name);
        button->setConnectedEdges (juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);
        button->setTooltip (sources[i].tooltip);
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    setIconImages (mpeSwitch, theme::IconId::powerOff, theme::IconId::powerOn);
    mpeSwitch.setTooltip ("Enable MPE\nUsed only for MPE compatible instruments such as the Seaboard RISE, K-Board "
                          "Pro, or Linnstrument");
    mpeSwitch.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    // The button flips its state before it calls the listener, so buttonClicked already reads the
    // new state.
    mpeSwitch.setClickingTogglesState (true);
    mpeSwitch.setToggleState (false, juce::dontSendNotification);
    mpeSwitch.addListener (this);
    addAndMakeVisible (mpeSwitch);

    refresh();
}

MidiModSelectUI::~MidiModSelectUI() = default;

void MidiModSelectUI::setProcessor (InternalPlugin* p)
{
    if (p == nullptr)
        return;

    processor = p;
    table.setProcessor (p);
}

void MidiModSelectUI::refresh()
{
    // Read before the loop below, which enables X and Y by the switch's state. No notification is
    // sent, since buttonClicked would call refresh again.
    if (auto* synth = dynamic_cast<TarnwickSynthAP*> (processor))
        mpeSwitch.setToggleState (synth->isMPEEnabled(), juce::dontSendNotification);

    table.rebuild();
    copyAllExplicitColoursTo (table);

    const bool mpe = mpeSwitch.getToggleState();

    for (int i = 0; i < (int) sourceButtons.size(); ++i)
    {
        sourceButtons[(size_t) i]->setToggleState (i == table.getSelectedSource(), juce::dontSendNotification);

        if (i == mpeXSource || i == mpeYSource)
            sourceButtons[(size_t) i]->setEnabled (mpe);
    }
}

void MidiModSelectUI::buttonClicked (juce::Button* button)
{
    const auto name = button->getName();

    if (name == "Velocity" || name == "AfterTouch" || name == "Release")
    {
        table.setSelectedSourceIndex (name == "Velocity"     ? velocitySource
                                      : name == "AfterTouch" ? aftertouchSource
                                                             : noteOffSource);
        table.setSourceList();
        table.list.deselectAllRows();
        table.rebuild();
        refresh();
    }
    else if (name == "X" || name == "Y")
    {
        table.selectSource (name == "X" ? mpeXSource : mpeYSource);
        refresh();
    }
    else if (button == &mpeSwitch)
    {
        if (auto* synth = dynamic_cast<TarnwickSynthAP*> (processor))
            synth->setMPEEnabled (mpeSwitch.getToggleState());

        refresh();
    }
}

void MidiModSelectUI::resized()
{
    const int w = getWidth(), h = getHeight();
    table.setBounds (w / 3, 4, 2 * w / 3 - 4, h - 12);
    // Five rows of equal height: three sources, a gap for the "MPE" caption, and the MPE row. A
    // height of 112 gives b = 20, sources at 4, 24 and 44, and the MPE row from 88 to 108.
    const int b = (h - 12) / 5;
    const int bw = w / 3 - 8;
    sourceButtons[velocitySource]->setBounds (4, 4, bw, b);
    sourceButtons[aftertouchSource]->setBounds (4, b + 4, bw, b);
    sourceButtons[noteOffSource]->setBounds (4, 2 * b + 4, bw, b);

    const int y = sourceButtons[noteOffSource]->getBottom() + 4 + b;
    const int e = bw / 3;
    mpeSwitch.setBounds (4, y, e, b);
    sourceButtons[mpeXSource]->setBounds (e + 4, y, e, b);
    sourceButtons[mpeYSource]->setBounds (2 * e + 4, y, e, b);
}

void MidiModSelectUI::paint (juce::Graphics& g)
{
    updateShiftedColours();

    if (drawsBackdrop)
        paintRaisedPanel (g, getLocalBounds().toFloat(), findColour (theme::shade1ColourId));

    g.setColour (findColour (theme::textColourId));
    g.drawText ("MPE", juce::Rectangle<int> (mpeSwitch.getX(), mpeSwitch.getY() - 14, getWidth() / 3 - 8, 14),
                juce::Justification::centred, true);
}

} // namespace tarnwick
