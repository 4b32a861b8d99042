#pragma once

#include "core/hosting/PluginReferencer.h"
#include "ui/style/ColorShiftingComponent.h"
#include "ui/style/ProcessorChangeRelay.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace tarnwick
{

class InternalPlugin;
class MySharedData;

/** Shows the current preset of one plug-in and opens a menu to load another: an internal plug-in's
    presets grouped by pack, or a hosted plug-in's programs.

    Rebuilt on every change message of the plug-in or the slot; those rebuilds only read the preset list,
    so a scan's own change message never starts another scan. Message thread only; processor-change
    notifications from other threads only post a rebuild.
*/
class PresetsComboBox final : public ColorShiftingComponent, public juce::ChangeListener
{
public:
    explicit PresetsComboBox (juce::AudioPluginInstance* plugin);
    explicit PresetsComboBox (PluginReferencer::Ptr slot);
    ~PresetsComboBox() override;

    juce::AudioPluginInstance* getPlugin() const;

    /** Builds the title and the menu again; only the first build asks for a preset scan. */
    void rebuild (bool scanPresets = false);

    const juce::String& getTitle() const noexcept { return title; }
    const juce::PopupMenu& getMenu() const noexcept { return menu; }

    /** Loads what the menu's item r stands for; 0 (dismissed) does nothing, nor does a box without a plug-in. */
    void chooseItem (int result);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    void rebuildForInternalPlugin (InternalPlugin& internal, bool scanPresets);
    void rebuildForHostedPlugin (juce::AudioPluginInstance& hosted);

    juce::PopupMenu menu;
    juce::AudioPluginInstance* plugin = nullptr;
    PluginReferencer::Ptr slotReference;
    juce::String title;
    std::shared_ptr<MySharedData> sharedData;
    juce::WeakReference<InternalPlugin> internalPlugin;  // the first constructor's plug-in, when internal
    std::unique_ptr<ProcessorChangeRelay> pluginChanges; // the first constructor's plug-in: rebuilds on its changes

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetsComboBox)
};

} // namespace tarnwick
