/*
 * Drives the synth editor's widgets with simulated presses, drags, menu results and spring steps,
 * then checks what arrives in the synth's notes, parameters, voices and effect slots, and what
 * gets drawn. Audio advances through explicit render calls, and asynchronous changes through an
 * explicit message dispatch, a timed message loop or a wait on a condition, so a test has to pump
 * the right one before it looks at a result. Widgets and rig share the same synth object, which
 * lets a test edit on one side and observe on the other. Small helpers in the anonymous namespaces
 * measure pitch, search menus and state trees, and take pictures of components.
 */
#include "synth/SynthRig.h"
#include "ui/style/WidgetRig.h"
#include "ui/style/WidgetTestRig.h"

#include "core/hosting/EffectsHost.h"
#include "core/modulation/ADSRMod.h"
#include "core/shared/MySharedData.h"
#include "ui/editor/synth/ADSR_GenGraph.h"
#include "ui/editor/synth/EffectsRack.h"
#include "ui/editor/synth/MidiModSelectUI.h"
#include "ui/editor/synth/SynthPerformanceWidgets.h"
#include "ui/editor/synth/SynthVoiceEditor.h"
#include "ui/editor/synth/XYSynthPad.h"
#include "ui/style/BM_MidiKeyboardComponent.h"
#include "ui/style/ParameterEditor.h"

#include "core/hosting/HostingFixtures.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

using namespace tarnwick;
using namespace std::chrono_literals;
using P = TarnwickSynthAP;

namespace
{
/** The synth with one sine oscillator sounding. */
void oneSine (SynthRig& rig)
{
    // Wave type and solo both concern oscillator 0, so a measured pitch comes from one waveform
    // and no second oscillator can blur it.
    rig.synth.setOscWaveType (0, 0);
    rig.soloOscillator (0);
}

// Turns a fraction of the pad's width into a press and returns the pitch in Hz of the audio
// rendered while it is held. Messages are dispatched before rendering so that anything the press
// posted has taken effect. The 600 ms rendered after the release let the note die away, otherwise
// its tail would mix into the next press when calls follow each other.
double pitchOfPress (SynthRig& rig, XYSynthPad& pad, float fraction)
{
    test::Press press (pad, { fraction * (float) pad.getWidth(), 50.0f });
    ProcessorRig::dispatchPendingMessages();
    const auto heard = rig.rig.render (400ms);
    press.release();
    rig.rig.render (600ms);
    return pitchOf (heard.section (0.15));
}
} // namespace

//==================================================================================================
TEST (XYSynthPad, PlaysTheDefaultScaleAcrossTwoOctaves)
{
    // The pad writes to the synth's own keyboard state, so a press is heard through the same path
    // as a played key. The order matters: the messages pending from construction are delivered
    // before the first press, or they could change the scale during it.
    SynthRig rig;
    oneSine (rig);
    XYSynthPad pad (rig.synth.keyboardState);
    pad.setSize (400, 200);
    ProcessorRig::dispatchPendingMessages(); // the selectors' final choices

    // The width spans 24 semitones from note 48. Fraction 0.5625 is 48 + 13.5 = 61.5, which sounds
    // as note 63 (311.1 Hz), the next step of the scale, while 0.51 is 60.24 and still sounds as
    // 60 (261.6 Hz).
    const std::pair<float, double> presses[] = {
        { 0.01f, 130.8 }, { 0.51f, 261.6 }, { 0.5625f, 311.1 }, { 0.99f, 523.3 }
    };

    // A tolerance of 0.5 % is about 9 cents, far less than a semitone, so a neighbouring note
    // cannot pass.
    for (const auto& [fraction, hz] : presses)
        EXPECT_NEAR (pitchOfPress (rig, pad, fraction), hz, hz * 0.005) << fraction;

    // The spot played last sounds again on the next press.
    EXPECT_NEAR (pitchOfPress (rig, pad, 0.99f), 523.3, 2.6);
}

TEST (XYSynthPad, AQuickTapLeavesNoNoteHeld)
{
    // No audio is rendered here: the pad's sounding note and the keyboard state are enough to show
    // a stuck note.
    SynthRig rig;
    XYSynthPad pad (rig.synth.keyboardState);
    pad.setSize (400, 200);
    ProcessorRig::dispatchPendingMessages();

    {
        // The press lands at half the width and the drag at three quarters, which are different
        // notes, so the tap also covers a change of note that is still pending when the button
        // goes up.
        test::Press press (pad, { 200.0f, 50.0f });
        press.dragTo ({ 300.0f, 60.0f });
        press.release(); // before any change message is delivered
    }

    // Messages left over from the press and the drag arrive only now, after the release. They must
    // not start a note again, because no further release would end it.
    ProcessorRig::dispatchPendingMessages();
    EXPECT_EQ (pad.getSoundingNote(), -1);

    for (int note = 0; note < 128; ++note)
        EXPECT_FALSE (rig.synth.keyboardState.isNoteOn (1, note)) << note;

    // A note held when the pad goes is released with it.
    auto held = std::make_unique<XYSynthPad> (rig.synth.keyboardState);
    held->setSize (400, 200);
    test::Press press (*held, { 200.0f, 50.0f });
    // The number is read while the pad still exists, since it is needed after the reset to ask the
    // keyboard state about that note.
    const int note = held->getSoundingNote();
    ASSERT_GE (note, 0);
    held.reset();
    EXPECT_FALSE (rig.synth.keyboardState.isNoteOn (1, note));
}

TEST (XYSynthPad, SnapsUpwardsToTheScaleOfTheKey)
{
    // Inverse of the pad's mapping from position to pitch: the middle of the pad is 60 + key, and
    // the range is the number of semitones to either side. For pitch 61.5, key 0 and range 12 it
    // gives 1.5 / 24 + 0.5 = 0.5625.
    const auto at = [] (float pitch, int key, int range)
    { return (pitch - 60.0f - (float) key) / (2.0f * (float) range) + 0.5f; };
    using S = XYSynthPad;

    // The cases separate two steps: a position first falls to the semitone below it, then moves up
    // to the next note of the scale. So 61.7 in semitones plays 61, 60.25 in the pentatonic would
    // count as 60, and 63.5 in C major counts as 63 and plays 64. With key 9 the pad's middle is
    // 69, which is the key note and stays put.
    const std::tuple<float, int, int, int, float> cases[] = {
        // position's pitch, key, range, scale, pitch played
        { 48.0f, 0, 12, S::minorPentatonic, 48.0f }, { 60.0f, 0, 12, S::minorPentatonic, 60.0f },
        { 72.0f, 0, 12, S::minorPentatonic, 72.0f }, { 61.5f, 0, 12, S::minorPentatonic, 63.0f },
        { 60.25f, 0, 12, S::noScale, 60.25f },       { 61.7f, 0, 12, S::semitones, 61.0f },
        { 69.0f, 9, 36, S::minorPentatonic, 69.0f }, { 63.5f, 0, 24, S::major, 64.0f },
    };

    for (const auto& [pitch, key, range, scale, played] : cases)
        EXPECT_NEAR (S::pitchFor (at (pitch, key, range), key, range, scale), played, 1e-3f) << pitch << " " << scale;
}

TEST (XYSynthPad, WithoutAScaleTheFractionBecomesPitchBend)
{
    SynthRig rig;
    XYSynthPad pad (rig.synth.keyboardState);
    // At 480 pixels for 24 semitones, one semitone is 20 pixels wide, so the quarter semitone
    // pressed below is 5 pixels right of the middle.
    pad.setSize (480, 200);
    pad.pitchBendTarget = rig.synth.getParam (P::pitchBendParam);
    pad.scaleSelector.setSelectedId (XYSynthPad::noScale, juce::dontSendNotification);
    ProcessorRig::dispatchPendingMessages();
    // The dispatch above delivers the selectors' own pending choices, which may replace the scale,
    // so the choice is made once more after it.
    pad.scaleSelector.setSelectedId (XYSynthPad::noScale, juce::dontSendNotification);

    test::Press press (pad, { (0.5f + 0.25f / 24.0f) * 480.0f, 50.0f }); // 60.25
    // Pitch 60.25 splits into the whole note 60 and a remainder of 0.25. The remainder is written
    // to the bend parameter as -0.5, not as 0.25, so the parameter's centre does not mean an
    // unbent note here.
    EXPECT_EQ (pad.getSoundingNote(), 60);
    EXPECT_NEAR (rig.synth.getParam (P::pitchBendParam)->getPlainValue(), -0.5f, 1e-3f);
    press.release();
}

//==================================================================================================
TEST (PitchWheel, SpringsBackToTheCentreValue)
{
    SynthRig rig;
    auto& synth = rig.synth;
    auto* bend = synth.getParam (P::pitchBendParam);
    PitchWheel wheel ("Pitch", bend, &synth.getSynthesiser());
    wheel.setSize (30, 120);

    // The wheel's effect is read from a playing note, so one has to exist first; the assertion
    // below stops the test before getNote (0) is used on an empty instrument.
    rig.rig.noteOn (60);
    rig.rig.renderSamples (512);
    ASSERT_EQ (synth.getInstrument().getNumPlayingNotes(), 1);

    // The wheel's value reaches the note with the next block, among its MIDI, as a host's bend does.
    const auto bendHeard = [&]
    {
        rig.rig.renderSamples (512);
        return synth.getInstrument().getNote (0).pitchbend.as14BitInt();
    };

    // MIDI pitch bend has 14 bits: the centre value 0 is sent as 8192 and the top value 1 as
    // 16383, the largest number that fits.
    wheel.sendPitchBend();
    EXPECT_EQ (bendHeard(), 8192) << "at rest";

    bend->setPlainValue (1.0f);
    wheel.sendPitchBend();
    EXPECT_EQ (bendHeard(), 16383);

    int steps = 0;
    float expected = 1.0f;

    // Each step leaves 70 % of the deflection: 1, 0.7, 0.49, 0.343 and so on. Multiplying alone
    // would take far longer to arrive at exactly zero, so the wheel has to jump to the centre once
    // it is close. The limit of 50 only keeps a wheel that never arrives from hanging the test.
    do
    {
        wheel.springStep();
        expected *= 0.7f;
        ++steps;

        // The step that jumps to zero is left out of the comparison, because the plain product is
        // still slightly above zero there.
        if (! juce::exactlyEqual (bend->getPlainValue(), 0.0f))
        {
            EXPECT_NEAR (bend->getPlainValue(), expected, 1e-3f) << steps;
        }
    } while (! juce::exactlyEqual (bend->getPlainValue(), 0.0f) && steps < 50);

    EXPECT_EQ (bend->getPlainValue(), 0.0f);
    EXPECT_LT (steps, 20);
    // The step that ends the movement must send a bend too. If it only set the parameter, the note
    // would stay detuned by the last value sent before it.
    EXPECT_EQ (bendHeard(), 8192) << "last message";

    // Without a synthesiser the wheel still springs back.
    PitchWheel alone ("Pitch", bend, nullptr);
    // Starting from the negative end covers the other direction. The run above needed fewer than
    // 20 steps from full deflection, so 20 are enough here.
    bend->setPlainValue (-1.0f);
    for (int i = 0; i < 20; ++i)
        alone.springStep();
    EXPECT_EQ (bend->getPlainValue(), 0.0f);
}

TEST (PitchWheel, ANoteReleasedWhileTheWheelMovesEnds)
{
    // Poly and mono mode are both run, each with a fresh rig, so that no note or lock state
    // carries over from one to the other.
    for (const bool poly : { true, false })
    {
        SynthRig rig;
        auto& synth = rig.synth;
        synth.setPolyMode (poly);
        auto* bend = synth.getParam (P::pitchBendParam);
        PitchWheel wheel ("Pitch", bend, &synth.getSynthesiser());

        rig.rig.noteOn (60);
        rig.rig.render (300ms);

        // The voices' lock is held on another thread, as a wheel step or a rebuild of the voices holds it,
        // for the block that brings the note-off.
        std::mutex handOver;
        std::condition_variable changed;
        bool held = false, release = false;
        std::thread holder (
            [&]
            {
                // The voices' lock is taken first and stays locked during the wait below, since
                // waiting on the condition gives up only handOver. It is freed when the thread's
                // function ends.
                const juce::ScopedLock sl (synth.getSynthesiser().getVoicesLock());
                std::unique_lock lock (handOver);
                held = true;
                changed.notify_all();
                changed.wait (lock, [&] { return release; });
            });

        {
            // Going on before held is set could let the block run with the lock still free, and
            // the test would then pass without meeting the conflict.
            std::unique_lock lock (handOver);
            changed.wait (lock, [&] { return held; });
        }

        // The bend, the note-off and the block all happen while the other thread owns the voices'
        // lock. The block must return without waiting for that lock: the holder is released only
        // further down, so a wait here would never end.
        bend->setPlainValue (0.6f);
        wheel.sendPitchBend();
        rig.rig.noteOff (60);
        rig.rig.renderSamples (512);

        {
            // The flag is changed under the mutex, so the holder cannot check it, find it false
            // and then miss the notification.
            const std::scoped_lock lock (handOver);
            release = true;
        }

        changed.notify_all();
        // After the join the voices' lock is free again, and the thread no longer touches the
        // flags, which are local to this loop pass.
        holder.join();

        // The wheel springs back from 0.6 with a block after each step, so bends keep arriving
        // after the note-off and must not keep the note alive.
        for (int step = 0; step < 20; ++step)
        {
            wheel.springStep();
            rig.rig.renderSamples (512);
        }

        // Two seconds let the release run out before the level is measured. Silence and the two
        // note counts are checked separately, since a note can be inaudible and still be listed by
        // the instrument.
        rig.rig.render (2s);
        EXPECT_LT (rmsDb (rig.rig.render (200ms)), -90.0) << (poly ? "poly" : "mono");
        EXPECT_EQ (synth.getInstrument().getNumPlayingNotes(), 0) << (poly ? "poly" : "mono");
        EXPECT_EQ (synth.getInstrument().getNumHeldNotes(), 0) << (poly ? "poly" : "mono");
    }
}

TEST (MPE_NoteDisplay, DrawsNotesInsideTheKeyboardOnly)
{
    SynthRig rig;
    BM_MidiKeyboardComponent keyboard (rig.synth.keyboardState, BM_MidiKeyboardComponent::horizontalKeyboard);
    keyboard.setBounds (0, 0, 600, 120);
    MPE_NoteDisplay display (rig.synth.getInstrument(), keyboard);
    display.setBounds (keyboard.getBounds());

    // The notes are built by hand and passed straight to discFor, so the geometry is tested
    // without anything playing.
    juce::MPENote inside;
    inside.initialNote = 60;
    inside.pressure = juce::MPEValue::centreValue();
    inside.timbre = juce::MPEValue::minValue();
    const auto disc = display.discFor (inside);
    ASSERT_TRUE (disc.has_value());
    // Timbre sets the height and pressure the size: the lowest timbre puts the centre at 80 of the
    // 120 pixels, and half pressure gives a disc 30 pixels wide.
    EXPECT_NEAR (disc->getCentreY(), 80.0f, 0.5f);
    EXPECT_NEAR (disc->getWidth(), 30.0f, 0.5f);

    // Zero pressure still yields a disc, only with no width. An empty result is kept for notes
    // that lie off the keyboard.
    inside.pressure = juce::MPEValue::minValue();
    EXPECT_EQ (display.discFor (inside)->getWidth(), 0.0f);

    juce::MPENote outside = inside;
    // Note 127 lies beyond the keys that fit into 600 pixels. The bend is set to zero so that the
    // key alone decides the position.
    outside.initialNote = 127;
    outside.totalPitchbendInSemitones = 0;
    EXPECT_FALSE (display.discFor (outside).has_value());

    // Painting copies the notes under the instrument's lock while they come and go. A note arrives as on the
    // audio thread, under the voices' lock first.
    {
        const juce::ScopedLock sl (rig.synth.getSynthesiser().getVoicesLock());
        rig.synth.getInstrument().noteOn (1, 60, juce::MPEValue::from7BitInt (100));
    }

    // The voices' lock was released at the end of the block above, so the snapshot paints with the
    // note present and has to take whatever lock it needs by itself.
    auto image = display.createComponentSnapshot (display.getLocalBounds());
    EXPECT_TRUE (image.isValid());
}

//==================================================================================================
TEST (SynthVoiceEditor, SplitsThePitchIntoSlidersThatAddUp)
{
    using S = SynthVoiceEditor;
    // Each case holds the pitch, the split shown before and the split expected. 13.5 becomes 12 +
    // 1 + 0.50. The octave stops at 2, so 36 becomes 24 + 11 + 0.99 = 35.99, the nearest the
    // sliders can show. In the last case octave 1 is already shown and is kept, giving 12 - 0.50 =
    // 11.5.
    const std::tuple<float, S::PitchSplit, S::PitchSplit> cases[] = {
        { 13.5f, {}, { 1, 1, 50 } },  { -0.25f, {}, { 0, 0, -25 } },    { 1.0f, {}, { 0, 1, 0 } },
        { 36.0f, {}, { 2, 11, 99 } }, { -36.0f, {}, { -2, -11, -99 } }, { 11.5f, { 1, 0, 0 }, { 1, 0, -50 } },
    };

    for (const auto& [pitch, shown, expected] : cases)
    {
        const auto split = S::splitPitch (pitch, shown);
        // The tolerance is just over one cent because the two extreme pitches, 36 and -36, are
        // missed by exactly 0.01.
        EXPECT_NEAR (split.pitch(), pitch, 0.0101f) << pitch;
        EXPECT_LE (std::abs (split.semis), 11) << pitch;
        EXPECT_LE (std::abs (split.cents), 99) << pitch;
        EXPECT_LE (std::abs (split.octave), 2) << pitch;
        EXPECT_EQ (split, expected) << pitch;
    }
}

TEST (SynthVoiceEditor, ShowsThePitchAndWaveWithoutWritingThem)
{
    SynthRig rig;
    // The sliders can show at most 35.99, so a panel that wrote its display back to the parameter
    // would turn 36 into 35.99 and be caught by the exact comparison below.
    rig.setPlain (P::oscPitchParam + 1, 36.0f);
    rig.synth.setOscWaveType (1, 3);
    SynthVoiceEditor panel (&rig.synth);
    panel.setSize (311, 134);
    panel.selectOscillator (1);
    ProcessorRig::runMessageLoop (100ms);

    EXPECT_EQ (rig.synth.getParam (P::oscPitchParam + 1)->getPlainValue(), 36.0f);
    EXPECT_EQ (panel.waveforms.selectedIndex, 3);
    EXPECT_EQ (rig.synth.getOscWaveType (1), 3);
    EXPECT_EQ (panel.octave.getPlainValue(), 2.0f);

    // The user's choices: the icon picked is the wave, and a pitch slider moves the pitch.
    panel.waveforms.choose (6);
    ProcessorRig::dispatchPendingMessages();
    // The index passed to choose counts from one while wave types count from zero: choosing 6
    // gives wave 5, and choosing 1 gives wave 0.
    EXPECT_EQ (rig.synth.getOscWaveType (1), 5);
    panel.waveforms.choose (1);
    ProcessorRig::dispatchPendingMessages();
    EXPECT_EQ (rig.synth.getOscWaveType (1), 0);

    // The semitone and cent sliders still show 11 and 99, so moving the octave to 0 gives 0 + 11 +
    // 0.99 = 11.99. Once the user edits, the pitch is the sum of the sliders, and the original 36
    // is no longer kept.
    panel.octave.setNormalisedValue (panel.octave.convertTo0to1 (0.0f), true, 0.0);
    ProcessorRig::runMessageLoop (50ms);
    EXPECT_NEAR (rig.synth.getParam (P::oscPitchParam + 1)->getPlainValue(), 11.99f, 1e-3f);
}

TEST (SynthOscScope, LeavesTheQueueAtTheProcessorsSize)
{
    SynthRig rig;
    auto& queue = *rig.synth.scopeQueue;
    std::vector<float> block (100000, 0.25f);
    queue.push (block.data(), (int) block.size());
    // The count after this large push is the yardstick. The same push is repeated once the scope
    // has its size, and a queue resized to the scope's 311 points would then report a different
    // number.
    const int capacity = queue.getNumReady();

    SynthOscScope scope (&rig.synth);
    scope.setSize (311, 121);
    EXPECT_EQ (scope.getRingSize(), 311);
    EXPECT_EQ (scope.getTrace().getWidth(), 311);

    queue.push (block.data(), (int) block.size());
    EXPECT_EQ (queue.getNumReady(), capacity);

    scope.setSize (50, 121); // too narrow: keeps the ring and the image
    EXPECT_EQ (scope.getRingSize(), 311);
}

TEST (SynthOscScope, SkipsOnlyFramesThatWouldDrawTheSame)
{
    // Two scopes fed the same samples: one paints at every frame, the other only when it says its picture
    // changed. What the second shows must always be what the first draws, while a trace moves and after it
    // has gone silent.
    SynthRig skippingRig, paintingRig;
    SynthOscScope skipping (&skippingRig.synth), painting (&paintingRig.synth);
    test::OnScreen shownA (skipping, { 100, 100, 311, 121 });
    test::OnScreen shownB (painting, { 100, 100, 311, 121 });

    tarnwick::testing::SkippedFrames frames;

    // Frames 0 to 19 carry a sine that shifts by 7 samples, or 0.35 radians, per frame, so the
    // picture keeps changing. From frame 20 on the samples are zero, and the scope can come to
    // rest.
    for (int frame = 0; frame < 60; ++frame)
    {
        std::vector<float> samples ((size_t) skipping.getRingSize(), 0.0f); // a whole trace a frame

        if (frame < 20)
            for (size_t i = 0; i < samples.size(); ++i)
                samples[i] = 0.5f * std::sin (0.05f * (float) (i + 7 * (size_t) frame));

        for (auto* rig : { &skippingRig, &paintingRig })
            rig->synth.scopeQueue->push (samples.data(), (int) samples.size());

        ASSERT_TRUE (frames.showSameAs (skipping, painting, frame)) << frame;
    }

    // The trail takes a dozen more steps to fade once the trace stops changing; then the scope rests.
    EXPECT_EQ (frames.lastRepaint, 20 + 12);
    // The last repaint is at frame 32. Frames 0 to 32 are 33 repaints, which leaves 60 - 33 = 27
    // skipped frames. A change in how long the trail takes to fade moves both numbers.
    EXPECT_EQ (frames.skipped, 60 - 33);
}

//==================================================================================================
TEST (EnvelopeGraph, DragsSlopesAndSustainWithinRange)
{
    ADSRMod envelope;
    ADSR_GenGraph graph (&envelope);
    graph.setSize (200, 100);
    // Both values start in the middle so that a drag has room in either direction.
    envelope.sustain.setNormalisedValue (0.5f, false, 0.0);
    envelope.attackSlope.setNormalisedValue (0.5f, false, 0.0);
    const auto image = graph.createComponentSnapshot (graph.getLocalBounds()); // works out the segments
    ASSERT_TRUE (image.isValid());

    // Hovers, then presses and drags vertically at one x, and returns the segment found there. The
    // move comes first because hovering picks the segment, as with a real mouse; y starts at 50,
    // halfway down the graph.
    const auto dragOn = [&] (float x, float dy)
    {
        graph.mouseMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, 50.0f }, {}, 0.0f,
                                           0.0f, 0.0f, 0.0f, 0.0f, &graph, &graph, juce::Time::getCurrentTime(),
                                           { x, 50.0f }, juce::Time::getCurrentTime(), 1, false));
        test::Press press (graph, { x, 50.0f });
        press.dragTo ({ x, 50.0f + dy });
        press.release();
        return graph.getHoveredSegment();
    };

    EXPECT_EQ (dragOn (185.0f, 20.0f), ADSR_GenGraph::sustainSegment + 1) << "the release";
    // The three times share 80 % of the width, and this point lies a further 10 % left of the
    // release's share. If the release were a quarter of the total, x would be 200 * (1 - 0.1 -
    // 0.2) = 140. Computing it from the envelope keeps the test valid when the default times
    // change.
    const auto sustainX =
        200.0f
        * (1.0f - 0.1f - 0.8f * envelope.releaseMs / (envelope.attackMs + envelope.decayMs + envelope.releaseMs));
    EXPECT_EQ (dragOn (sustainX, 20.0f), ADSR_GenGraph::sustainSegment);
    // Twenty of 100 pixels downwards take 0.2 off the 0.5. The result also shows that the earlier
    // drag on the release left the sustain alone, or it would be 0.1 by now.
    EXPECT_NEAR (envelope.sustain.getNormalisedValue(), 0.3f, 1e-3f);
    // The drag goes far below the graph, and the slope has to stop at 1. Dragging down raises a
    // slope, whereas it lowers the sustain.
    dragOn (2.0f, 500.0f);
    EXPECT_EQ (envelope.attackSlope.getNormalisedValue(), 1.0f);
}

TEST (EnvelopeGraph, WithoutEnvelopeOrVoicesDrawsOnlyItsBackground)
{
    ADSR_GenGraph empty (nullptr);
    empty.setSize (150, 100);
    EXPECT_TRUE (empty.createComponentSnapshot (empty.getLocalBounds()).isValid());
    test::Press press (empty, { 10.0f, 10.0f });
    press.dragTo ({ 10.0f, 80.0f });
    press.release();

    // This synth is never prepared, so the graph may find no voice whose envelope it could show or
    // edit.
    TarnwickSynthAP unprepared;
    const int voices = unprepared.getNumVoices();
    Add_Synth_ADSR_UI graph (&unprepared, Add_Synth_ADSR_UI::amplitudeEnvelope);
    graph.setSize (150, 100);
    const float before = unprepared.getParam (P::sustainParam)->getValue();
    test::Press onGraph (graph, { 75.0f, 50.0f });
    onGraph.dragTo ({ 75.0f, 90.0f });
    onGraph.release();

    // The parameter has to stay unchanged only if there really were no voices; with voices present
    // the drag may edit the sustain.
    if (voices == 0)
    {
        EXPECT_EQ (unprepared.getParam (P::sustainParam)->getValue(), before);
    }
}

TEST (EnvelopeGraph, SynthVariantCopiesEditsToTheSynth)
{
    SynthRig rig;
    Add_Synth_ADSR_UI graph (&rig.synth, Add_Synth_ADSR_UI::filterEnvelope);
    graph.setSize (200, 100);
    // Painting works out the segments, so it has to come before the mouse looks for one.
    graph.createComponentSnapshot (graph.getLocalBounds());
    auto* env = rig.synth.getVoice (0)->filterEnv.get();
    const float start = env->attackSlope.getNormalisedValue();

    graph.mouseMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 2.0f, 50.0f }, {}, 0.0f,
                                       0.0f, 0.0f, 0.0f, 0.0f, &graph, &graph, juce::Time::getCurrentTime(),
                                       { 2.0f, 50.0f }, juce::Time::getCurrentTime(), 1, false));
    test::Press press (graph, { 2.0f, 50.0f });
    press.dragTo ({ 2.0f, 60.0f });
    press.release();

    ProcessorRig::runMessageLoop (50ms);
    // Ten of 100 pixels add 0.1 to the slope, capped at 1 in case the envelope's default is
    // already near the top.
    const float expected = juce::jmin (1.0f, start + 0.1f);
    EXPECT_NEAR (rig.synth.getParam (P::filterAttackSlopeParam)->getNormalisedValue(), expected, 1e-3f);
    // The start value came from voice 0. Checking voice 5 as well as the parameter shows that the
    // edit reaches the other voices and is not confined to one envelope.
    EXPECT_NEAR (rig.synth.getVoice (5)->filterEnv->attackSlope.getNormalisedValue(), expected, 1e-3f);
}

//==================================================================================================
TEST (MidiModRouting, FollowsTheSynthAndKeepsRanges)
{
    SynthRig rig;
    auto& synth = rig.synth;
    synth.setMPEEnabled (true);
    // A range narrower than the full one is set up before the panel opens, because filling the
    // sliders from a parameter could otherwise reset it unnoticed.
    synth.getParam (P::filterResParam)->setCurrentRange (2.0f, 5.0f);
    synth.addModSourceTarget (aftertouchSource, P::filterResParam);

    MidiModSelectUI routing;
    routing.setSize (323, 143);
    routing.setProcessor (&synth);
    routing.refresh();
    EXPECT_TRUE (routing.mpeSwitch.getToggleState());
    EXPECT_TRUE (routing.sourceButtons[mpeXSource]->isEnabled());

    // A triggered click is delivered as a message, so the table changes only after the dispatch
    // that follows.
    routing.sourceButtons[aftertouchSource]->triggerClick();
    ProcessorRig::dispatchPendingMessages();
    ASSERT_EQ (routing.table.getNumRows(), 1);
    EXPECT_EQ (routing.table.getSelectedEntry(), synth.getParam (P::filterResParam));
    EXPECT_EQ (synth.getParam (P::filterResParam)->getCurrentRange().start, 2.0f) << "showing keeps the range";
    EXPECT_EQ (synth.getParam (P::filterResParam)->getCurrentRange().end, 5.0f);

    // An empty list edits nothing of the list shown before, and Delete with no row does nothing.
    routing.sourceButtons[noteOffSource]->triggerClick();
    ProcessorRig::dispatchPendingMessages();
    EXPECT_EQ (routing.table.getNumRows(), 0);
    EXPECT_EQ (routing.table.getSelectedEntry(), nullptr);
    // With no row selected, the value slider falls back to a parameter owned by the table. Were it
    // still attached to the filter resonance, moving it would edit an entry that is no longer
    // shown.
    EXPECT_EQ (routing.table.valueSlider.getParameter(), &routing.table.value);
    routing.table.deleteKeyPressed (0);
    routing.table.deleteKeyPressed (-1);
    // The aftertouch list is checked because it was the one shown before; a delete acting on a
    // stale list would have emptied it.
    EXPECT_EQ (synth.getModSourceList (aftertouchSource)->size(), 1);

    // The add menu offers every parameter as item 10001 + its index; a dismissed menu adds nothing.
    int filterFreqItem = 0, items = 0;

    const auto addMenu = routing.table.createAddMenu();

    for (juce::PopupMenu::MenuItemIterator it (addMenu); it.next();)
    {
        // Headers and separators are passed over, since they have no parameter behind them and 0 -
        // 10001 would be a negative index.
        if (it.getItem().isSectionHeader || it.getItem().itemID == 0)
            continue;

        ++items;
        EXPECT_EQ (it.getItem().text, synth.getParam (it.getItem().itemID - 10001)->getName (1024));

        if (it.getItem().itemID == 10001 + P::filterFreqParam)
            filterFreqItem = it.getItem().itemID;
    }

    EXPECT_GT (items, 20);
    // A popup menu reports 0 when it is dismissed, so 0 must never be taken for an item.
    routing.table.addFromMenu (0);
    EXPECT_EQ (routing.table.getNumRows(), 0);

    // Adding selects the new row; the amount runs from -1 to 1.
    routing.table.addFromMenu (filterFreqItem);
    ASSERT_EQ (routing.table.getNumRows(), 1);
    EXPECT_EQ (routing.table.getSelectedEntry(), synth.getParam (P::filterFreqParam));
    EXPECT_EQ (routing.table.getSelectedRow(), 0);
    // Normalised 0 is the lower end of a range from -1 to 1, so the depth stored with the
    // parameter becomes -1.
    routing.table.modAmount.setNormalisedValue (0.0f, true, 0.0);
    ProcessorRig::dispatchPendingMessages();
    EXPECT_NEAR (synth.getParam (P::filterFreqParam)->perNoteDepth, -1.0f, 1e-4f);
    routing.table.addTarget (P::filterFreqParam);
    EXPECT_EQ (routing.table.getNumRows(), 1) << "a duplicate is ignored";
    routing.table.deleteKeyPressed (0);
    EXPECT_EQ (synth.getModSourceList (noteOffSource)->size(), 0);

    // MPE off: "X" and "Y" are disabled, and a reopened panel shows what the synth has.
    routing.mpeSwitch.triggerClick();
    ProcessorRig::dispatchPendingMessages();
    EXPECT_FALSE (synth.isMPEEnabled());
    EXPECT_FALSE (routing.sourceButtons[mpeYSource]->isEnabled());
    // The synth is switched behind the first panel's back, so the second one can show the right
    // state only by reading it from the synth.
    synth.setMPEEnabled (true);
    MidiModSelectUI reopened;
    reopened.setProcessor (&synth);
    reopened.refresh();
    EXPECT_TRUE (reopened.mpeSwitch.getToggleState());
}

//==================================================================================================
namespace
{
// Searches submenus too and returns the id of the first item with that text. When nothing matches
// it returns 0, which a menu handler takes for a dismissed menu.
int itemIdNamed (const juce::PopupMenu& menu, const juce::String& name)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().text == name)
            return it.getItem().itemID;

    return 0;
}

// Depth-first search below the given tree; the root itself is not compared. A child is tested
// before its own children, and an invalid tree is returned when the type is absent.
juce::ValueTree findChild (const juce::ValueTree& tree, const juce::Identifier& type)
{
    for (const auto& child : tree)
    {
        if (child.hasType (type))
            return child;

        if (auto found = findChild (child, type); found.isValid())
            return found;
    }

    return {};
}

// Collects the names of the loadable effects. Ids up to lastSortItem belong to the menu's sorting
// commands, and items that open a submenu are only its headings, so both are left out.
juce::StringArray effectNames (const juce::PopupMenu& menu)
{
    juce::StringArray names;

    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().itemID > EffectSelector::lastSortItem && it.getItem().subMenu == nullptr)
            names.add (it.getItem().text);

    return names;
}
} // namespace

TEST (EffectPanel, MenuEntriesLoadTheEffectsTheyName)
{
    SynthRig rig;
    EffectsRack rack (rig.synth.getEffectsHost());
    rack.setSize (317, 381);
    auto& panel = rack.getPanel (0);
    EXPECT_EQ (panel.selector.getShownText(), "<load>");

    auto& effect = panel.getReferencer()->getEffect();
    // Returns an empty string for an empty slot, so it can be polled while an effect is still
    // being loaded.
    const auto loadedName = [&] { return effect.hasPlugin() ? effect.getPluginDescription().name : juce::String(); };
    const auto types = getSharedData()->getEffectPluginList();
    const auto menu = panel.selector.makeMenu();
    const auto names = effectNames (menu);
    ASSERT_GT (names.size(), 10) << menu.getNumItems();

    for (const auto& name : names)
    {
        if (name == "Limiter")
            continue;

        const auto id = itemIdNamed (menu, name);
        // The menu id is turned back into an entry of the plugin list, and its unique id is
        // compared. This shows that the right effect was loaded, not just one with a similar name.
        const auto wanted = types[juce::KnownPluginList::getIndexChosenByMenu (types, id)].uniqueId;
        panel.selector.handleMenuResult (id);
        // Loading finishes some time after the menu result is handled, so the test waits up to
        // five seconds for the expected effect before going on to the next.
        ASSERT_TRUE (tarnwick::testing::waitUntil (
            [&] { return effect.hasPlugin() && effect.getPluginDescription().uniqueId == wanted; }, 5000))
            << name << " loaded " << loadedName();
        EXPECT_NE (panel.selector.getShownText(), "<load>") << name;
    }

    panel.selector.handleMenuResult (itemIdNamed (menu, "Delay"));
    ASSERT_TRUE (tarnwick::testing::waitUntil ([&] { return loadedName() == "Delay"; }));
    // The synth's parameter names follow the load with a delay. The result of this wait is not
    // used, because the expectation below checks the same thing and prints the name on failure.
    tarnwick::testing::waitUntil (
        [&] { return rig.synth.getParam (P::firstEffectParam)->getName (100).startsWith ("(Delay) "); }, 3000);
    EXPECT_TRUE (rig.synth.getParam (P::firstEffectParam)->getName (100).startsWith ("(Delay) "))
        << rig.synth.getParam (P::firstEffectParam)->getName (100);

    const auto stored = findChild (rig.getState(), "effect0");
    ASSERT_TRUE (stored.isValid());
    EXPECT_TRUE (stored["pluginName"].toString().endsWith ("-4")) << stored["pluginName"].toString();
}

TEST (EffectPanel, ChoosesItsShapeAndFollowsANewSlot)
{
    SynthRig rig;
    auto* host = rig.synth.getEffectsHost();
    EffectPanel panel (host->getSlot (0));

    // The panel's shape decides its layout: tall and narrow shows four sliders, square shows the
    // pad, and lower shapes drop the pad.
    panel.setSize (80, 380);
    EXPECT_FALSE (panel.showsPad());
    EXPECT_EQ (panel.getNumSliders(), 4);
    EXPECT_EQ (panel.getSlider (0)->getName(), "-") << "an empty slot";
    EXPECT_FALSE (panel.powerButton->isEnabled());

    panel.setSize (200, 200);
    EXPECT_TRUE (panel.showsPad());
    EXPECT_TRUE (panel.pad.isVisible());

    panel.setSize (200, 90);
    EXPECT_TRUE (panel.selector.isVisible());
    EXPECT_FALSE (panel.pad.isVisible());
    // The slider is 200 pixels high and starts at 15, so in a panel of 90 its lower part is cut
    // off by the panel's edge.
    EXPECT_EQ (panel.getSlider (0)->getBounds(), juce::Rectangle<int> (0, 15, 200, 200));

    panel.setSize (300, 100); // wide and low: no room for a slider
    for (int i = 0; i < panel.getNumSliders(); ++i)
        EXPECT_FALSE (panel.getSlider (i)->isVisible()) << i;

    // On a change of slot the power switch, the pad and the sliders must all be attached anew. One
    // left behind would go on editing slot 0 while the panel shows slot 2.
    panel.setReferencer (host->getSlot (2).get());
    EXPECT_EQ (panel.getReferencer(), host->getSlot (2).get());
    EXPECT_EQ (panel.powerButton->getParameter(), &host->getSlot (2)->getEffect().enabledParam);
    EXPECT_EQ (panel.pad.xParam.get(), host->getSlot (2)->getParam (0));
    EXPECT_EQ (panel.getSlider (0)->getParameter(), host->getSlot (2)->getParam (0));
}

TEST (EffectsRack, SplitsItsWidthAmongFourPanels)
{
    EffectsHost host;
    EffectsRack rack (&host);
    EXPECT_EQ (host.getNumSlots(), 4);
    rack.setSize (402, 200);

    // A quarter of 402 is 100.5, so the left edges 0, 100.5, 201 and 301.5 are cut to whole
    // pixels. Each panel is 100 wide, which leaves one spare pixel after the second and one after
    // the fourth.
    const int xs[] = { 0, 100, 201, 301 };

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (rack.getPanel (i).getX(), xs[i]) << i;
        EXPECT_EQ (rack.getPanel (i).getWidth(), 100) << i;
        EXPECT_EQ (rack.getPanel (i).getReferencer(), host.getSlot (i).get()) << i;
    }

    EXPECT_EQ (rack.getTooltip(), "Effects Rack\nQuick control of an effects chain");
}

namespace
{
// Paints the component and its children into a transparent image of its own size, without needing
// a window. The component must have been given a size first.
juce::Image pictureOf (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

/** Every open parameter panel on the desktop, however deep in its window. */
std::vector<ParameterEditor*> openParameterPanels()
{
    std::vector<ParameterEditor*> found;
    // A std::function is used because the lambda has to call itself. The pointers collected are
    // not owned and stay valid only while the panels are open.
    std::function<void (juce::Component&)> search = [&] (juce::Component& c)
    {
        if (auto* panel = dynamic_cast<ParameterEditor*> (&c))
            found.push_back (panel);

        for (auto* child : c.getChildren())
            search (*child);
    };

    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        search (*juce::Desktop::getInstance().getComponent (i));

    return found;
}
} // namespace

TEST (EffectPanel, AnEmptySlotsPowerSwitchIsNotLit)
{
    SynthRig rig;
    EffectsRack rack (rig.synth.getEffectsHost());
    rack.setSize (317, 381);
    auto& panel = rack.getPanel (0);
    auto& enabled = panel.getReferencer()->getEffect().enabledParam;
    ASSERT_GT (enabled.getPlainValue(), 0.0f) << "an empty slot is switched on, ready for its effect";

    // The picture with the parameter on is compared with one where it is off. They must be equal,
    // so an empty slot looks unlit whatever its switch says.
    const auto empty = pictureOf (*panel.powerButton);
    enabled.setNormalisedValue (0.0f, false, 0.0);
    EXPECT_TRUE (tarnwick::testing::samePictures (empty, pictureOf (*panel.powerButton)));
    // The switch goes back on before the effect is loaded, as it was when the first picture was
    // taken.
    enabled.setNormalisedValue (1.0f, false, 0.0);

    panel.selector.handleMenuResult (itemIdNamed (panel.selector.makeMenu(), "Delay"));
    ASSERT_TRUE (tarnwick::testing::waitUntil ([&] { return panel.getReferencer()->hasPlugin(); }));
    ProcessorRig::dispatchPendingMessages();
    EXPECT_FALSE (tarnwick::testing::samePictures (empty, pictureOf (*panel.powerButton))) << "a loaded one is";
}

TEST (EffectPanel, TheParameterPanelOfAKnobNamesItsParameterAndClosesWhenTheSlotTakesAnotherEffect)
{
    SynthRig rig;
    EffectsRack rack (rig.synth.getEffectsHost());
    rack.setSize (317, 381);
    auto& panel = rack.getPanel (0);
    // Loads an effect by its menu name and waits until the slot reports it. A failed assertion
    // leaves only this lambda, so the test itself would carry on. The message loop at the end
    // gives the widgets time to follow the new effect.
    const auto load = [&] (const juce::String& name)
    {
        panel.selector.handleMenuResult (itemIdNamed (panel.selector.makeMenu(), name));
        ASSERT_TRUE (tarnwick::testing::waitUntil (
            [&]
            {
                auto& effect = panel.getReferencer()->getEffect();
                return effect.hasPlugin() && effect.getPluginDescription().name == name;
            },
            5000));
        ProcessorRig::runMessageLoop (200ms);
    };

    load ("Delay");
    auto* knob = panel.getSlider (0);
    ASSERT_NE (knob, nullptr);
    auto* timeParam = knob->getParameter();
    // The name is copied now, while the delay is loaded, because the knob will stand for another
    // parameter once the chorus is in the slot.
    const auto knobName = timeParam->getName (40);

    // The knob's own menu: "Mix Mods" would find no mixer for a slot's knob, so it is not offered.
    int mixItems = 0;
    const auto menu = BM_Slider::createContextMenu (timeParam, false, canShowModulationMixer (*knob, *timeParam));

    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        mixItems += it.getItem().itemID == BM_Slider::mixModsItem ? 1 : 0;

    EXPECT_EQ (mixItems, 0);

    // Handles the result as if the user had picked the item, so no menu has to be opened. The
    // panel opens through the message loop.
    BM_Slider::showMenuResult (BM_Slider::parameterEditorItem, knob);
    ProcessorRig::runMessageLoop (200ms);
    auto panels = openParameterPanels();
    ASSERT_EQ (panels.size(), 1u);
    EXPECT_EQ (panels[0]->getShownName(), knobName);
    EXPECT_TRUE (knobName.isNotEmpty());

    // A chorus takes the slot: the panel of the delay's parameter closes rather than narrow the chorus's.
    const auto chorusRange = [&] { return knob->getParameter()->getCurrentRange(); };
    load ("Chorus");
    ProcessorRig::runMessageLoop (300ms);
    EXPECT_TRUE (openParameterPanels().empty());
    // The current range must still begin where the full range does, which shows that closing the
    // panel left no narrowed limit on the new parameter.
    EXPECT_EQ (chorusRange().start, knob->getParameter()->getRange().start);
}
