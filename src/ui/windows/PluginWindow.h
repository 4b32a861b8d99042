#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarnwick
{

class MySharedData;

/** A desktop window around the editor of one processor in an effect slot, or around JUCE's generic editor of
    its parameters. A processor has at most one window of each kind; all of them close before it is unloaded,
    so no editor outlives its processor. Message thread only, like the class-wide list of windows.
*/
class PluginWindow final : public juce::DocumentWindow
{
public:
    /** The open window of this processor and kind, brought to the front, or a new one. */
    static PluginWindow* getWindowFor (juce::AudioProcessor* processor, bool genericView);

    /** Deletes every window of the processor, newest first. */
    static void closeWindowsFor (juce::AudioProcessor* processor);

    /** Deletes every window, newest first. */
    static void closeAllWindows();

    static int getNumWindows();

    ~PluginWindow() override;

    juce::AudioProcessor* getProcessor() const noexcept { return processor; }

    void closeButtonPressed() override;

private:
    PluginWindow (juce::AudioProcessorEditor* editor, juce::AudioProcessor* processor, bool genericView);

    juce::AudioProcessor* processor;
    bool genericView;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginWindow)
};

/** The window in which the user scans for plug-ins to host: JUCE's plug-in list over the shared format
    manager and known-plug-in list. It deletes itself when closed, and at shutdown at the latest.
    Message thread only.
*/
class PluginListWindow final : public juce::DocumentWindow, private juce::DeletedAtShutdown
{
public:
    PluginListWindow();
    ~PluginListWindow() override;

    void closeButtonPressed() override;

    /** The file in which the scan notes a plug-in that crashed it, so that the next scan skips it. */
    static juce::File getDeadMansPedalFile();

private:
    std::shared_ptr<MySharedData> sharedData;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginListWindow)
};

} // namespace tarnwick
