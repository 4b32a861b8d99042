#pragma once

#include "ui/style/ColorShiftingComponent.h"
#include "ui/style/ProcessorChangeRelay.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace tarnwick
{

class InternalPlugin;

/** Ten favourite-preset slots under the top bar. A slot loads its preset, or takes the current one when empty;
    its "x" clears it. Each change is stored with the plug-in at once, and the slots read the stored names
    again whenever the plug-in announces a change (its settings may load after the bar was made). */
class PresetQuickLaunch final : public ColorShiftingComponent, private juce::ChangeListener
{
public:
    static constexpr int numSlots = 10;

    /** One slot. Its repaint on a processor change may be posted from any thread. */
    class PresetButton final : public ColorShiftingComponent
    {
    public:
        PresetButton (InternalPlugin* plugin, int slot);
        ~PresetButton() override;

        const juce::String& getPresetName() const noexcept { return presetName; }
        int getPresetIndex() const noexcept { return presetIndex; }
        void setPresetName (const juce::String& name);

        void mouseDown (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;

    private:
        InternalPlugin* plugin;
        int slot;
        juce::String presetName;
        int presetIndex;

        std::unique_ptr<ProcessorChangeRelay> changes; // repaints when the plug-in loads a preset

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetButton)
    };

    explicit PresetQuickLaunch (InternalPlugin* plugin);
    ~PresetQuickLaunch() override;

    PresetButton& getSlot (int index) { return *slots[(size_t) index]; }
    /** Reads every slot's name from the plug-in again. */
    void readFavourites();

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { readFavourites(); }

    InternalPlugin* plugin;
    std::array<std::unique_ptr<PresetButton>, numSlots> slots;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetQuickLaunch)
};

} // namespace tarnwick
