#pragma once

#include "ui/style/ColorShiftingComponent.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <bitset>
#include <functional>

namespace tarnwick
{

class BM_MidiKeyboardComponent;

/** One of the keyboard's two octave arrows. */
class BM_MidiKeyboardUpDownButton : public juce::Button
{
public:
    BM_MidiKeyboardUpDownButton (BM_MidiKeyboardComponent& owner, int delta);

    void clicked() override;
    void paintButton (juce::Graphics& g, bool isOver, bool isDown) override;

private:
    BM_MidiKeyboardComponent& keyboard;
    const int delta;
};

/** The piano keyboard of the synth editor. Plays notes into a keyboard state (which the processor drains)
    with the mouse, the click's depth along a key setting the velocity, or with the computer keys
    "awsedftgyhujkolp;" from note 72; scrolls by octaves with two arrows or the wheel; and lights the keys of
    notes from any source. Every note it starts it also ends: on release, on focus loss and when destroyed.

    Message thread only; the state's listener callbacks, which may come from the audio thread, only set a flag
    that the 50 ms timer reads.
*/
class BM_MidiKeyboardComponent : public ColorShiftingComponent,
                                 public juce::MidiKeyboardState::Listener,
                                 public juce::ChangeBroadcaster,
                                 private juce::Timer
{
public:
    enum Orientation
    {
        horizontalKeyboard = 0,
        verticalKeyboardFacingLeft = 1,
        verticalKeyboardFacingRight = 2
    };

    BM_MidiKeyboardComponent (juce::MidiKeyboardState& state, int orientation);
    ~BM_MidiKeyboardComponent() override;

    //==============================================================================
    /** The key's x relative to the visible start. */
    int getKeyStartPosition (int note) const;

    /** A key's position and width along the keyboard for a white-key width. */
    virtual void getKeyPosition (int note, float keyWidth, int& x, int& w) const;

    void setLowestVisibleKeyFloat (float note);
    float getLowestVisibleKey() const noexcept { return firstKey; }
    juce::Rectangle<int> getRectangleForKey (int note) const;

    /** The note under a point, -1 for none, and the velocity that the point's depth along the key gives. */
    int xyToNote (juce::Point<float> pos, float& mousePositionVelocity) const;

    void setKeyWidth (float widthInPixels);
    bool areScrollButtonsVisible() const { return scrollDown.isVisible(); }

    /** Releases every note held by a pointer or a computer key. */
    void resetAnyKeysInUse();

    /** Plays and releases the computer-key notes by the given key test; true when any note changed. */
    bool updateComputerKeys (const std::function<bool (const juce::KeyPress&)>& isKeyDown);

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void lookAndFeelChanged() override;
    bool keyStateChanged (bool isKeyDown) override;
    void focusLost (FocusChangeType) override;
    void colourChanged() override { repaint(); }

    void handleNoteOn (juce::MidiKeyboardState*, int, int, float) override { shouldCheckState = true; }
    void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override { shouldCheckState = true; }

protected:
    virtual void drawWhiteNote (int note, juce::Graphics& g, int x, int y, int w, int h, bool isDown, bool isOver,
                                juce::Colour lineColour, juce::Colour textColour);
    virtual void drawBlackNote (int note, juce::Graphics& g, int x, int y, int w, int h, bool isDown, bool isOver,
                                juce::Colour noteFillColour);
    virtual juce::String getWhiteNoteText (int note);
    virtual void drawUpDownButton (juce::Graphics& g, int w, int h, bool isOver, bool isDown, bool movesUp);
    virtual bool mouseDownOnKey (int, const juce::MouseEvent&) { return true; }
    virtual void mouseDraggedToKey (int, const juce::MouseEvent&) {}

private:
    friend class BM_MidiKeyboardUpDownButton;

    static constexpr int numPointers = 10;

    void timerCallback() override;
    int remappedXYToNote (juce::Point<float> pos, float& mousePositionVelocity) const;
    void updateNoteUnderMouse (juce::Point<float> pos, bool isDown, int pointerIndex);
    void updateNoteUnderMouse (const juce::MouseEvent& e, bool isDown);
    void removeKeyPressForNote (int noteOffset);
    void repaintNote (int note);
    bool isHeldByAnotherPointer (int note, int pointerIndex) const;
    int keyX (int note) const;
    int keyW (int note) const;
    int keysExtent() const;

    juce::MidiKeyboardState& state;
    int xOffset = 0;
    int blackNoteLength = 1;
    float keyWidth = 16.0f;
    int orientation;
    int midiChannel = 1;
    int midiInChannelMask = 0xffff;
    float velocity = 1.0f;
    std::array<int, numPointers> mouseOverNotes;
    std::array<int, numPointers> mouseDownNotes;
    std::bitset<128> keysPressed;
    std::bitset<128> keysCurrentlyDrawnDown;
    std::atomic<bool> shouldCheckState { false }; // set by the keyboard state's listeners on the audio thread
    int rangeStart = 0;
    int rangeEnd = 127;
    float firstKey = 48.0f;
    bool canScroll = true;
    bool useMousePositionForVelocity = true;
    bool shouldCheckMousePos = false;
    BM_MidiKeyboardUpDownButton scrollDown { *this, -1 };
    BM_MidiKeyboardUpDownButton scrollUp { *this, 1 };
    juce::Array<juce::KeyPress> keyPresses;
    juce::Array<int> keyPressNotes;
    int keyMappingOctave = 6;
    int octaveNumForMiddleC = 3;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BM_MidiKeyboardComponent)
};

} // namespace tarnwick
