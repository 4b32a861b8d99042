#pragma once

#include "ui/editor/shell/CPU_Monitor.h"
#include "ui/editor/shell/ColorShifter.h"
#include "ui/editor/shell/MetronomeWidget.h"
#include "ui/editor/shell/NotificationScreen.h"
#include "ui/editor/shell/PresetQuickLaunch.h"
#include "ui/style/ColorShiftingComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace tarnwick
{

class BM_Button;
class InternalPlugin;
class MidiParam;
class MySharedData;
class PresetsComboBox;

/** The shell around every processor's own content: the top bar with the power and "Live" switches, the
    automation and favourites toggles, the preset chooser with previous, next, browse, save and refresh, the
    CPU meter and the main menu; below it the favourites bar or the modulator toolbar; over everything the busy
    overlay. It owns the content, and opens the program's panels in windows of their own, keeping no pointer to
    them.

    Descendants find the shell, and through it the plug-in, with findParentComponentOfClass. Message thread
    only; the timer and the painting read parameter values as plain values.
*/
class AP_Layout final : public ColorShiftingComponent, public juce::Button::Listener, private juce::Timer
{
public:
    /** The main menu's items. */
    enum MenuItem
    {
        accountItem = 1,
        audioSettingsItem,
        coloursItem,
        modulationItem,
        updatesItem,
        showDebugItem,
        refreshPresetItem,
        refreshAllItem,
        downloadPacksItem,
        exportCurrentItem,
        exportPacksItem,
        noGraphPaintingItem,
        noAudioProcessingItem
    };

    /** The display states that the timer follows. */
    enum DisplayState
    {
        normalState = 0,
        disabledState,
        liveState,
        recordingState
    };

    AP_Layout (juce::Component* content, InternalPlugin* plugin);
    ~AP_Layout() override;

    InternalPlugin* getPlugin() const noexcept { return plugin; }
    juce::Component* getContent() const noexcept { return content.get(); }

    void setPresetControlsVisible (bool shouldBeVisible);
    void setMiniView (bool shouldBeMini) noexcept { miniView = shouldBeMini; }
    bool isMiniView() const noexcept { return miniView; }
    int getDisplayState() const noexcept { return displayState; }

    /** The content's size when the shell was made. */
    float getBaseWidth() const noexcept { return baseWidth; }

    //==============================================================================================
    // Panels (AP_LayoutMenu.cpp)

    /** The main menu as it stands now, for this shell's plug-in. */
    juce::PopupMenu createMainMenu();
    /** Acts on a result of the main menu; a dismissed menu (0) and a gone shell do nothing. */
    static void handleMenuResult (int result, AP_Layout* shell);
    /** Opens the modulation editor on the target (may be null) with that modulator selected (-1 for none). */
    void openModulationEditor (MidiParam* target, int modulatorIndex);
    /** Opens "Audio & Midi", which only a stand-alone processor has. */
    void openAudioSettings();
    void openSavePanel();
    void openPresetBrowser();

    //==============================================================================================
    // Children, for the editor frame and tests

    juce::DrawableButton& getAutomationToggle() noexcept { return automationToggle; }
    juce::DrawableButton& getFavouritesToggle() noexcept { return favouritesToggle; }
    juce::DrawableButton& getMenuButton() noexcept { return menuButton; }
    juce::TextButton& getDebugButton() noexcept { return debugButton; }
    BM_Button& getPowerSwitch() noexcept { return *powerSwitch; }
    BM_Button& getLiveSwitch() noexcept { return *liveSwitch; }
    CPU_Monitor& getCpuMeter() noexcept { return *cpuMeter; }
    PresetQuickLaunch& getFavouritesBar() noexcept { return *favourites; }
    juce::Component* getModToolbar() const noexcept { return modToolbar.get(); }
    ColorShifter* getColourPanel() const noexcept { return colourPanel.getComponent(); }

    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void childBoundsChanged (juce::Component* child) override;
    void timerCallback() override;

private:
    void layOutTopBar();
    /** The chooser, its buttons and the favourites toggle, which show and hide together. */
    std::array<juce::Component*, 7> getPresetControls() noexcept;
    void openColourPanel();

    std::shared_ptr<MySharedData> sharedData;
    InternalPlugin* plugin;
    std::unique_ptr<juce::Component> content;
    std::unique_ptr<juce::Component> modToolbar;
    std::unique_ptr<NotificationScreen> busyOverlay;
    MetronomeWidget metronome;
    std::unique_ptr<CPU_Monitor> cpuMeter;
    std::unique_ptr<BM_Button> powerSwitch, liveSwitch;
    juce::DrawableButton automationToggle { "Automation Tools", juce::DrawableButton::ImageFitted };
    std::unique_ptr<PresetQuickLaunch> favourites;
    juce::DrawableButton favouritesToggle { "favorites", juce::DrawableButton::ImageFitted };
    bool presetControlsVisible = true;
    int displayState = normalState;
    std::unique_ptr<PresetsComboBox> presetChooser;
    juce::TextButton nextButton { ">" }, previousButton { "<" };
    juce::DrawableButton menuButton { "menu", juce::DrawableButton::ImageFitted };
    juce::DrawableButton saveButton { "save program", juce::DrawableButton::ImageFitted };
    juce::DrawableButton browseButton { "browse presets", juce::DrawableButton::ImageFitted };
    juce::DrawableButton refreshButton { "Refresh", juce::DrawableButton::ImageFitted };
    juce::TextButton debugButton { "DEBUG" };
    float baseWidth = 0.0f, baseHeight = 0.0f;
    /** One desktop tooltip window for every open editor: one each would show every tooltip once per editor. */
    struct SharedTooltip
    {
        SharedTooltip();
        juce::TooltipWindow window;
    };
    std::unique_ptr<juce::SharedResourcePointer<SharedTooltip>> tooltipWindow;
    bool miniView = false;
    juce::Component::SafePointer<ColorShifter> colourPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AP_Layout)
};

} // namespace tarnwick
