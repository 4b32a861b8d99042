#pragma once

#include "ui/editor/modulation/ModSlider.h"
#include "ui/style/ColorShiftingComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnwick
{

class InternalPlugin;
class MidiParam;

/** A small pop-up of how deeply every modulator of a plug-in drives one of its parameters: a depth slider per
    modulator and, under each, a button that opens the full modulation editor on that modulator.

    The opener places it and puts it on the desktop (`popUpAt`); from then on it owns itself. It closes when
    a row's button is clicked, when the keyboard focus leaves it and its children, when its plug-in is about
    to be destroyed (`closeModulationMixersFor`), and at shutdown at the latest. It holds its plug-in and the
    parameter weakly, and each row keeps its modulator alive. Message thread only.
*/
class ModMixer final : public ColorShiftingComponent,
                       public juce::ChangeListener,
                       public juce::ChangeBroadcaster,
                       private juce::DeletedAtShutdown
{
public:
    ModMixer (InternalPlugin* plugin, int parameterIndex);
    ~ModMixer() override;

    /** Makes the pop-up visible with its top-left corner at a screen position, puts it on the desktop as a
        temporary window, brings it to the front and gives it the keyboard focus. */
    void popUpAt (juce::Point<int> screenPosition);

    /** A new pop-up, centred 2 px below the component. Null when the parameter is not one of the plug-in's. */
    static ModMixer* popUpBelow (InternalPlugin& plugin, MidiParam& parameter, juce::Component& anchor);

    /** Takes the pop-up off the desktop and deletes it once the current callback has returned. */
    void close();

    void refreshUI();

    bool isFor (const InternalPlugin& other) const;
    bool hasPlugin() const { return plugin.get() != nullptr; }

    int getNumRows() const noexcept { return mixerSliders.size(); }
    ModSlider* getSlider (int row) const noexcept { return mixerSliders[row]; }
    juce::DrawableButton* getButton (int row) const noexcept { return mixerButtons[row]; }

    /** The pop-ups open at this moment, in the order they opened. */
    static const juce::Array<ModMixer*>& getOpenMixers();

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void focusLost (FocusChangeType cause) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void addRow (int index, AutoMod::Ptr modulator, MidiParam* parameter);
    MidiParam* getParameter() const;

    juce::WeakReference<InternalPlugin> plugin;
    int parameterIndex;
    juce::OwnedArray<ModSlider> mixerSliders;
    juce::OwnedArray<juce::DrawableButton> mixerButtons;
    juce::ComponentDragger dragger;
    bool closing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModMixer)
};

} // namespace tarnwick
