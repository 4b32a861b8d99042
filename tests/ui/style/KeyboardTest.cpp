/*
 * Plays the on-screen keyboard by computer keys, mouse and wheel and reads the outcome from the
 * MIDI keyboard state it drives. A rig joins the state, a listener that logs each note event and
 * the component itself; tests check the log for order and velocity and the state for notes still
 * held. Mouse handlers are called directly with made-up events, while one suite sends real key
 * presses through the window system. Further tests cover key geometry, scrolling, note names and
 * the octave arrows.
 */
#include "ui/style/BM_MidiKeyboardComponent.h"
#include "ui/style/StyleSheet.h"

#include "WidgetRig.h"

#include <gtest/gtest.h>

#include <set>

using namespace tarnwick;
using tarnwick::testing::mouseAt;

namespace
{

/** What the synth would take from the keyboard state: note-ons and note-offs with their velocities. */
struct NoteLog : juce::MidiKeyboardState::Listener
{
    struct Note
    {
        bool on;
        int channel, note, velocity;
    };

    void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override
    {
        // Velocity arrives as a float from 0 to 1 and is stored as the MIDI byte, so 1.0 is logged
        // as 127.
        notes.push_back ({ true, channel, note, juce::MidiMessage::floatValueToMidiByte (velocity) });
    }

    void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity) override
    {
        notes.push_back ({ false, channel, note, juce::MidiMessage::floatValueToMidiByte (velocity) });
    }

    std::vector<Note> notes;
};

// The mask 0xffff selects all 16 channels, so a note left sounding on an unexpected channel is
// found too.
bool anyNoteOn (const juce::MidiKeyboardState& state)
{
    for (int n = 0; n < 128; ++n)
        if (state.isNoteOnForChannels (0xffff, n))
            return true;

    return false;
}

// The members are destroyed in reverse order, so the keyboard goes before the state it refers to.
// The destructor body runs earlier still and detaches the log, so notes released by a dying
// keyboard are not recorded there.
struct KeyboardRig
{
    KeyboardRig()
    {
        state.addListener (&log);
        keyboard->setSize (600, 80);
    }

    ~KeyboardRig() { state.removeListener (&log); }

    /** The centre of a key across, at the given fraction of its length. */
    juce::Point<float> onKey (int note, float depth)
    {
        // Depth is measured against the full keyboard height, which fits white keys. Black keys
        // are shorter, so the velocity test works out its own point for them.
        const auto r = keyboard->getRectangleForKey (note).toFloat();
        return { r.getCentreX(), depth * (float) keyboard->getHeight() };
    }

    juce::MidiKeyboardState state;
    NoteLog log;
    std::unique_ptr<BM_MidiKeyboardComponent> keyboard =
        std::make_unique<BM_MidiKeyboardComponent> (state, BM_MidiKeyboardComponent::horizontalKeyboard);
};

} // namespace

TEST (Keyboard, ComputerKeysPlayFromNote72AtFullVelocity)
{
    KeyboardRig rig;
    std::set<juce::juce_wchar> down { 'a', 'k' };
    // The set is captured by reference, so erasing a character from it acts as letting go of that
    // key at the next poll.
    const auto isDown = [&down] (const juce::KeyPress& key)
    { return down.count ((juce::juce_wchar) key.getKeyCode()) > 0; };

    // The return value tells whether a note changed. The same call with unchanged keys gives false
    // further down and logs nothing.
    EXPECT_TRUE (rig.keyboard->updateComputerKeys (isDown));
    ASSERT_EQ (rig.log.notes.size(), 2u);

    std::set<int> played;

    for (const auto& n : rig.log.notes)
    {
        EXPECT_TRUE (n.on);
        EXPECT_EQ (n.channel, 1);
        EXPECT_EQ (n.velocity, 127);
        played.insert (n.note);
    }

    // Collected in a set because the order in which keys pressed together start is not fixed here.
    // The keys a and k lie an octave apart: 72 + 12 = 84.
    EXPECT_EQ (played, (std::set<int> { 72, 84 }));
    EXPECT_FALSE (rig.keyboard->updateComputerKeys (isDown)) << "held keys sound once";

    down.erase ('a');
    EXPECT_TRUE (rig.keyboard->updateComputerKeys (isDown));
    ASSERT_EQ (rig.log.notes.size(), 3u);
    EXPECT_FALSE (rig.log.notes.back().on);
    EXPECT_EQ (rig.log.notes.back().note, 72);
    EXPECT_EQ (rig.log.notes.back().velocity, 0);
}

TEST (Keyboard, TheClickDepthSetsTheVelocity)
{
    KeyboardRig rig;
    auto& kb = *rig.keyboard;
    const int white = 64; // E4: no black key overlaps its centre
    const int black = 61;

    // A click at 0.75 of the key's length gives 0.75 x 127 = 95.25, hence the expected 95. The
    // tolerance of 2 leaves room for pixel rounding.
    kb.mouseDown (mouseAt (kb, rig.onKey (white, 0.75f)));
    kb.mouseUp (mouseAt (kb, rig.onKey (white, 0.75f)));

    const auto blackKey = kb.getRectangleForKey (black).toFloat();
    // Black keys take 0.7 of the 80 px height, which is 56 px, and half of that is 28. Half depth
    // gives 0.5 x 127 = 63.5, or about 64.
    const auto blackMiddle = juce::Point<float> (blackKey.getCentreX(), 0.7f * 80.0f * 0.5f);
    kb.mouseDown (mouseAt (kb, blackMiddle));
    kb.mouseUp (mouseAt (kb, blackMiddle));

    // Each click logs an on and an off, so the note-ons are at indices 0 and 2.
    ASSERT_EQ (rig.log.notes.size(), 4u);
    EXPECT_EQ (rig.log.notes[0].note, white);
    EXPECT_NEAR (rig.log.notes[0].velocity, 95, 2);
    EXPECT_EQ (rig.log.notes[2].note, black);
    EXPECT_NEAR (rig.log.notes[2].velocity, 64, 2);
    EXPECT_FALSE (anyNoteOn (rig.state));
}

TEST (Keyboard, DraggingMovesTheNoteFromKeyToKey)
{
    KeyboardRig rig;
    auto& kb = *rig.keyboard;

    kb.mouseDown (mouseAt (kb, rig.onKey (60, 0.9f)));
    kb.mouseDrag (mouseAt (kb, rig.onKey (62, 0.9f)));

    // The old note ends before the new one starts, and neither step is repeated: on 60, off 60, on
    // 62.
    ASSERT_EQ (rig.log.notes.size(), 3u);
    EXPECT_TRUE (rig.log.notes[0].on);
    EXPECT_FALSE (rig.log.notes[1].on);
    EXPECT_EQ (rig.log.notes[1].note, 60);
    EXPECT_TRUE (rig.log.notes[2].on);
    EXPECT_EQ (rig.log.notes[2].note, 62);

    kb.mouseUp (mouseAt (kb, rig.onKey (62, 0.9f)));
    EXPECT_FALSE (anyNoteOn (rig.state));
}

TEST (Keyboard, LosingFocusOrClosingReleasesEveryHeldNote)
{
    for (const bool destroy : { false, true })
    {
        KeyboardRig rig;
        auto& kb = *rig.keyboard;
        // One note is held by a computer key and another by the mouse, so both kinds of holding
        // have to be released.
        kb.updateComputerKeys ([] (const juce::KeyPress& key) { return key.getKeyCode() == 'j'; });
        kb.mouseDown (mouseAt (kb, rig.onKey (50, 0.9f)));
        ASSERT_TRUE (anyNoteOn (rig.state));

        // After the reset `kb` refers to a destroyed object and must not be used. The check below
        // reads only the state, which belongs to the rig and is still alive.
        if (destroy)
            rig.keyboard.reset();
        else
            kb.focusLost (juce::Component::focusChangedDirectly);

        EXPECT_FALSE (anyNoteOn (rig.state)) << (destroy ? "closed" : "focus lost");
    }
}

TEST (Keyboard, KeyGeometryAndScrolling)
{
    KeyboardRig rig;
    auto& kb = *rig.keyboard;
    int x = 0, w = 0;

    kb.getKeyPosition (1, 16.0f, x, w); // C#: 0.58 x 16 = 9.28, 0.7 x 16 = 11.2
    EXPECT_EQ (x, 9);
    EXPECT_EQ (w, 11);
    kb.getKeyPosition (12 + 4, 16.0f, x, w); // E one octave up: 2 x 16 + 7 x 16
    EXPECT_EQ (x, 144);

    // 600 px show fewer than the 75 white keys: arrows appear and the lowest key stays at 48.
    EXPECT_TRUE (kb.areScrollButtonsVisible());
    EXPECT_FLOAT_EQ (kb.getLowestVisibleKey(), 48.0f);

    juce::MouseWheelDetails wheel {};
    // At a key width of 16 px the step is 16 x 0.25 = 4 notes, from 48 to 52.
    wheel.deltaY = 0.25f;
    kb.mouseWheelMove (mouseAt (kb, { 10.0f, 10.0f }), wheel);
    EXPECT_FLOAT_EQ (kb.getLowestVisibleKey(), 52.0f) << "one notch moves by keyWidth x delta";

    wheel.deltaY = -100.0f;
    kb.mouseWheelMove (mouseAt (kb, { 10.0f, 10.0f }), wheel);
    EXPECT_FLOAT_EQ (kb.getLowestVisibleKey(), 0.0f) << "clamped at the bottom";

    // Clamped at the top, then held where the highest key still ends the view: F#4 lies under the last
    // 600 - 2 x 12 px, so the view starts one key above it.
    wheel.deltaY = 100.0f;
    kb.mouseWheelMove (mouseAt (kb, { 10.0f, 10.0f }), wheel);
    // 576 px hold 36 white keys of 16 px, and the 36 white keys ending at note 127 begin with 67.
    EXPECT_FLOAT_EQ (kb.getLowestVisibleKey(), 67.0f);

    // Wide enough for all 128 keys: no arrows, and the keyboard starts at note 0.
    kb.setSize (75 * 16 + 20, 80);
    EXPECT_FALSE (kb.areScrollButtonsVisible());
    EXPECT_FLOAT_EQ (kb.getLowestVisibleKey(), 0.0f);
}

TEST (Keyboard, LabelsTheCsFromC2WhenKeysAreWideEnough)
{
    // Republishes getWhiteNoteText so that the labels can be read as text, without painting the
    // keyboard.
    struct Labels : BM_MidiKeyboardComponent
    {
        using BM_MidiKeyboardComponent::BM_MidiKeyboardComponent;
        using BM_MidiKeyboardComponent::getWhiteNoteText;
    };

    juce::MidiKeyboardState state;
    Labels kb (state, 0);

    // The octave in the label is note / 12 - 2: 60 / 12 - 2 = 3 and 120 / 12 - 2 = 8. White keys
    // other than C get an empty label.
    EXPECT_EQ (kb.getWhiteNoteText (0), "C-2");
    EXPECT_EQ (kb.getWhiteNoteText (60), "C3");
    EXPECT_EQ (kb.getWhiteNoteText (120), "C8");
    EXPECT_EQ (kb.getWhiteNoteText (62), "");

    kb.setKeyWidth (14.0f);
    EXPECT_EQ (kb.getWhiteNoteText (60), "");
}

// Real key events from the display's keyboard, through the window system. Tests of this suite need the
// keyboard focus of the whole display, so they run alone (see tests/CMakeLists.txt).
TEST (DesktopFocus, TheComputerKeyboardPlaysNotesAndFocusLossLetsGo)
{
    // The shell's exit status is non-zero when the tool is not found, and the test is then skipped
    // instead of failing.
    if (std::system ("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is needed to send key events";

    // Declared before the rig, so the sheet outlives the keyboard that uses it even if the test
    // stops early.
    StyleSheet sheet;
    KeyboardRig rig;
    auto& kb = *rig.keyboard;
    kb.setLookAndFeel (&sheet);
    kb.setBounds (100, 100, 600, 80);
    kb.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    kb.setVisible (true);
    kb.toFront (true);
    // The window needs time to appear before it can take the keyboard focus, and the focus change
    // needs its own turn of the loop after that.
    tarnwick::testing::runMessageLoop (300);
    kb.grabKeyboardFocus();
    tarnwick::testing::runMessageLoop (200);

    const auto send = [] (const char* command)
    {
        // std::system blocks until the command has ended. Only the loop that follows lets the
        // component receive the key events.
        EXPECT_EQ (std::system (command), 0) << command;
        tarnwick::testing::runMessageLoop (200);
    };

    send ("xdotool keydown a keydown k");
    EXPECT_TRUE (rig.state.isNoteOn (1, 72));
    EXPECT_TRUE (rig.state.isNoteOn (1, 84));

    for (const auto& n : rig.log.notes)
        EXPECT_EQ (n.velocity, 127);

    // Called while both keys are still down on the display, so the release must come from the loss
    // of focus and not from key-up events.
    kb.focusLost (juce::Component::focusChangedByMouseClick);
    EXPECT_FALSE (anyNoteOn (rig.state));
    // The display would otherwise keep both keys pressed after the test, which could disturb
    // whatever runs next.
    send ("xdotool keyup a keyup k");
    kb.removeFromDesktop();
    kb.setLookAndFeel (nullptr);
}

TEST (Keyboard, TheOctaveArrowsStayWhileTheKeysDoNotFitDownToTheLowestOctave)
{
    KeyboardRig rig;
    auto& kb = *rig.keyboard;
    ASSERT_FLOAT_EQ (kb.getLowestVisibleKey(), 48.0f);
    // The arrows are found by child index, so the order in which the component adds its children
    // is part of what this test relies on.
    auto* down = dynamic_cast<juce::Button*> (kb.getChildComponent (0));
    auto* up = dynamic_cast<juce::Button*> (kb.getChildComponent (1));
    ASSERT_TRUE (down != nullptr && up != nullptr);

    const auto click = [] (juce::Button& arrow)
    {
        // triggerClick only posts a message; without running the loop the view would not have
        // moved when it is checked.
        arrow.triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    };

    // Each click moves by an octave of 12 notes. The repeated 0 clicks once more at the lowest
    // position, where the view must stay put and both arrows remain visible.
    for (const float expected : { 36.0f, 24.0f, 12.0f, 0.0f, 0.0f })
    {
        click (*down);
        EXPECT_FLOAT_EQ (kb.getLowestVisibleKey(), expected);
        EXPECT_TRUE (down->isVisible() && up->isVisible()) << "at " << expected;
    }

    click (*up);
    EXPECT_FLOAT_EQ (kb.getLowestVisibleKey(), 12.0f);
    EXPECT_TRUE (down->isVisible() && up->isVisible());
}
