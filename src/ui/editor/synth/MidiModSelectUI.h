#pragma once

#include "core/parameters/MidiParam.h"
#include "ui/style/BM_Slider.h"
#include "ui/style/ColorShiftingComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace tarnwick
{

class InternalPlugin;
class ModSourceList;
class TarnwickSynthAP;

/** The parameters that one per-note source (velocity, aftertouch, MPE X and Y, release) drives, with the
    selected entry's amount and the entry's own value. Edits go through the synth's operations.

    Message thread; every read of the synth's list takes the list's lock for that one access.
*/
class ModTable final : public ColorShiftingComponent,
                       public juce::ListBoxModel,
                       public juce::ChangeBroadcaster,
                       public juce::ChangeListener,
                       public juce::Button::Listener,
                       public juce::Timer
{
public:
    ModTable();
    ~ModTable() override;

    void setProcessor (InternalPlugin* p);
    /** Points at the synth's list for the selected source once the synth has voices. */
    void setSourceList();
    void selectSource (int index);
    int getSelectedSource() const noexcept { return sourceIndex; }
    void setSelectedSourceIndex (int index) noexcept { sourceIndex = index; }

    /** Reads the list afresh, keeps or makes a selection and binds both sliders to it. */
    void rebuild();

    /** Adds the parameter at index to the selected source, as a choice from the add menu does. */
    void addTarget (int parameterIndex);
    /** The add button's menu of the processor's parameters: item 10001 + index for each. */
    juce::PopupMenu createAddMenu();
    /** Takes the add menu's result: a parameter's item adds it; a dismissed menu (0) does nothing. */
    void addFromMenu (int result);

    int getNumRows() override { return rowNames.size(); }
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void deleteKeyPressed (int lastRowSelected) override;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonClicked (juce::Button*) override;
    /** Repaints when the rows or the selection differ from what the table last drew. */
    void timerCallback() override;

    juce::DrawableButton addButton { "add", juce::DrawableButton::ImageFitted };
    MidiParam modAmount { "Mod Amount", { -100.0f, 100.0f } };
    MidiParam value { "Value", { 0.0f, 1.0f } };
    BM_Slider amountSlider { &modAmount };
    BM_Slider valueSlider { &value };
    juce::ListBox list;
    juce::StringArray rowNames;

    int getSelectedRow() const noexcept { return selectedRow; }
    MidiParam* getSelectedEntry() const noexcept { return selectedEntry.get(); }

private:
    void bindToEntry (int row);
    void bindToNothing();

    struct Picture
    {
        juce::StringArray rows;
        int selected = -1, selectedInList = -1;
        bool operator== (const Picture&) const = default;
    };

    Picture pictureNow() const { return { rowNames, selectedRow, list.getSelectedRow() }; }

    Picture painted; // what the last paint drew
    int selectedRow = -1;
    InternalPlugin* processor = nullptr;
    TarnwickSynthAP* synth = nullptr;
    ModSourceList* sourceList = nullptr;
    juce::WeakReference<MidiParam> selectedEntry;
    int sourceIndex = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModTable)
};

/** The "Midi Mods" group: the five source buttons, the MPE switch and the routing table. Message thread. */
class MidiModSelectUI final : public ColorShiftingComponent, public juce::Button::Listener
{
public:
    MidiModSelectUI();
    ~MidiModSelectUI() override;

    void setProcessor (InternalPlugin* p);

    /** Rebuilds the table and shows the selected source and the synth's MPE switch. */
    void refresh();

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    ModTable table;
    juce::DrawableButton mpeSwitch { "enable MPE", juce::DrawableButton::ImageFitted };
    std::array<std::unique_ptr<juce::TextButton>, 5> sourceButtons;
    bool drawsBackdrop = true;

private:
    InternalPlugin* processor = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiModSelectUI)
};

} // namespace tarnwick
