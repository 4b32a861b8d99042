/*
 * Declares a plate whose state hangs on one pointer: while shownControl is null the entry buttons
 * show, otherwise the control it owns takes their place.
 */
#pragma once

#include "ui/editor/shell/DynamicControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarnwick
{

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
    // Null for an index outside the entries, as OwnedArray checks the range.
    juce::TextButton* getEntry (int index) const { return entries[index]; }

    void resized() override;
    void buttonClicked (juce::Button* button) override;
    // A change of the host lays out the entries again but makes no new ones; they are built once,
    // in the constructor.
    void changeListenerCallback (juce::ChangeBroadcaster*) override { resized(); }
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    juce::String getTooltip() override;

private:
    juce::OwnedArray<juce::TextButton> entries;
    // Despite its name it closes the shown control: a click on it calls clearControl().
    juce::DrawableButton loadButton { "load", juce::DrawableButton::ImageFitted };
    std::unique_ptr<juce::Component> shownControl;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlsContainer)
};

} // namespace tarnwick
