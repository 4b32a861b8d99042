/*
 * Works the parameter editor panel as a user would: picks a message in its MIDI monitor and learns
 * it, clicks mapping lines to toggle their fine mode and drags the thumbs of the range slider. The
 * monitor reads a ring of recent messages in MySharedData that outlasts a single test, so the
 * tests that read it start from FreshMidiRing, record messages and then look at the snapshot, the
 * picked message or the painted pixels. The drag tests need a window with a peer and skip without
 * a display; PeerMouse sends their events, and the parameter's ranges, base value and gestures are
 * checked afterwards.
 */
#include "ui/style/ParameterEditor.h"
#include "core/shared/MySharedData.h"
#include "ui/style/WidgetTestRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tarnwick;
using namespace tarnwick::test;

namespace
{

/** The shared ring of recent MIDI as a fresh process has it: twenty fillers and nothing received. */
struct FreshMidiRing
{
    // The order matters. One filler per slot overwrites whatever an earlier test left, and the
    // received count is cleared last, because the fillers go through the same recording call as
    // real messages.
    FreshMidiRing()
    {
        shared->recentMidiIndex = 0;

        for (int i = 0; i < MySharedData::numRecentMidiMessages; ++i)
            shared->recordRecentMidi (juce::MidiMessage::noteOn (1, 1, (juce::uint8) 127));

        shared->recentMidiReceived = 0;
    }

    // Initialised before the constructor's body runs, which already uses it, and held so that the
    // ring stays alive as long as the test needs it.
    std::shared_ptr<MySharedData> shared = getSharedData();
};

/** Real mouse events through the window's peer, so that the panel sees a button held down. */
struct PeerMouse
{
    // The component must already be in a window: getPeer returns null otherwise and is
    // dereferenced here. Pumping messages first lets the new window settle before any event is
    // sent.
    explicit PeerMouse (juce::Component& window) : peer (*window.getPeer()) { runMessages (200); }

    void send (juce::Point<float> at, juce::ModifierKeys mods)
    {
        // Every event is stamped 50 ms after the one before, whatever the real time, so the order
        // of events is clear even when they are sent back to back.
        time += 50;
        peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                               time);
    }

    void drag (juce::Point<float> from, juce::Point<float> to)
    {
        // The mouse first arrives without a button, so that the press is a change of button and
        // not of place. Ten even steps with the button down follow, and the last event drops the
        // button to release it.
        send (from, {});
        send (from, juce::ModifierKeys::leftButtonModifier);

        for (int step = 1; step <= 10; ++step)
        {
            send (from + (to - from) * ((float) step / 10.0f), juce::ModifierKeys::leftButtonModifier);
            runMessages (5); // the thumbs report their moves asynchronously
        }

        send (to, {});
    }

    juce::ComponentPeer& peer;
    juce::int64 time = juce::Time::currentTimeMillis();
};

// The result is in the coordinates of the slider's parent. They serve as window coordinates
// because the slider sits directly in the editor, which is itself the window.
juce::Point<float> thumbPosition (juce::Slider& slider, double value)
{
    return { (float) slider.getX() + slider.getPositionOfValue (value), (float) slider.getBounds().getCentreY() };
}

// Unlike PeerMouse this needs no window, so the tests built on it also run without a display.
void click (juce::Component& c, int x, int y)
{
    Press press (c, { (float) x, (float) y });
    press.release();
}

} // namespace

TEST (ParameterEditor, LearnMapsThePickedControllerOrNoteAndNothingElse)
{
    struct Case
    {
        juce::MidiMessage picked;
        juce::MidiMessage played; // what the new mapping must answer to
        bool mapped;
    };

    // The values differ between picked and played, 20 against 100 for the controller, because a
    // mapping answers to channel and number only. A picked note-off maps its note just as a
    // note-on does. Pitch wheel and program change add no mapping, so their played message stays
    // empty and is never used.
    for (const auto& c :
         { Case { juce::MidiMessage::controllerEvent (3, 74, 20), juce::MidiMessage::controllerEvent (3, 74, 100),
                  true },
           Case { juce::MidiMessage::noteOn (2, 60, (juce::uint8) 90),
                  juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100), true },
           Case { juce::MidiMessage::noteOff (2, 61), juce::MidiMessage::noteOn (2, 61, (juce::uint8) 100), true },
           Case { juce::MidiMessage::pitchWheel (1, 9000), {}, false },
           Case { juce::MidiMessage::programChange (1, 5), {}, false } })
    {
        HostedParam h ("Cutoff");
        ParameterEditor editor (&h.param);
        // The pick is set directly instead of by a click, so this test doesn't depend on what the
        // shared ring holds.
        editor.getMonitor().selectedMessage = c.picked;
        editor.learnFromMonitor();

        ASSERT_EQ (h.param.getMappings().size(), c.mapped ? 1 : 0) << c.picked.getDescription();

        if (c.mapped)
        {
            EXPECT_TRUE (h.param.getMappings().getFirst().matches (c.played, false)) << c.picked.getDescription();

            // Matching alone would not show that the mapping works, so the message also goes
            // through processMidi, which has to report that it was used.
            juce::MidiBuffer play;
            play.addEvent (c.played, 0);
            EXPECT_TRUE (h.param.processMidi (play, juce::String(), -1.0f)) << c.picked.getDescription();
        }
    }
}

TEST (ParameterEditor, MonitorListsTheNewestFirstAndARowClickPicksThatMessage)
{
    FreshMidiRing ring;
    MidiMonitor monitor;
    monitor.setBounds (0, 0, 200, 200);
    EXPECT_FALSE (monitor.takeSnapshot().receivedAny);

    // Seven notes, 50 to 56, so the newest is 56 and the ring's other slots still hold fillers.
    for (int note = 50; note < 57; ++note)
        ring.shared->recordRecentMidi (juce::MidiMessage::noteOn (2, note, (juce::uint8) 64));

    const auto snapshot = monitor.takeSnapshot();
    ASSERT_TRUE (snapshot.receivedAny);
    EXPECT_EQ (snapshot.newestFirst.getFirst().getNoteNumber(), 56);
    EXPECT_EQ (snapshot.newestFirst.size(), 7) << "the ring's fillers are not listed as received";

    // Rows are 20 high, newest first, so y = 105 falls in row 5, and 56 - 5 = 51.
    click (monitor, 20, 105); // the row drawn at 100 to 119
    EXPECT_EQ (monitor.selectedMessage.getNoteNumber(), 51);

    // Below the received messages lie only fillers, which a click does not pick and learn cannot map.
    HostedParam h ("Cutoff");
    ParameterEditor editor (&h.param);
    editor.getMonitor().setBounds (0, 0, 200, 200);
    // Rows 0 to 6 hold the received notes, so row 7 is the first one past them. The fillers are
    // note-ons, which is why isNoteOn would reveal a picked filler.
    click (editor.getMonitor(), 20, 7 * MidiMonitor::rowHeight + 5);
    EXPECT_FALSE (editor.getMonitor().selectedMessage.isNoteOn());
    editor.learnFromMonitor();
    EXPECT_TRUE (h.param.getMappings().isEmpty());

    // Long messages are never read while the audio thread may replace them.
    const juce::uint8 sysex[] = { 0xf0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0xf7 };
    ring.shared->recordRecentMidi (juce::MidiMessage (sysex, (int) sizeof (sysex)));
    ring.shared->recordRecentMidi (juce::MidiMessage::controllerEvent (1, 7, 3));
    const auto withSysex = monitor.takeSnapshot();
    ASSERT_FALSE (withSysex.newestFirst.isEmpty());
    EXPECT_TRUE (withSysex.newestFirst.getFirst().isController());
    // The seven notes and the controller make eight.
    EXPECT_EQ (withSysex.newestFirst.size(), 8); // without the long one
}

TEST (ParameterEditor, MonitorShowsTheHintUntilSomethingArrives)
{
    FreshMidiRing ring;
    MidiMonitor monitor;
    monitor.setBounds (0, 0, 200, 200);

    juce::Image image (juce::Image::ARGB, 200, 200, true);
    {
        // The Graphics lives in a block of its own so that it is finished before the picture is
        // copied.
        juce::Graphics g (image);
        monitor.paintEntireComponent (g, false);
    }
    // A juce::Image is a handle to shared pixels; a plain assignment would change along with the
    // second painting, and no pixel would ever differ.
    const auto hint = image.createCopy();

    click (monitor, 20, 10);
    // A default-constructed juce::MidiMessage is an empty sysex, which is how an empty pick can be
    // told from a channel message.
    EXPECT_TRUE (monitor.selectedMessage.isSysEx()); // nothing to pick: the empty message

    ring.shared->recordRecentMidi (juce::MidiMessage::controllerEvent (1, 1, 1));
    juce::Graphics g (image);
    monitor.paintEntireComponent (g, false);

    int differing = 0;

    // Every second pixel in both directions, 10,000 in all; more than 20 have to differ, enough to
    // rule out a stray pixel.
    for (int y = 0; y < 200; y += 2)
        for (int x = 0; x < 200; x += 2)
            differing += image.getPixelAt (x, y) != hint.getPixelAt (x, y) ? 1 : 0;

    EXPECT_GT (differing, 20);
}

TEST (ParameterEditor, ClickingAMappingLineTogglesItsFineMode)
{
    HostedParam h ("Cutoff");
    for (int cc : { 1, 2 })
        h.param.addMapping (
            MidiMapEntry (juce::MidiMessage::controllerEvent (1, cc, 10), static_cast<juce::MidiInput*> (nullptr)));

    ParameterEditor editor (&h.param);
    auto& list = editor.getMapList();

    click (list, 10, 30); // the second line
    EXPECT_FALSE (h.param.getMappings()[0].fine);
    EXPECT_TRUE (h.param.getMappings()[1].fine);

    click (list, 10, 30);
    EXPECT_FALSE (h.param.getMappings()[1].fine);

    // With two mappings this point lies under both lines, and the click must not fall to the
    // nearest one.
    click (list, 10, 150); // below the lines
    EXPECT_FALSE (h.param.getMappings()[0].fine);
}

TEST (ParameterEditor, APanelWhoseParameterIsGoneDoesNothing)
{
    auto h = std::make_unique<HostedParam> ("Cutoff");
    h->param.addMapping (
        MidiMapEntry (juce::MidiMessage::controllerEvent (1, 1, 10), static_cast<juce::MidiInput*> (nullptr)));
    ParameterEditor editor (h.get() != nullptr ? &h->param : nullptr);
    // The parameter goes before the editor that refers to it. Learning, applying the range,
    // clicking the list and painting are then tried in turn; the test passes if none of them
    // crashes, hence the bare SUCCEED.
    h.reset();

    editor.getMonitor().selectedMessage = juce::MidiMessage::controllerEvent (1, 7, 1);
    editor.learnFromMonitor();
    editor.applyRange();
    click (editor.getMapList(), 10, 5);

    juce::Image image (juce::Image::ARGB, 420, 400, true);
    juce::Graphics g (image);
    editor.paintEntireComponent (g, false);
    SUCCEED();
}

TEST (ParameterEditor, TheRangeThumbsNarrowOnlyTheCurrentRangeAndKeepTheirDistance)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    {
        // A skewed range: moving the upper thumb leaves the lower bound where it was.
        HostedParam h ("Cutoff", { 20.0f, 20000.0f });
        // Puts 1000 at the middle of the slider, so the drag below runs from the right end to the
        // centre. There a single pixel covers many units, hence the wide tolerance on the new
        // upper bound.
        h.param.setSkewForCentre (1000.0f);
        ParameterEditor editor (&h.param);
        OnScreen shown (editor, { 200, 200, 420, 400 });
        auto& slider = editor.getRangeSlider();
        PeerMouse mouse (editor);

        mouse.drag (thumbPosition (slider, 20000.0), thumbPosition (slider, 1000.0));
        const auto current = h.param.getCurrentRange();
        EXPECT_FLOAT_EQ (current.start, 20.0f);
        EXPECT_NEAR (current.end, 1000.0f, 300.0f);
        EXPECT_FLOAT_EQ (h.param.getRange().start, 20.0f);
        EXPECT_FLOAT_EQ (h.param.getRange().end, 20000.0f);
    }

    {
        // A plain 0..1 range keeps its full range; the lower thumb stops at 0.99 and the gap stays 0.01.
        HostedParam h ("Mix");
        ParameterEditor editor (&h.param);
        OnScreen shown (editor, { 200, 200, 420, 400 });
        auto& slider = editor.getRangeSlider();
        PeerMouse mouse (editor);

        mouse.drag (thumbPosition (slider, 1.0), thumbPosition (slider, 0.0)); // the upper thumb all the way down
        EXPECT_NEAR (h.param.getCurrentRange().end, 0.1f, 0.011f);
        EXPECT_FLOAT_EQ (h.param.getRange().start, 0.0f);
        EXPECT_FLOAT_EQ (h.param.getRange().end, 1.0f);

        // Without a button held nothing moves the range.
        slider.setMinValue (0.05, juce::sendNotificationSync);
        // The change was sent synchronously, so the editor has already had its chance to react,
        // and an unmoved bound means it ignored the change.
        EXPECT_FLOAT_EQ (h.param.getCurrentRange().start, 0.0f);
    }
}

// The audio thread keeps replacing messages, long ones included, while the monitor paints: the monitor
// never follows the writer's pointers (a freed long message would crash it or show under ASan), reads back
// only well-formed short messages, and shows exactly what was written once the writer rests.
TEST (ParameterEditor, MonitorCopiesTheRingSafelyWhileItIsBeingWritten)
{
    FreshMidiRing ring;
    MidiMonitor monitor;
    std::atomic<bool> done { false };

    // The thread works on the ring and the flag by reference, so it has to be joined before either
    // goes out of scope.
    std::thread audio (
        [&]
        {
            const juce::uint8 sysex[] = { 0xf0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0xf7 };
            const juce::MidiMessage longMessage (sysex, (int) sizeof (sysex));
            const auto controller = juce::MidiMessage::controllerEvent (1, 7, 64);

            // Every third message is long. The ring's twenty slots are not a multiple of three, so
            // each slot changes between kinds: one that gets messages 0, 20, 40 and 60 holds a
            // long one, two controllers and a long one again.
            for (int i = 0; ! done; ++i)
                ring.shared->recordRecentMidi (i % 3 == 0 ? longMessage : controller);
        });

    int seen = 0, malformed = 0;
    const auto until = juce::Time::getMillisecondCounter() + 300;

    while (juce::Time::getMillisecondCounter() < until)
    {
        for (const auto& m : monitor.takeSnapshot().newestFirst)
        {
            ++seen;
            const auto* data = m.getRawData();
            // A whole message starts with a status byte, 0x80 or above, and has the length that
            // byte calls for, three bytes for a controller. A copy mixed from two messages of
            // different length would break this.
            malformed +=
                data[0] >= 0x80 && juce::MidiMessage::getMessageLengthFromFirstByte (data[0]) == m.getRawDataSize() ? 0
                                                                                                                    : 1;
        }
    }

    done = true;
    audio.join();
    // Without this the test would also pass if every snapshot had come back empty.
    EXPECT_GT (seen, 0);
    EXPECT_EQ (malformed, 0);

    for (int cc = 0; cc < 5; ++cc)
        ring.shared->recordRecentMidi (juce::MidiMessage::controllerEvent (2, cc, 1));

    const auto rested = monitor.takeSnapshot().newestFirst;
    ASSERT_GE (rested.size(), 5);

    // Controllers 0 to 4 were written in that order, so row 0 holds 4 and row 4 holds 0.
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ (rested[r].getControllerNumber(), 4 - r);
}

TEST (ParameterEditor, NarrowingAModulatedParameterKeepsItsBaseValueInOneGesture)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    HostedParam h ("Mix");
    h.param.setNormalisedValue (0.5f, true, 0.0);
    h.param.setModulationOffset (0.3f); // heard at 0.8 this moment
    // Drops whatever the set-up reported, so that the gesture check after the first drag speaks of
    // that drag alone.
    h.ear.gestures.clear();

    ParameterEditor editor (&h.param);
    OnScreen shown (editor, { 200, 200, 420, 400 });
    EXPECT_EQ (editor.getShownName(), "Mix");
    auto& slider = editor.getRangeSlider();
    PeerMouse mouse (editor);

    // Base 0.5 and heard 0.8 both lie inside the new range of about 0 to 0.9, so narrowing gives
    // no reason to move the base.
    mouse.drag (thumbPosition (slider, 1.0), thumbPosition (slider, 0.9));
    EXPECT_NEAR (h.param.getCurrentRange().end, 0.9f, 0.03f);
    EXPECT_NEAR (h.param.getValue(), 0.5f, 1.0e-4f) << "the base value moved to where the modulation was";
    EXPECT_TRUE (h.heardOneGesturePair());

    // Narrowed below the base value, the base comes within the range.
    mouse.drag (thumbPosition (slider, 0.9), thumbPosition (slider, 0.3));
    // 0.3 is less than the base of 0.5, so the base is pulled down to the new upper end and no
    // further.
    EXPECT_NEAR (h.param.convertFrom0to1 (h.param.getValue()), h.param.getCurrentRange().end, 0.01f);
    EXPECT_TRUE (h.heardOneGesturePair());
}
