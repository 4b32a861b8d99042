#pragma once

#include "core/parameters/ParameterValueObject.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace tarnwick
{

class MidiParam;
class MySharedData;

/** The MIDI messages that the plug-in received last, newest first, for picking one to map.

    Reads the shared ring of recent messages, which the audio thread writes while this reads, and waits for
    nothing: each paint copies the short messages only (their bytes live inside the message object, so nothing
    is followed that the writer may free), keeps those that read the same twice and are well formed, and drops
    the slots that the index shows were written during the copy. The ring has no sequence count, so a writer
    that laps it during one copy may leave a torn, well-formed short message in the list.

    Message thread only.
*/
class MidiMonitor : public juce::Component, private juce::Timer
{
public:
    static constexpr int numRows = 10;
    static constexpr int rowHeight = 20;

    MidiMonitor();
    ~MidiMonitor() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** The messages held, newest first (fewer than the ring's size while some slots are being written). */
    struct Snapshot
    {
        juce::Array<juce::MidiMessage> newestFirst;
        bool receivedAny = false;
    };
    Snapshot takeSnapshot() const;

    juce::MidiMessage selectedMessage;

private:
    void timerCallback() override { repaint(); }

    std::shared_ptr<MySharedData> sharedData;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiMonitor)
};

/** A small panel for one parameter: narrows its current range, lists its MIDI mappings (a click toggles a
    mapping's fine mode), and adds the message picked in the monitor as a new mapping ("learn").

    Holds the parameter weakly: once it is gone, the panel does nothing. A parameter that comes to stand for
    another one (an effect slot's knob whose slot takes another effect) closes the panel: it was opened for the
    value it showed then. Message thread only.
*/
class ParameterEditor : public juce::Component, private juce::Timer
{
public:
    /** The parameter's mappings, one line each, green in fine mode. */
    class MidiMapUI : public juce::Component
    {
    public:
        static constexpr int lineHeight = 22;

        explicit MidiMapUI (MidiParam* param);
        ~MidiMapUI() override;

        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

    private:
        juce::WeakReference<MidiParam> parameter;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiMapUI)
    };

    explicit ParameterEditor (MidiParam* param);
    ~ParameterEditor() override;

    void resized() override;

    /** The range slider moved: narrows the parameter's current range (while the mouse is down on the panel). */
    void applyRange();

    /** Maps the monitor's selected message: a controller, or a note (a note-off maps its note-on). */
    void learnFromMonitor();

    juce::Slider& getRangeSlider() noexcept { return rangeSlider; }
    MidiMonitor& getMonitor() noexcept { return monitor; }
    MidiMapUI& getMapList() noexcept { return mapList; }

    juce::String getShownName() const { return nameLabel.getText(); }

private:
    /** The parameter, while it still stands for the value the panel was opened on. */
    MidiParam* editedParameter() const;
    void timerCallback() override;

    juce::WeakReference<MidiParam> parameter;
    juce::WeakReference<ParameterValueObject> valueObject; // the value the panel was opened on
    juce::Label nameLabel;
    juce::Slider rangeSlider;
    juce::TextButton learnButton { "learn" };
    MidiMonitor monitor;
    MidiMapUI mapList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterEditor)
};

/** Opens a `ParameterEditor` for the parameter in its own window, titled "Parameter". Defined with the
    windows. */
void showParameterEditorWindow (MidiParam& parameter);

} // namespace tarnwick
