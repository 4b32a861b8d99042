#pragma once

#include "ui/style/ColorShiftingComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarnwick
{

class MySharedData;

/** The frame of one panel: a borderless box with a title bar, a close button "X" and a "Desktop" button. It
    shows its panel scaled and, when asked or when the host loses the focus, leaves the screen it was shown on
    for a desktop window of its own.

    A window may name the processor whose panel it shows: that processor deletes it before it dies (see
    deleteWindowsOf). Windows left over at shutdown are deleted then. Message thread only.
*/
class SettingsWindow final : public ColorShiftingComponent,
                             private juce::ComponentListener,
                             private juce::Timer,
                             private juce::FocusChangeListener,
                             private juce::DeletedAtShutdown
{
public:
    /** Takes the content over. `owner` is the processor that the panel works on, if any. */
    SettingsWindow (const juce::String& title, juce::Component* content, float scale,
                    juce::AudioProcessor* owner = nullptr);
    ~SettingsWindow() override;

    /** Takes the window out of its parent onto the desktop, unless it is there already. */
    void moveToDesktop();

    /** Takes every window that was moved to the desktop off it again; the windows stay alive. */
    static void removeAllFromDesktop();

    /** Deletes every window, shown on a screen or on the desktop, whose panel works on this processor. */
    static void deleteWindowsOf (const juce::AudioProcessor& processor);

    /** Every live window, oldest first. */
    static const juce::Array<SettingsWindow*>& getAllWindows();

    juce::Component* getContent() const noexcept { return content.get(); }
    const juce::String& getTitleText() const noexcept { return title; }
    juce::AudioProcessor* getOwner() const noexcept { return owner; }
    bool isMovedToDesktop() const noexcept { return movedToDesktop; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void childBoundsChanged (juce::Component* child) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;

    static constexpr int titleHeight = 24;

private:
    void componentVisibilityChanged (juce::Component& component) override;
    void timerCallback() override;
    void globalFocusChanged (juce::Component*) override {}
    juce::Point<int> getWantedSize() const;
    void deleteSoon();

    std::shared_ptr<MySharedData> sharedData;
    juce::String title;
    std::unique_ptr<juce::Component> content;
    juce::TextButton closeButton { "X" };
    juce::DrawableButton desktopButton { "Desktop", juce::DrawableButton::ImageFitted };
    juce::ComponentDragger dragger;
    float scale = 1.0f;
    juce::AudioProcessor* owner = nullptr;
    bool movedToDesktop = false;
    bool deleting = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsWindow)
};

/** Shows a panel in a new settings window on a new screen, which owns it; nothing when the panel is null.
    Returns the window. Every panel of the editor opens this way, at scale 1.25. */
SettingsWindow* showPanelWindow (const juce::String& title, juce::Component* panel, juce::AudioProcessor* owner,
                                 float scale = 1.25f);

} // namespace tarnwick
