#pragma once

#include "core/hosting/EffectsHost.h"
#include "ui/style/ColorShiftingComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarnwick
{

class AudioLevelIndicator;
class BM_Button;
class BM_Slider;
class MySharedData;
class PresetsComboBox;

/** The rack's controls: one row per effect slot (EffectRowUI) and a container for the host's own controls
    (ControlsContainer), both DynamicControls: resizable plates that follow one effects host. Message thread
    only; slot changes arrive as change messages. */

/** A resizable plate that follows an effects host (or none); Delete or Backspace on it removes it. */
class DynamicControl : public ColorShiftingComponent,
                       public juce::ChangeBroadcaster,
                       public juce::TooltipClient,
                       public juce::KeyListener
{
public:
    explicit DynamicControl (const juce::String& name);
    DynamicControl (const juce::String& name, EffectsHost* host);
    ~DynamicControl() override;

    /** The effects host that the control refers to, or null. */
    virtual EffectsHost* getControlledObject();

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    juce::String getTooltip() override;

    int expandedWidth = 400, expandedHeight = 100;

protected:
    bool isAnimated() const;

    EffectsReferencer::Ptr referencer;
    juce::ComponentAnimator animator;
    juce::ComponentBoundsConstrainer constrainer;
    juce::ResizableCornerComponent corner { this, &constrainer };
    std::unique_ptr<BM_Button> powerButton;

private:
    void setUpCommon (const juce::String& name);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DynamicControl)
};

/** A DynamicControl for one slot of an effects host; lays itself out again on each change of the slot. */
class PluginRow : public DynamicControl, public juce::ChangeListener
{
public:
    PluginRow (const juce::String& name, PluginReferencer::Ptr slot);
    ~PluginRow() override;

    EffectsHost* getControlledObject() override;
    virtual void refreshRow() {}

    void paint (juce::Graphics& g) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override { refreshRow(); }
    juce::String getTooltip() override { return "Plugin Row"; }

protected:
    juce::String rowName;
    PluginReferencer::Ptr slotReference;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginRow)
};

/** The row of one effect slot: load an effect from a menu, show a built-in effect's editor in the row or a grid
    of knobs for a hosted plug-in's parameters, open its window, save and browse presets of built-in effects,
    and the slot's meter, mix and power switch. */
class EffectRowUI final : public PluginRow, public juce::Button::Listener
{
public:
    explicit EffectRowUI (PluginReferencer* slot);
    ~EffectRowUI() override;

    /** Before a slot unloads or replaces this processor: every row that embeds its editor deletes the editor and
        leaves the list, and makes none until its slot next announces a change. Newest row first. */
    static void closeEditorsFor (juce::AudioProcessor* processor);

    /** Acts on a result of the load menu for that slot: 0 and 204 nothing, 1000 to 1100 the sort order, others
        load the effect chosen. */
    static void handlePluginMenuResult (int result, PluginReferencer::Ptr slot);

    /** The load menu: the known effects in the current sort order, the plug-in list command, and the orders. */
    static juce::PopupMenu createPluginMenu();

    /** The rows that embed an editor now. */
    static const juce::Array<EffectRowUI*>& getRowsWithEditors();

    void refreshRow() override;
    void unloadFromRow();

    juce::Component* getEmbeddedEditor() const noexcept { return embeddedEditor.get(); }
    int getNumHostedSliders() const noexcept { return hostedSliders.size(); }
    BM_Slider* getHostedSlider (int index) const { return hostedSliders[index]; }
    juce::DrawableButton& getLoadButton() noexcept { return loadButton; }
    juce::DrawableButton& getViewButton() noexcept { return viewButton; }

    void resized() override;
    void buttonClicked (juce::Button* button) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    juce::String getTooltip() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    void deleteEmbeddedEditor();
    void layOutBuiltInEditor (int w, int h);
    void layOutHostedSliders (int w, int h);
    void hideHostedSliders (int from = 0);

    std::unique_ptr<juce::Component> embeddedEditor;
    std::unique_ptr<AudioLevelIndicator> meter;
    std::unique_ptr<PresetsComboBox> presets;
    std::unique_ptr<BM_Slider> mixSlider;
    juce::DrawableButton loadButton { "load", juce::DrawableButton::ImageFitted };
    juce::DrawableButton viewButton { "view", juce::DrawableButton::ImageFitted };
    juce::DrawableButton automationButton { "automation", juce::DrawableButton::ImageFitted };
    juce::DrawableButton saveButton { "save", juce::DrawableButton::ImageFitted };
    juce::DrawableButton browseButton { "browse presets", juce::DrawableButton::ImageFitted };
    juce::OwnedArray<BM_Slider> hostedSliders;
    std::shared_ptr<MySharedData> sharedData;
    PluginReferencer* slot;
    bool editorClosedForUnload = false; // no editor until the slot announces its next change

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectRowUI)
};

/** The plate of the host's own controls: a button per control entry, or the control chosen. */
class ControlsContainer final : public DynamicControl, public juce::Button::Listener, public juce::ChangeListener
{
public:
    explicit ControlsContainer (EffectsHost* host);
    ~ControlsContainer() override;

    void showControl (juce::Component* control);
    void clearControl();

    juce::Component* getShownControl() const noexcept { return shownControl.get(); }
    int getNumEntries() const noexcept { return entries.size(); }
    juce::TextButton* getEntry (int index) const { return entries[index]; }

    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override { resized(); }
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    juce::String getTooltip() override;

private:
    juce::OwnedArray<juce::TextButton> entries;
    juce::DrawableButton loadButton { "load", juce::DrawableButton::ImageFitted };
    std::unique_ptr<juce::Component> shownControl;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlsContainer)
};

} // namespace tarnwick
