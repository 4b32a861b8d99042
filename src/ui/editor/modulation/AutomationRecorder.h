#pragma once

#include "ui/style/ColorShiftingComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarnwick
{

class BM_Slider;
class InternalPlugin;
class MySharedData;

/** The recorder at the left of the modulator toolbar: a record toggle that switches the plug-in's automation
    recording and shows the position in the bar as a ring, "X" to delete the step sequencers armed for
    recording, and the recording's "Len" and "sync". Message thread only; the plug-in is held weakly. */
class AutomationRecorder final : public ColorShiftingComponent, public juce::ChangeListener
{
public:
    /** The record toggle. It follows the plug-in's recording flag, whoever set it. */
    class RecButton final : public juce::DrawableButton, private juce::Timer
    {
    public:
        explicit RecButton (InternalPlugin* plugin);
        ~RecButton() override;

        /** The bar ring's sweep: the fraction of a four-beat bar at the first step sequencer's position; -1
            when there is no step sequencer or it has no position. */
        float getBarPhase() const;

        void paintOverChildren (juce::Graphics& g) override;
        void clicked() override;

    private:
        void timerCallback() override;
        void followPlugin();

        juce::WeakReference<InternalPlugin> plugin;
    };

    explicit AutomationRecorder (InternalPlugin* plugin);
    ~AutomationRecorder() override;

    /** Deletes every step sequencer that is enabled for recording, from the last to the first. */
    void clearRecordedModulators();

    RecButton& getRecordButton() noexcept { return recordButton; }
    juce::TextButton& getClearButton() noexcept { return clearButton; }
    BM_Slider& getSyncSlider() const { return *syncSlider; }

    void changeListenerCallback (juce::ChangeBroadcaster*) override {}
    void resized() override;

private:
    std::shared_ptr<MySharedData> sharedData;
    juce::WeakReference<InternalPlugin> plugin;
    juce::TextButton clearButton { "X" };
    std::unique_ptr<BM_Slider> lengthSlider, syncSlider;
    RecButton recordButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutomationRecorder)
};

} // namespace tarnwick
