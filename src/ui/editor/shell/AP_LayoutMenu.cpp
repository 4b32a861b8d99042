// The shell's main menu and the panels that the shell opens, each in a window of its own.

#include "core/processor/InternalPlugin.h"
#include "core/shared/MySharedData.h"
#include "ui/editor/shell/AP_Layout.h"
#include "ui/editor/shell/AudioSettingsLayout.h"
#include "ui/editor/shell/ColorShifter.h"
#include "ui/editor/shell/ShellPanels.h"
#include "ui/style/CustomMenuItem.h"
#include "ui/style/StyleSheet.h"
#include "ui/windows/Screen.h"
#include "ui/windows/SettingsWindow.h"

namespace tarnwick
{

namespace
{
constexpr int colourPanelSize = 150;
const juce::Colour switchItemColour { 0xffffa500 };

// An undefined wrapper type counts as stand-alone too: JUCE reports it for a processor that was
// created directly, without a plug-in wrapper around it.
bool isStandalone (const juce::AudioProcessor& processor)
{
    return processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone
           || processor.wrapperType == juce::AudioProcessor::wrapperType_Undefined;
}

// The item itself is named `title`, while the custom component shows `text`; for the account entry
// these are "Account" and "My Account". If no icon is found, the item stays a plain one that shows
// `title`.
void addIconItem (juce::PopupMenu& menu, int id, const juce::String& text, const juce::String& title,
                  theme::IconId icon)
{
    juce::PopupMenu::Item item (title);
    item.itemID = id;

    // The item keeps its custom component in a reference-counted pointer, so nothing here has to
    // delete it.
    if (auto* drawable = findStyleIcon (icon))
        item.customComponent = new CustomMenuItem (*drawable, text, false);

    menu.addItem (std::move (item));
}
} // namespace

juce::PopupMenu AP_Layout::createMainMenu()
{
    juce::PopupMenu menu;
    addIconItem (menu, accountItem, "My Account", "Account", theme::IconId::home);

    // openAudioSettings repeats this test, so a call that doesn't come from the menu is held to
    // the same rule.
    if (isStandalone (*plugin))
        addIconItem (menu, audioSettingsItem, "Audio & Midi", "Audio & Midi", theme::IconId::settings);

    addIconItem (menu, coloursItem, "Change Colors", "Change Colors", theme::IconId::colours);
    addIconItem (menu, modulationItem, "Mix Mods", "Mods", theme::IconId::modMix);
    addIconItem (menu, updatesItem, "Get Updates", "Get Updates", theme::IconId::download);

    if (sharedData->isAdminUser())
    {
        juce::PopupMenu admin;
        auto colour = findColour (StyleSheet::textColourId);
        admin.addColouredItem (showDebugItem, "Show Debug", colour);

        const std::pair<int, const char*> rescans[] { { refreshPresetItem, "Refresh Current Preset" },
                                                      { refreshAllItem, "Refresh All Presets" },
                                                      { downloadPacksItem, "Download All Pack Presets" },
                                                      { exportCurrentItem, "Export Current" },
                                                      { exportPacksItem, "Export All Packs" } };

        for (const auto& [id, text] : rescans)
        {
            // The rotation adds up from pass to pass: the first entry is 0.02 of a full hue turn
            // from the text colour, the fifth 0.10.
            colour = colour.withRotatedHue (0.02f);
            admin.addColouredItem (id, text, colour);
        }

        // The last argument is the tick, read while the menu is being built; a menu that is
        // already open doesn't follow a later change of the flag.
        admin.addColouredItem (noGraphPaintingItem, "No Graph Painting", switchItemColour, true,
                               sharedData->noGraphPainting.load());
        admin.addColouredItem (noAudioProcessingItem, "No Audio Processing", switchItemColour, true,
                               sharedData->noAudioProcessing.load());

        juce::PopupMenu::Item adminItem ("Admin");
        adminItem.subMenu = std::make_unique<juce::PopupMenu> (std::move (admin));

        // The item owns its image, so it gets a copy and the drawable that was looked up stays
        // where it is.
        if (auto* drawable = findStyleIcon (theme::IconId::mixer))
            adminItem.image = drawable->createCopy();

        menu.addItem (std::move (adminItem));
    }

    return menu;
}

void AP_Layout::handleMenuResult (int result, AP_Layout* shell)
{
    if (shell == nullptr)
        return;

    // These references may be formed only after the null test above, since both go through the
    // shell.
    auto& plugin = *shell->plugin;
    auto& shared = *shell->sharedData;

    switch (result)
    {
        case accountItem: showPanelWindow ("My Account", createAccountPanel (plugin), &plugin); break;
        case audioSettingsItem: shell->openAudioSettings(); break;
        case coloursItem: shell->openColourPanel(); break;
        // Index 0 and modulator -1 match what openModulationEditor passes for a null target with
        // no modulator selected.
        case modulationItem: showPanelWindow ("Mods", createModulationLayout (plugin, 0, -1), &plugin); break;
        case updatesItem:
            showPanelWindow ("Download Updates", createUpdatePanel (shared.getUserData()), &plugin);
            break;
        case showDebugItem:
            showPanelWindow ("DEBUG", plugin.createSettingsUI(), &plugin);
            shell->resized();
            break;
        case refreshPresetItem:
        case refreshAllItem:
        case downloadPacksItem:
        case exportCurrentItem:
        // The rescan takes a number from 0 to 4, counted from refreshPresetItem: exportCurrentItem
        // is 10 and refreshPresetItem is 7, which gives 3. These five enumerators must therefore
        // stay adjacent and in this order; an item inserted between them would shift the numbers.
        case exportPacksItem: plugin.startContentRescan (result - refreshPresetItem); break;
        // Both switches live in the shared data, not in the shell, and createMainMenu reads them
        // back for its ticks.
        case noGraphPaintingItem: shared.noGraphPainting = ! shared.noGraphPainting.load(); break;
        case noAudioProcessingItem: shared.noAudioProcessing = ! shared.noAudioProcessing.load(); break;
        default: break;
    }
}

void AP_Layout::openColourPanel()
{
    auto* panel = new ColorShifter (juce::LookAndFeel::getDefaultLookAndFeel().findColour (StyleSheet::baseColourId));
    // The member is a SafePointer: it doesn't own the panel, and becomes null by itself once the
    // panel is deleted.
    colourPanel = panel;
    addAndMakeVisible (panel);
    // Centred along the shell's top edge: in a shell 800 wide, x is 400 - 75 = 325. The position
    // is worked out once, here.
    panel->setBounds (getWidth() / 2 - colourPanelSize / 2, 0, colourPanelSize, colourPanelSize);
    panel->takeKeys();
}

void AP_Layout::openModulationEditor (MidiParam* target, int modulatorIndex)
{
    // A null target selects the first parameter, and so does one that isn't in the plug-in's list,
    // because jmax lifts the negative result of a failed search to 0.
    const int index = target != nullptr ? juce::jmax (0, plugin->getParams().indexOf (target)) : 0;
    showPanelWindow ("Mods", createModulationLayout (*plugin, index, modulatorIndex), plugin);
}

void AP_Layout::openAudioSettings()
{
    if (isStandalone (*plugin))
        showPanelWindow ("Audio & Midi", new AudioSettingsLayout(), plugin);
}

void AP_Layout::openSavePanel()
{
    showPanelWindow ("Save Preset", createPresetSavePanel (*plugin), plugin);
    resized();
}

void AP_Layout::openPresetBrowser()
{
    showPanelWindow (plugin->getName() + " Presets", createPresetBrowser (*plugin), plugin);
}

//==================================================================================================
// What the core calls

Screen* showModulationEditorFor (InternalPlugin& processor, int parameterIndex, int modulatorIndex)
{
    // Unlike openModulationEditor, this takes a parameter index instead of a pointer and passes it
    // on unchanged, so the caller has to supply one that createModulationLayout accepts.
    auto* window =
        showPanelWindow ("Mods", createModulationLayout (processor, parameterIndex, modulatorIndex), &processor);
    // The caller gets the parent of what showPanelWindow returned, and null if nothing was
    // returned, if it has no parent, or if the parent isn't a Screen.
    return window != nullptr ? dynamic_cast<Screen*> (window->getParentComponent()) : nullptr;
}

} // namespace tarnwick
