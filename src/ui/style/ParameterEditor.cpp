/*
 * Lets a user narrow a parameter's range and map incoming MIDI messages to it. MidiMonitor copies
 * recent messages out of the shared data, and a click there stores one in selectedMessage; the
 * learn button then turns it into a mapping on the parameter, which MidiMapUI lists and can switch
 * between fine and coarse. The editor reaches the parameter through editedParameter on each
 * action, because the parameter or its value object can go away while the editor is open; a timer
 * then hides it.
 */
#include "ui/style/ParameterEditor.h"

#include "core/parameters/MidiParam.h"
#include "core/shared/MySharedData.h"
#include "core/shared/Theme.h"

#include <optional>

namespace tarnwick
{

namespace
{
// Used both for the monitor's timer and for the editor's check that its parameter is still there,
// so the editor hides within about a tenth of a second.
constexpr int monitorRepaintMs = 100;

/** Controllers and notes are what a mapping can be made of. */
bool isMappable (const juce::MidiMessage& m)
{
    return m.isController() || m.isNoteOnOrOff();
}

/** Both messages address the same controller, or the same note, on the same channel. */
bool addressSameEvent (const juce::MidiMessage& a, const juce::MidiMessage& b)
{
    const bool bothControllers = a.isController() && b.isController();
    const bool bothNotes = a.isNoteOnOrOff() && b.isNoteOnOrOff();
    return (bothControllers || bothNotes) && a.getChannel() == b.getChannel() && a.getRawDataSize() > 1
           && b.getRawDataSize() > 1 && a.getRawData()[1] == b.getRawData()[1];
}

juce::Font italicFont (float height)
{
    return juce::Font (juce::FontOptions (height, juce::Font::italic));
}
} // namespace

//==============================================================================
MidiMonitor::MidiMonitor() : sharedData (getSharedData())
{
    startTimer (monitorRepaintMs);
}

MidiMonitor::~MidiMonitor() = default;

// Copies the ring without stopping its writer, then drops the slots that may have been written
// meanwhile. Without shared data the snapshot stays empty and receivedAny false.
MidiMonitor::Snapshot MidiMonitor::takeSnapshot() const
{
    Snapshot snapshot;

    if (sharedData == nullptr)
        return snapshot;

    constexpr int ringSize = MySharedData::numRecentMidiMessages;
    // The remainder of a negative number is negative in C++, so the ring size is added before a
    // second remainder: with 8 slots, -1 becomes 7.
    const auto wrap = [] (int i) { return ((i % ringSize) + ringSize) % ringSize; };

    const auto held = juce::jlimit (0, ringSize, sharedData->recentMidiReceived.load (std::memory_order_relaxed));
    // The index is read before and after the copy, and this order is what makes the check valid: a
    // slot written in between lies in the span from one reading to the other.
    const auto before = wrap (sharedData->recentMidiIndex.load (std::memory_order_acquire));
    std::array<std::optional<juce::MidiMessage>, ringSize> copies;

    for (size_t i = 0; i < copies.size(); ++i)
        copies[i] = sharedData->getRecentMidi ((int) i);

    const auto after = wrap (sharedData->recentMidiIndex.load (std::memory_order_acquire));

    // The writer fills the slot at the index, then moves on: every slot from `before` to `after` may have
    // changed during the copy.
    const auto touched = [&] (int slot) { return wrap (slot - before) <= wrap (after - before); };

    // Only the slots that received messages: the rest still hold what filled the ring at the start.
    for (int r = 0; r < held; ++r)
    {
        // The index points at the next slot to be written, so the newest message is one behind it
        // and r counts back from there.
        const auto slot = wrap (after - 1 - r);

        if (touched (slot) || ! copies[(size_t) slot].has_value())
            continue;

        snapshot.newestFirst.add (*copies[(size_t) slot]);
    }

    // Taken from the count and not from the list, which can be empty when the only message was
    // dropped. The monitor then stays blank for a moment instead of showing its prompt.
    snapshot.receivedAny = held > 0;
    return snapshot;
}

void MidiMonitor::paint (juce::Graphics& g)
{
    g.fillAll (findColour (theme::graphBackgroundColourId));
    const auto snapshot = takeSnapshot();
    const auto& messages = snapshot.newestFirst;
    const auto text = findColour (theme::textColourId);

    if (! snapshot.receivedAny)
    {
        g.setFont (italicFont (12.0f));
        g.setColour (text.withAlpha (0.5f));
        g.drawFittedText ("last message received", getLocalBounds(), juce::Justification::centred, 1);
    }
    else if (getHeight() < 26)
    {
        g.setColour (text);
        g.setFont (juce::Font (juce::FontOptions (12.0f)));

        if (! messages.isEmpty())
            g.drawFittedText (messages.getFirst().getDescription(), getLocalBounds(), juce::Justification::centred, 1);
    }
    else
    {
        g.setFont (juce::Font (juce::FontOptions (12.0f)));

        for (int r = 0; r < juce::jmin (numRows, messages.size()); ++r)
        {
            const auto& m = messages.getReference (r);
            // Compared by address and not by row, so the highlight follows the picked controller
            // or note as new messages push it down, and can mark several rows at once.
            g.setColour (addressSameEvent (m, selectedMessage) ? findColour (theme::highlightColourId) : text);
            g.drawFittedText (m.getDescription(), juce::Rectangle<int> (4, rowHeight * r, getWidth() - 8, 22),
                              juce::Justification::centredLeft, 1);
        }
    }

    g.setColour (findColour (theme::shade2ColourId));
    g.drawRect (getLocalBounds().toFloat(), 2.0f);
}

void MidiMonitor::mouseDown (const juce::MouseEvent& e)
{
    const auto snapshot = takeSnapshot();

    if (! snapshot.receivedAny)
        return;

    const auto row = e.y / rowHeight;
    // A click below the last row stores a default MidiMessage, which is an empty sysex: it
    // highlights nothing and isMappable turns it down.
    selectedMessage =
        juce::isPositiveAndBelow (row, snapshot.newestFirst.size()) ? snapshot.newestFirst[row] : juce::MidiMessage();
    repaint();
}

//==============================================================================
ParameterEditor::MidiMapUI::MidiMapUI (MidiParam* param) : parameter (param) {}

ParameterEditor::MidiMapUI::~MidiMapUI() = default;

void ParameterEditor::MidiMapUI::paint (juce::Graphics& g)
{
    g.fillAll (findColour (theme::graphBackgroundColourId));
    auto* p = parameter.get();

    // Once the parameter is gone the list is just its background.
    if (p == nullptr)
        return;

    g.setFont (juce::Font (juce::FontOptions (12.0f)));
    const auto mappings = p->getMappings();

    for (int k = 0; k < mappings.size(); ++k)
    {
        const auto& mapping = mappings.getReference (k);
        g.setColour (mapping.fine ? juce::Colours::green : juce::Colours::white);
        g.drawText (mapping.message.getDescription(), juce::Rectangle<int> (4, 2 + lineHeight * k, getWidth() - 8, 20),
                    juce::Justification::centredLeft, true);
    }
}

void ParameterEditor::MidiMapUI::mouseDown (const juce::MouseEvent& e)
{
    auto* p = parameter.get();

    if (p == nullptr)
        return;

    const auto mappings = p->getMappings();
    const auto k = e.y / lineHeight;

    if (juce::isPositiveAndBelow (k, mappings.size()))
    {
        const auto& mapping = mappings.getReference (k);
        // The mapping is named by its message and not by its row, and the click flips its fine
        // flag; paint shows fine ones in green.
        p->setMappingFine (mapping.message, ! mapping.fine);
        repaint();
    }
}

//==============================================================================
ParameterEditor::ParameterEditor (MidiParam* param)
    : parameter (param), valueObject (param != nullptr ? param->getValueObject() : nullptr), mapList (param)
{
    nameLabel.setText (param != nullptr ? param->getName (40) : juce::String(), juce::dontSendNotification);
    nameLabel.setFont (juce::Font (juce::FontOptions (14.0f)));
    nameLabel.setMinimumHorizontalScale (0.7f);
    addAndMakeVisible (nameLabel);

    rangeSlider.setSliderStyle (juce::Slider::TwoValueHorizontal);
    rangeSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 10, 10);

    if (param != nullptr && param->getValueObject() != nullptr)
    {
        const auto& full = param->getRange();
        const auto& current = param->getCurrentRange();

        // An empty or reversed range cannot be given to the slider, which then keeps its default
        // one.
        if (full.end > full.start)
        {
            // The parameter's own skew, so that the thumbs sit where the parameter's proportions are.
            rangeSlider.setNormalisableRange ({ full.start, full.end, 0.0, full.skew });
            rangeSlider.setMinValue (current.start, juce::dontSendNotification);
            rangeSlider.setMaxValue (current.end, juce::sendNotificationSync);
        }
    }

    // Set after the thumbs have been placed, so the synchronous notification above does not reach
    // applyRange.
    rangeSlider.onValueChange = [this] { applyRange(); };

    // A drag of the range is one edit to the host: narrowing may move the value into the new range.
    rangeSlider.onDragStart = [this]
    {
        // The parameter is looked up again at each end of the drag, as it may have gone in
        // between.
        if (auto* p = editedParameter())
            p->beginGesture();
    };
    rangeSlider.onDragEnd = [this]
    {
        if (auto* p = editedParameter())
            p->endGesture();
    };

    learnButton.onClick = [this] { learnFromMonitor(); };

    addAndMakeVisible (rangeSlider);
    addAndMakeVisible (learnButton);
    addAndMakeVisible (monitor);
    addAndMakeVisible (mapList);
    setSize (420, 400);
    startTimer (monitorRepaintMs);
}

ParameterEditor::~ParameterEditor() = default;

// Gives the parameter only while it and the value object from construction both exist and still
// belong together; otherwise null. A parameter without a value object therefore counts as gone as
// well.
MidiParam* ParameterEditor::editedParameter() const
{
    auto* p = parameter.get();
    auto* vo = valueObject.get();
    return p != nullptr && vo != nullptr && p->getValueObject() == vo ? p : nullptr;
}

void ParameterEditor::timerCallback()
{
    if (editedParameter() == nullptr && isVisible())
    {
        // Nothing brings a lost parameter back to this editor, so the check ends with it.
        stopTimer();
        setVisible (false); // its window goes with it
    }
}

void ParameterEditor::resized()
{
    // At the initial width of 420 half is 210: the monitor takes 4 to 206 and the list 210 to 412.
    const auto half = getWidth() / 2;
    rangeSlider.setBounds (10, 10, 100, 20);
    nameLabel.setBounds (rangeSlider.getRight() + 10, 10, getWidth() - rangeSlider.getRight() - 20, 20);
    learnButton.setBounds (10, 100, 60, 20);
    monitor.setBounds (4, 120, half - 8, 200);
    mapList.setBounds (half, 120, half - 8, 200);
}

// Turns the thumbs into a current range and moves the value inside it. The button test limits this
// to changes made with the mouse, so thumbs moved from code do not edit the parameter.
void ParameterEditor::applyRange()
{
    auto* p = editedParameter();
    auto* vo = p != nullptr ? p->getValueObject() : nullptr;

    if (vo == nullptr || ! isMouseButtonDown (true))
        return;

    auto lo = (float) rangeSlider.valueToProportionOfLength (rangeSlider.getMinValue());
    auto hi = (float) rangeSlider.valueToProportionOfLength (rangeSlider.getMaxValue());
    // The limits keep the ends apart at the edges: both thumbs at the bottom give 0 to 0.1, both
    // at the top 0.99 to 1. Both at 0.5 pass the limits and are widened below to 0.5 and 0.51.
    lo = juce::jlimit (0.0f, 0.99f, lo);
    hi = juce::jlimit (0.1f, 1.0f, hi);

    if (lo >= hi)
        hi = lo + 0.01f;

    const auto a = p->convertFrom0to1 (lo);
    const auto b = p->convertFrom0to1 (hi);

    // If the conversion gives equal or reversed values, the range and the value stay as they were.
    if (a < b)
    {
        // Only the current range narrows; the full range, and with it the knob's scale, stays.
        // The base value is kept within the range, not the value a modulator has moved it to this moment.
        const auto base = p->convertFrom0to1 (vo->getHostValue());
        vo->setCurrentRange (a, b);
        const auto kept = p->convertTo0to1 (juce::jlimit (a, b, base));
        p->setNormalisedValue (p->isInverted() ? 1.0f - kept : kept, true, 0.0);
        p->sendChangeMessage();
    }

    repaint();
}

void ParameterEditor::learnFromMonitor()
{
    auto* p = editedParameter();
    const auto picked = monitor.selectedMessage;

    // Without a mappable selection the button does nothing.
    if (p == nullptr || ! isMappable (picked))
        return;

    // A mapping matches note-ons: a picked note-off maps the note-on of its channel and note.
    const auto message =
        picked.isNoteOff() ? juce::MidiMessage::noteOn (picked.getChannel(), picked.getNoteNumber(), (juce::uint8) 127)
                           : picked;
    p->addMapping (MidiMapEntry (message, static_cast<juce::MidiInput*> (nullptr)));
    mapList.repaint();
}

} // namespace tarnwick
