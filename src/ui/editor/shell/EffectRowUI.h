#pragma once

#include "ui/editor/shell/DynamicControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarnwick
{

class AudioLevelIndicator;
class BM_Slider;
class MySharedData;
class PresetsComboBox;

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

} // namespace tarnwick
