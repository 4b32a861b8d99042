#pragma once

#include "ui/style/BM_ComboBox.h"
#include "ui/style/ColorShiftingComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarnwick
{

class InternalPlugin;
class MySharedData;
class UserInfoBox;

/** Names, tags and saves the current sound of a processor as a preset file, and shares it with the service
    in the same step. Only a logged-in user saves. The panel holds its processor weakly and closes when the
    processor goes. Message thread. */
class PresetSavePanel final : public ColorShiftingComponent,
                              public juce::Button::Listener,
                              public juce::TextEditor::Listener,
                              public juce::DeletedAtShutdown,
                              private juce::Timer
{
public:
    explicit PresetSavePanel (InternalPlugin* plugin);
    ~PresetSavePanel() override;

    /** Saves and queues the upload; false (and the panel stays open) when nothing was saved. */
    bool save();

    void buttonClicked (juce::Button*) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    BM_ComboBox packBox { "pack" };
    juce::TextEditor nameEditor { "name" }, tagsEditor { "tags" }, commentsEditor { "comments" };
    juce::TextButton saveButton;

private:
    void timerCallback() override;

    juce::ValueTree presetInfo;
    juce::WeakReference<InternalPlugin> plugin;
    std::shared_ptr<MySharedData> sharedData;
    std::unique_ptr<UserInfoBox> userBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetSavePanel)
};

} // namespace tarnwick
