/*
 * Shows one effect slot as a row and lets the user load, view and unload its plug-in. Control runs
 * in a circle: a button or key changes the slot, its change message reaches
 * changeListenerCallback(), refreshRow() matches the child components to the slot, and resized()
 * lays them out. resized() also builds what it needs on first use: the embedded editor of a
 * built-in effect, or knobs for a hosted plug-in's parameters. Rows with an editor enter a shared
 * list, through which closeEditorsFor() finds the editors of a given processor. The last two
 * functions serve the hosting code.
 */
#include "ui/editor/shell/EffectRowUI.h"

#include "core/processor/InternalPlugin.h"
#include "core/shared/MySharedData.h"
#include "ui/editor/shell/ControlsContainer.h"
#include "ui/editor/shell/ShellPanels.h"
#include "ui/style/AudioLevelIndicator.h"
#include "ui/style/BM_Button.h"
#include "ui/style/BM_Slider.h"
#include "ui/style/EffectsMixUI.h"
#include "ui/style/IconButtons.h"
#include "ui/style/PresetsComboBox.h"
#include "ui/windows/PluginWindow.h"
#include "ui/windows/SettingsWindow.h"

namespace tarnwick
{

namespace
{
constexpr int rowWidthStep = 250;     // what the automation button adds to a row
constexpr int maxEmbeddedWidth = 450; // a row with an embedded editor grows no wider by itself
// A sort order's menu id is 1000 plus its number, so Category is 1002, and
// handlePluginMenuResult() takes the 1000 off again. Ids in this range can't stand for plug-ins.
constexpr int sortItemBase = 1000, lastSortItem = 1100;
const juce::Colour goldenrod { 0xffdaa520 };

// Rows that hold an embedded editor now. The pointers are not owned, so a row has to leave the
// list before it dies; deleteEmbeddedEditor() sees to that.
juce::Array<EffectRowUI*>& rowsWithEditors()
{
    static juce::Array<EffectRowUI*> rows;
    return rows;
}
} // namespace

// The slot must not be null, as its effect is read at once. The base class keeps a counted
// reference to it and listens to its changes.
EffectRowUI::EffectRowUI (PluginReferencer* slotToShow)
    : PluginRow ("Effect", slotToShow), sharedData (getSharedData()), slot (slotToShow)
{
    auto& effect = slot->getEffect();
    meter = std::make_unique<AudioLevelIndicator> (&effect, "name");
    presets = std::make_unique<PresetsComboBox> (PluginReferencer::Ptr (slot));
    mixSlider = std::make_unique<BM_Slider> (&effect.mixParam);

    setInterceptsMouseClicks (true, true);
    setWantsKeyboardFocus (true);
    setOpaque (false);
    setVisible (true);
    removeMouseListener (this);
    addMouseListener (this, true);
    addKeyListener (this);
    setName ("Effect");

    if (effect.getSlotIndex() >= 0)
        setComponentID ("Effect" + juce::String (effect.getSlotIndex()));

    constexpr int allSides = juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight
                             | juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom;
    setIconImages (loadButton, theme::IconId::folder, theme::IconId::close);
    loadButton.setConnectedEdges (allSides);
    loadButton.addListener (this);
    loadButton.setWantsKeyboardFocus (false);
    loadButton.setTooltip ("Load\nLoad a sample, or manage the library");
    addAndMakeVisible (loadButton);

    setIconImages (viewButton, theme::IconId::viewPlugin, theme::IconId::viewPlugin);
    viewButton.setButtonText ("viewUI");
    viewButton.addListener (this);
    viewButton.setConnectedEdges (allSides);
    viewButton.setAlwaysOnTop (true);
    viewButton.setWantsKeyboardFocus (false);
    viewButton.setTooltip ("View Plugin\nView the UI");
    addAndMakeVisible (viewButton);

    setIconImages (automationButton, theme::IconId::lfo, theme::IconId::lfo);
    automationButton.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    automationButton.setClickingTogglesState (true);
    automationButton.addListener (this);
    automationButton.setTooltip ("Automation Control");
    automationButton.setWantsKeyboardFocus (false);
    addAndMakeVisible (automationButton);

    expandedWidth = 250;
    meter->setSliderVisible (false);
    meter->setWantsKeyboardFocus (false);
    addAndMakeVisible (*meter);
    addAndMakeVisible (*presets);

    setIconImages (saveButton, theme::IconId::newFolder, theme::IconId::newFolder);
    saveButton.addListener (this);
    saveButton.setTooltip ("save preset");
    saveButton.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    addAndMakeVisible (saveButton);

    setIconImages (browseButton, theme::IconId::search, theme::IconId::search);
    browseButton.addListener (this);
    browseButton.setTooltip ("browse presets");
    browseButton.setConnectedEdges (juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);
    addAndMakeVisible (browseButton);

    mixSlider->setDisplayName ("%");
    addAndMakeVisible (*mixSlider);

    powerButton = std::make_unique<BM_Button> (&effect.enabledParam);
    powerButton->setName ("enable");
    powerButton->setColour (juce::TextButton::buttonColourId, goldenrod.withAlpha (0.0f));
    powerButton->setColour (juce::TextButton::buttonOnColourId, goldenrod.withAlpha (0.75f));
    powerButton->setAlwaysOnTop (true);
    powerButton->showsOffWhileDisabled = true;
    addAndMakeVisible (*powerButton);
    // The setSize() calls of the base constructors run before this class exists and can't reach
    // its resized(), so the first full layout happens here, once the meter, presets and slider are
    // made.
    resized();

    refreshRow();
}

EffectRowUI::~EffectRowUI()
{
    // deleteEmbeddedEditor() also takes the row off the shared list. powerButton belongs to the
    // base class and would outlive the slot reference that PluginRow's destructor drops, so it is
    // reset here, while the effect it is bound to is still held.
    removeKeyListener (this);
    deleteEmbeddedEditor();
    hostedSliders.clear();
    mixSlider.reset();
    presets.reset();
    meter.reset();
    powerButton.reset();
}

const juce::Array<EffectRowUI*>& EffectRowUI::getRowsWithEditors()
{
    return rowsWithEditors();
}

void EffectRowUI::deleteEmbeddedEditor()
{
    rowsWithEditors().removeFirstMatchingValue (this);

    if (embeddedEditor != nullptr)
    {
        removeChildComponent (embeddedEditor.get());
        embeddedEditor.reset();
    }
}

void EffectRowUI::closeEditorsFor (juce::AudioProcessor* processor)
{
    // Runs backwards because deleteEmbeddedEditor() takes the row out of the list being walked.
    for (int i = rowsWithEditors().size(); --i >= 0;)
    {
        auto* row = rowsWithEditors()[i];

        if (row == nullptr || row->slot->getEffect().getPluginInstance() != processor)
            continue;

        // Only the editor goes: the slot itself is being changed by its owner, which announces the result.
        row->loadButton.setToggleState (false, juce::dontSendNotification);
        row->deleteEmbeddedEditor();
        // Until the slot's change message arrives, a resize could find the old processor still in
        // place and build a new editor for it; this flag stops that.
        row->editorClosedForUnload = true;
    }
}

void EffectRowUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Cleared before the refresh, since the layout it runs may now embed the new effect's editor.
    editorClosedForUnload = false;
    refreshRow();
}

void EffectRowUI::refreshRow()
{
    auto& effect = slot->getEffect();
    meter->setNode (&effect);
    const bool hasProcessor = effect.getPluginInstance() != nullptr;

    // The editor is dropped here for an empty slot alone. When one effect replaces another, the
    // old editor has to be gone already, through closeEditorsFor().
    if (! hasProcessor)
    {
        deleteEmbeddedEditor();
        automationButton.setToggleState (false, juce::dontSendNotification);
        setName ("Effect");
    }

    presets->setVisible (hasProcessor);
    saveButton.setVisible (hasProcessor);
    browseButton.setVisible (hasProcessor);
    loadButton.setToggleState (slot->hasPlugin(), juce::dontSendNotification);
    if (powerButton != nullptr)
        powerButton->setEnabled (slot->hasPlugin()); // an empty slot has nothing to switch
    resized();
}

void EffectRowUI::hideHostedSliders (int from)
{
    for (int i = from; i < hostedSliders.size(); ++i)
        hostedSliders[i]->setVisible (false);
}

// Needs a processor in the slot, which resized() has checked. The first call makes the editor and
// sizes the row to it; later calls fit the editor to the row.
void EffectRowUI::layOutBuiltInEditor (int w, int h)
{
    auto& effect = slot->getEffect();

    if (embeddedEditor == nullptr && ! editorClosedForUnload)
    {
        auto* internal = effect.getInternalPlugin();
        juce::Component* editor = internal != nullptr ? internal->createUI() : nullptr;

        if (editor == nullptr)
        {
            editor = new juce::GenericAudioProcessorEditor (*effect.getPluginInstance());
            editor->setSize (juce::jmax (300, editor->getWidth()), juce::jmax (200, editor->getHeight()));
        }

        embeddedEditor.reset (editor);
        rowsWithEditors().add (this);
        embeddedEditor->setFocusContainerType (juce::Component::FocusContainerType::focusContainer);
        embeddedEditor->setWantsKeyboardFocus (true);
        copyAllExplicitColoursTo (*embeddedEditor);
        addAndMakeVisible (*embeddedEditor);

        const int ew = embeddedEditor->getWidth(), eh = embeddedEditor->getHeight();
        constrainer.setSizeLimits ((int) (0.7 * ew), (int) (0.7 * eh), 2 * ew, 2 * eh);
        // An editor 400 wide gives a row of 420, one of 600 stops at 450. The corner can still
        // drag the row wider, up to twice the editor's width.
        const int width = juce::jmin (ew + 20, maxEmbeddedWidth);
        expandedWidth = width;

        if (getWidth() != width || getHeight() != eh + 20)
        {
            // embeddedEditor is already set, so the nested resized() skips the creation and places
            // the editor. This pass must stop, as its w and h are out of date.
            setSize (width, eh + 20); // lays the row out again
            return;
        }
    }

    if (embeddedEditor != nullptr && w > 20)
        embeddedEditor->setBounds (20, 22, w - 40, h - 30);

    hideHostedSliders();
}

// Lays out two rows of knobs at most. With 10 parameters in a row of 250 by 150, half is 75 and
// cell 50, which gives min (6, 220 / 50) = 4 columns and 8 knobs; at 500 wide all 10 fit in 6
// columns.
void EffectRowUI::layOutHostedSliders (int w, int h)
{
    auto& effect = slot->getEffect();
    auto* processor = effect.getPluginInstance();
    const int half = h / 2;
    const int n = processor != nullptr ? processor->getParameters().size() : 0;
    const int cell = half - 25;

    // Too little height for one knob, or too little width for one column: no grid.
    if (n == 0 || cell < 1)
    {
        hideHostedSliders();
        return;
    }

    const int columns = juce::jmin (n / 2 + 1, (w - 30) / cell);

    if (columns < 1)
    {
        hideHostedSliders();
        return;
    }

    const int shown = juce::jmin (2 * columns, n);

    for (int i = 0; i < shown; ++i)
    {
        // Knob i is bound to the effect's parameter i when it is first needed and then kept, even
        // for another plug-in; its name is read again on each layout.
        while (hostedSliders.size() <= i)
        {
            auto* slider = hostedSliders.add (new BM_Slider (effect.getParam (hostedSliders.size())));
            addAndMakeVisible (slider);
        }

        auto* slider = hostedSliders[i];
        slider->setVisible (true);

        if (auto* param = slider->getParameter())
            slider->setDisplayName (param->getName (10).substring (0, 10));

        const int column = i % columns;
        // A gap of 5 follows each four columns: when cell is 50, column 3 starts at 175 and column
        // 4 at 230 rather than 225.
        slider->setBounds (column / 4 * 5 + cell * column + 25, (i / columns) * (half - 15) + 35,
                           juce::jmax (0, half - 30), juce::jmax (0, half - 40));
    }

    hideHostedSliders (shown);
}

void EffectRowUI::resized()
{
    const int w = getWidth(), h = getHeight();
    auto& effect = slot->getEffect();
    const bool hasProcessor = effect.getPluginInstance() != nullptr;

    if (hasProcessor)
    {
        if (effect.getSlotIndex() >= 0)
            setComponentID ("Effect" + juce::String (effect.getSlotIndex()));

        setName (effect.getName());

        if (w > 50)
        {
            if (w > 140)
            {
                // Centred, unless that would run into the view and load buttons at the right of a narrow row.
                const int presetGroupEnd = w - 32 - 2 - 2 * 17;
                // The box must end by w - 68. At 250 wide it stays centred, 75 to 175; at 200 it
                // moves left to 32, so that it ends at 132; at 150 it stops at 20 and shrinks to
                // 62.
                int boxX = w / 2 - 50, boxWidth = 100;

                if (boxX + boxWidth > presetGroupEnd)
                {
                    boxX = juce::jmax (20, presetGroupEnd - boxWidth);
                    boxWidth = juce::jlimit (0, 100, presetGroupEnd - boxX);
                }

                presets->setBounds (boxX, 3, boxWidth, 17);
                saveButton.setBounds (presets->getRight(), presets->getY(), 17, 17);
                browseButton.setBounds (saveButton.getRight(), presets->getY(), 17, 17);
            }

            automationButton.setVisible (false);
            automationButton.setBounds (viewButton.getX(), viewButton.getBottom(), 15, 15);

            if (effect.isInternal())
            {
                layOutBuiltInEditor (w, h);

                if (getWidth() != w || getHeight() != h)
                    return; // laid out again at the new size
            }
            else
            {
                layOutHostedSliders (w, h);
            }
        }
    }
    else if (w <= 50)
    {
        viewButton.setVisible (false);
        loadButton.setVisible (false);
        loadButton.setBounds (expandedWidth + 4, h / 2 - 10, 20, 20);
        hideHostedSliders();
    }
    else
    {
        loadButton.setVisible (true);
        loadButton.setBounds (w / 2 - 10, h / 2 - 10, 20, 20);
        viewButton.setVisible (false);
        automationButton.setVisible (false);
        hideHostedSliders();
        repaint();
    }

    // This block has the last word on the load and view buttons, whatever the branches above did
    // with them.
    if (w < 51)
    {
        viewButton.setVisible (false);
        loadButton.setVisible (false);
    }
    else if (slot->hasPlugin())
    {
        loadButton.setVisible (true);
        loadButton.setToggleState (true, juce::dontSendNotification);
        loadButton.setBounds (w - 17, 2, 15, 15);
        viewButton.setVisible (true);
        viewButton.setBounds (loadButton.getX() - 15, 2, 15, 15);
    }
    else
    {
        loadButton.setBounds (w / 2 - 15, h / 2 - 17, 30, 30);
        viewButton.setVisible (false);
        automationButton.setVisible (false);
    }

    // A pass cut short above does not get here; the nested one has already recorded the size and
    // placed the corner and the power button.
    DynamicControl::resized();
    meter->setBounds (w - 15, h - 50, 10, 40);
}

juce::PopupMenu EffectRowUI::createPluginMenu()
{
    auto shared = getSharedData();
    const int sortMethod = PluginEffect::getSortMethod();

    // The effects only, in the order that the result is looked up in.
    juce::PopupMenu menu;
    juce::KnownPluginList::addToMenu (menu, shared->getEffectPluginList(),
                                      (juce::KnownPluginList::SortMethod) sortMethod);
    menu.addSeparator();
    menu.addCommandItem (&shared->commandManager, MySharedData::managePluginsCommand);

    juce::PopupMenu sortBy;
    // The numbers are KnownPluginList::SortMethod values, cast back when the menu is built, so
    // they can't be renumbered freely.
    const std::pair<int, const char*> orders[] {
        { 1, "ABC" }, { 2, "Category" }, { 3, "Manufacturer" }, { 5, "Folder" }
    };

    for (const auto& [order, text] : orders)
        sortBy.addItem (sortItemBase + order, text, true, sortMethod == order);

    menu.addSubMenu ("Sort By", sortBy);
    return menu;
}

// Takes the slot by counted pointer, since the row may be deleted while its menu is open. 0 means
// the menu was dismissed, and the manage command is run by the command manager itself. A new sort
// order loads nothing and shows when the menu is next made.
void EffectRowUI::handlePluginMenuResult (int result, PluginReferencer::Ptr slotToLoad)
{
    if (result == 0 || result == MySharedData::managePluginsCommand || slotToLoad == nullptr)
        return;

    if (result >= sortItemBase && result <= lastSortItem)
        PluginEffect::setSortMethod (result - sortItemBase);
    else
        slotToLoad->choosePluginFromMenu (result, true, false);
}

void EffectRowUI::unloadFromRow()
{
    if (slot->getEffect().getPluginInstance() != nullptr)
        slot->removePlugin();

    loadButton.setToggleState (false, juce::dontSendNotification);
    refreshRow();
}

void EffectRowUI::buttonClicked (juce::Button* button)
{
    auto& effect = slot->getEffect();

    if (button == &loadButton)
    {
        if (slot->hasPlugin())
        {
            unloadFromRow();
            return;
        }

        createPluginMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&loadButton),
                                          [slotToLoad = PluginReferencer::Ptr (slot)] (int result)
                                          { handlePluginMenuResult (result, slotToLoad); });
        // Nothing is chosen yet when the menu call returns, so the button follows the slot and not
        // the click.
        loadButton.setToggleState (slot->hasPlugin(), juce::dontSendNotification);
    }
    else if (button == &viewButton)
    {
        const PluginEffect::Ptr keep (&effect);
        PluginWindow::getWindowFor (effect.getPluginInstance(), false);
    }
    else if (button == &automationButton)
    {
        setSize (getWidth() + (automationButton.getToggleState() ? rowWidthStep : -rowWidthStep), getHeight());
        resized();
    }
    else if (button == &saveButton)
    {
        if (effect.isInternal())
            if (auto* internal = effect.getInternalPlugin())
                showPanelWindow ("Save Preset", createPresetSavePanel (*internal), internal);

        resized();
    }
    else if (button == &browseButton)
    {
        if (effect.isInternal())
            if (auto* internal = effect.getInternalPlugin())
                showPanelWindow (internal->getName() + " Presets", createPresetBrowser (*internal), internal);
    }
}

bool EffectRowUI::keyPressed (const juce::KeyPress& key, juce::Component* origin)
{
    // JUCE passes an unused key up through the parents, so a Delete typed into a child can arrive
    // here too. hasKeyboardFocus (false) is true for the row alone, which keeps such a key from
    // unloading the plug-in.
    if (isDeleteKey (key) && origin == this && hasKeyboardFocus (false))
    {
        unloadFromRow();
        return true;
    }

    return false;
}

juce::String EffectRowUI::getTooltip()
{
    if (auto* client = dynamic_cast<juce::TooltipClient*> (embeddedEditor.get()))
        return client->getTooltip();

    return "Effect Control\nAdd an effect here";
}

//==================================================================================================
// What the core calls

std::vector<std::unique_ptr<juce::Component>> EffectsHost::createControls()
{
    // The mix control comes first, the host's controls second, then the rows in slot order. A null
    // slot is skipped, so a row's place in the list need not be its slot number plus 2. The caller
    // owns them all.
    std::vector<std::unique_ptr<juce::Component>> controls;
    controls.push_back (std::make_unique<EffectsHost::EffectsMixUI>());
    controls.push_back (std::make_unique<ControlsContainer> (this));

    for (int i = 0; i < getNumSlots(); ++i)
        if (auto slotToShow = getSlot (i))
            controls.push_back (std::make_unique<EffectRowUI> (slotToShow.get()));

    return controls;
}

// Has to run before the processor is deleted, because a JUCE editor must not outlive its
// processor. It covers both places an editor can be: a window of its own and the row.
void closeEditorsFor (juce::AudioProcessor& plugin)
{
    PluginWindow::closeWindowsFor (&plugin);
    EffectRowUI::closeEditorsFor (&plugin);
}

} // namespace tarnwick
