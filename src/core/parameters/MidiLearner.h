#pragma once

#include "core/parameters/MidiMapEntry.h"
#include "core/parameters/Published.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnwick
{

/** The glow that widgets draw around a control that is learning or mapped. */
class MidiGlowEffect : public juce::GlowEffect
{
public:
    MidiGlowEffect();

    /** Radius and colour, kept here too because the glow fills the area with the colour as well. */
    void setGlowProperties (float newRadius, juce::Colour newColour);
    float getRadius() const noexcept { return radius; }
    juce::Colour getColour() const noexcept { return colour; }

    void applyEffect (juce::Image& image, juce::Graphics& g, float scaleFactor, float alpha) override;

private:
    float radius = 2.0f;
    juce::Colour colour { juce::Colours::transparentBlack };
};

//==============================================================================
/** MIDI learn and the MIDI map of one parameter, and the parameter's names.

    The map lives in memory and in the settings tree at once; every change is made to both in the same call.

    Threads: processMidi runs on the audio thread and reads the mappings without a lock. The mappings change on
    the message thread (learning, menus, the parameter editor) and on the load thread (loadMidiMap); each change
    publishes a whole new list, and old lists are freed only when the audio thread can no longer hold them. A
    mapping learned on the audio thread is handed to the message thread, which stores it.
*/
class MidiLearner : public juce::ChangeBroadcaster
{
public:
    MidiLearner();
    ~MidiLearner() override;

    virtual void handleMidiValue (float value, double time);
    virtual int getMidiValue();

    //==============================================================================
    /** The text reduced to a-z, A-Z, 0-9 and "_": a parameter's key in state trees and settings. */
    static juce::String toIdentifierText (const juce::String& text);

    void setIdentifier (const juce::String& text);
    const juce::Identifier& getIdentifier() const noexcept { return identifier; }
    void setDisplayName (const juce::String& name);
    const juce::String& getDisplayName() const noexcept { return displayName; }

    void setInverted (bool shouldBeInverted) noexcept { inverted.store (shouldBeInverted); }
    bool isInverted() const noexcept { return inverted.load(); }

    bool isLearning() const noexcept { return learning.load(); }
    bool hasMidiMapping() const;
    juce::Array<MidiMapEntry> getMappings() const;
    juce::StringArray getDeviceNames() const;

    //==============================================================================
    // Learning, on the message thread.
    enum MenuItem
    {
        addMidiTriggerItem = 221,
        clearShortcutsItem = 222,
        firstMappingItem = 3 // plus the mapping's index
    };

    void startLearning();
    bool handleLearnClick (juce::Component* target);
    juce::PopupMenu getMidiLearnMenu() const;
    static void learnMenuCallback (int result, MidiLearner* learner);
    void clearMidiMap();

    //==============================================================================
    void addMapping (const MidiMapEntry& entry);
    void loadMidiMap (juce::ValueTree entryTree);
    void setMappingFine (const juce::MidiMessage& message, bool fine);

    /** The tree that holds this parameter's map: its settings entry once loadMidiMap has adopted it. */
    juce::ValueTree getSettings() const;

    /** Applies the block's note-ons and controllers through the mappings, or learns the first one.
        currentValue is the parameter's normalised value; a negative one means "ask the parameter".
        Returns whether any event was applied through a mapping. Audio thread; allocates only to hand over a
        learned mapping.
    */
    bool processMidi (const juce::MidiBuffer& midi, const juce::String& deviceName, float currentValue);

    /** The same, for callers that also hold a second buffer; it is not read. */
    bool processMidi (const juce::MidiBuffer& midi, const juce::MidiBuffer& unused, const juce::String& deviceName,
                      float currentValue);

    /** Whether any mapping last received exactly 1 (a gate holds while its note or pedal is down). */
    bool anyMappingLastReceivedFull() const;

    MidiGlowEffect glow;

protected:
    /** The normalised value that a fine mapping adjusts when the caller gives none. */
    virtual float getValueForFineMapping();

private:
    static const juce::Identifier midiMapType, mapEntryType;

    juce::ValueTree getMapTree(); // settings / identifier / "midiMap", created when missing
    /** "Add Midi Trigger", "Clear Shortcuts" and the mappings, newest first, optionally in the mapping colour. */
    juce::PopupMenu buildLearnMenu (bool colourMappings) const;
    static juce::ValueTree toTree (const MidiMapEntry& entry);
    static bool readEntry (const juce::ValueTree& tree, MidiMapEntry& entry);
    void addDeviceName (const juce::String& device);
    bool applyEvent (const juce::MidiMessage& message, const juce::String& deviceName, int samplePosition);
    void handOverLearnedMapping (const juce::MidiMessage& message, const juce::String& deviceName);
    static void showMessage (const juce::String& text);

    std::atomic<bool> learning { false };
    PublishedList<MidiMapEntry> mappings;
    juce::StringArray deviceNames;
    float lastMidiValue = -1.0f; // audio thread only
    juce::Identifier identifier { "none" };
    juce::ValueTree settings { "settings" };
    juce::String displayName;
    std::atomic<bool> inverted { false };

    juce::CriticalSection writeLock; // mappings' writers, deviceNames and settings; never taken by processMidi

    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiLearner)
    JUCE_DECLARE_NON_COPYABLE (MidiLearner)
};

} // namespace tarnwick
