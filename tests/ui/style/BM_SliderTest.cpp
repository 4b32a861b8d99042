/*
 * Drives BM_Slider with simulated presses, drags, double-clicks, keys and menu results, then
 * checks the bound parameter's value and the gestures the host heard. The usual path is to build a
 * HostedParam, bring it to a starting value, clear the recorded gestures so that the setup is not
 * counted, build the slider on the parameter, act and compare. The parameter is created before its
 * slider, so the slider goes first at the end of a scope; one test reverses this on purpose to see
 * the slider survive. Results that arrive through the message loop are checked only after
 * runMessages. Tests that depend on a real screen skip themselves when there is none.
 */
#include "ui/style/BM_Slider.h"
#include "core/shared/MySharedData.h"
#include "core/shared/Theme.h"
#include "effects/filters/PlainDefault.h"
#include "ui/style/WidgetTestRig.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::test;

namespace
{

/** The channel strip's volume: -80 to 6 dB, -12 dB at mid-travel, 0 dB by default. */
void makeVolume (MidiParam& volume)
{
    // A linear reading puts 0 dB at 80 / 86 = 0.93 of this range, while the skew puts mid-travel
    // at -12 dB. The two scales therefore disagree about the default, and a mix-up between them
    // shows as a wrong value after a reset.
    volume.setRange (-80.0f, 6.0f);
    volume.setCurrentRange (-80.0f, 6.0f);
    volume.setSkewForCentre (-12.0f);
    volume.setDefaultValue (0.0f, false);
    volume.setUnits ("dB");
}

// Integer values plus a second icon are all the setup given to the parameter that the toggle test
// later requires isToggle() to accept.
void makeToggle (MidiParam& toggle)
{
    toggle.setIntegerValues (true);
    toggle.setIcon ((int) theme::IconId::powerOff);
    toggle.setSecondIcon ((int) theme::IconId::powerOn);
}

} // namespace

TEST (BM_Slider, KnobDragCovers300PxAndAModifierMakesItTenTimesFiner)
{
    // The modifier is held during the drag only, not at the press. From 0.2, a plain drag gives
    // 0.2 + 150 / 300 = 0.70; with shift or alt the same path counts a tenth, 0.2 + 150 / 3000 =
    // 0.25.
    struct Case
    {
        juce::ModifierKeys extra;
        float expected;
    };

    for (const auto& c : { Case { {}, 0.70f }, Case { juce::ModifierKeys::shiftModifier, 0.25f },
                           Case { juce::ModifierKeys::altModifier, 0.25f } })
    {
        HostedParam h ("Cutoff");
        h.param.setNormalisedValue (0.2f, true, 0.0);
        // Setting the start value may itself be heard by the host, so the record is emptied here;
        // otherwise the check for exactly one gesture pair could count more than the press.
        h.ear.gestures.clear();
        BM_Slider knob (&h.param);
        knob.setSize (60, 70);

        Press press (knob, { 30.0f, 35.0f });
        // The end point lies above the component's top edge, so this also shows that a drag goes
        // on counting outside the 60 x 70 bounds.
        press.dragTo ({ 30.0f, -115.0f }, c.extra); // 150 px up
        press.release();

        EXPECT_NEAR (h.param.getValue(), c.expected, 0.001f) << c.extra.getRawFlags();
        EXPECT_TRUE (h.heardOneGesturePair());
    }
}

TEST (BM_Slider, DraggingRightCountsLikeDraggingUp)
{
    HostedParam h ("Cutoff");
    BM_Slider knob (&h.param);
    knob.setSize (60, 70);

    Press press (knob, { 30.0f, 35.0f });
    // 150 px to the right over a travel of 300 px gives 0.5, with no vertical movement involved.
    press.dragTo ({ 180.0f, 35.0f });
    EXPECT_NEAR (h.param.getValue(), 0.5f, 0.001f);
    // 370 px from the press would be 1.23 of the travel; the value has to stop at 1.
    press.dragTo ({ 400.0f, 35.0f });
    EXPECT_NEAR (h.param.getValue(), 1.0f, 0.001f);
    press.release();
}

TEST (BM_Slider, BarsFollowThePointerAndAlwaysRotaryKeepsRelativeDragging)
{
    // A press alone is enough to set a bar: 50 / 200 = 0.25 for the wide one, and (200 - 150) /
    // 200 = 0.25 for the tall one, whose y grows downwards while its value grows upwards. With
    // alwaysRotary the press only marks where a relative drag starts, so without movement the 0.4
    // stays.
    struct Case
    {
        int w, h;
        bool alwaysRotary;
        juce::Point<float> click;
        float expected;
    };

    for (const auto& c : { Case { 200, 14, false, { 50.0f, 7.0f }, 0.25f },  // wide: x
                           Case { 14, 200, false, { 7.0f, 150.0f }, 0.25f }, // tall: y from the bottom
                           Case { 200, 14, true, { 50.0f, 7.0f }, 0.4f } })  // relative: unchanged
    {
        HostedParam h ("Mix");
        h.param.setNormalisedValue (0.4f, true, 0.0);
        h.ear.gestures.clear();
        BM_Slider bar (&h.param);
        bar.alwaysRotary = c.alwaysRotary;
        bar.setSize (c.w, c.h);

        Press press (bar, c.click);
        press.release();

        EXPECT_NEAR (h.param.getValue(), c.expected, 0.005f) << c.w << "x" << c.h;
        // The relative case is included: its press leaves the value alone but must still begin and
        // end one gesture.
        EXPECT_TRUE (h.heardOneGesturePair());
    }
}

TEST (BM_Slider, FaderSetsFromTheHeightAndShowsTheParametersOwnDirection)
{
    HostedParam h ("Level");
    BM_Slider fader (&h.param);
    fader.style = juce::Slider::LinearVertical;
    fader.setSize (30, 200);

    // The height is measured from the bottom over the full 200 px: (200 - 50) / 200 = 0.75.
    Press press (fader, { 15.0f, 50.0f });
    press.release();
    EXPECT_NEAR (h.param.getValue(), 0.75f, 0.005f);
}

TEST (BM_Slider, AFaderKeepsItsNamesPlaceAboveTheTrackWhenTheNameIsHidden)
{
    HostedParam h ("Level");
    // The maximum puts the thumb as high as it can go, which is where it would run into the name's
    // place if hiding the label gave that space to the track.
    h.param.setNormalisedValue (1.0f, true, 0.0);
    BM_Slider fader (&h.param);
    fader.style = juce::Slider::LinearVertical;
    fader.setSize (30, 200);
    fader.hideNameLabel();

    // At the top of its travel the thumb sits just below the name's 15 pixels, which stay empty.
    const auto image = fader.createComponentSnapshot (fader.getLocalBounds());
    int drawnAbove = 0;

    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 30; ++x)
            drawnAbove += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;

    // Counts each pixel that is not fully transparent in the 30 x 15 strip, so even a faint
    // background or an antialiased edge of the thumb fails the test.
    EXPECT_EQ (drawnAbove, 0);
    // Guards the check above against an empty snapshot, which would also have nothing in the
    // strip.
    EXPECT_GT (image.getPixelAt (15, 21).getAlpha(), 0) << "the thumb";
}

TEST (BM_Slider, DoubleClickRestoresTheDefaultInvertedOrNot)
{
    // A default given as a proportion of the linear range, and one given as a plain value on a skewed range (as
    // an effect's "Release" has it), each land on the value they name.
    const auto makeRelease = [] (MidiParam& release)
    {
        // 50 is both the skew centre and the default, so it sits at mid-travel, while on a linear
        // scale it is only about 0.01 of the range. A reset that used the wrong scale would miss
        // it by far.
        release.setRange (0.1f, 5000.0f);
        release.setCurrentRange (0.1f, 5000.0f);
        release.setSkewForCentre (50.0f);
        setPlainDefault (release, 50.0f);
    };

    const std::tuple<const char*, std::function<void (MidiParam&)>, float, float> cases[] = {
        { "Volume", makeVolume, -40.0f, 0.0f },
        { "Release", makeRelease, 900.0f, 50.0f },
    };

    for (const auto& [name, make, moved, expected] : cases)
        for (bool inverted : { false, true })
        {
            // The range passed here is only a start: both makers set their own, so \"Release\"
            // ends up with 0.1 to 5000.
            HostedParam h (name, { -80.0f, 6.0f });
            make (h.param);
            h.param.setInverted (inverted);
            h.param.setPlainValue (moved);
            h.ear.gestures.clear();

            BM_Slider knob (&h.param);
            knob.setSize (60, 70);
            // The handler is called directly with a click count of 2 and no press before it, so
            // the gesture pair checked below has to come from the double-click itself.
            knob.mouseDoubleClick (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(),
                                                     { 30.0f, 30.0f }, juce::ModifierKeys::leftButtonModifier, 1.0f,
                                                     0.0f, 0.0f, 0.0f, 0.0f, &knob, &knob, juce::Time::getCurrentTime(),
                                                     { 30.0f, 30.0f }, juce::Time::getCurrentTime(), 2, false));

            EXPECT_NEAR (h.param.getPlainValue(), expected, 0.05f) << name << ", " << inverted;
            EXPECT_TRUE (h.heardOneGesturePair()) << name << ", " << inverted;
        }
}

TEST (BM_Slider, AToggleFlipsOnEachClickInOneGestureEach)
{
    HostedParam h ("Enabled");
    makeToggle (h.param);
    BM_Slider toggle (&h.param);
    toggle.setSize (30, 30);
    ASSERT_TRUE (toggle.isToggle());

    // The parameter starts at 0 and keeps its value between rounds. The upward drag of 115 px
    // would add about 0.38 to a knob, so landing exactly on 0 or 1 shows that the movement was
    // ignored.
    for (float expected : { 1.0f, 0.0f, 1.0f })
    {
        Press press (toggle, { 15.0f, 15.0f });
        press.dragTo ({ 15.0f, -100.0f }); // a toggle does not drag
        press.release();
        EXPECT_FLOAT_EQ (h.param.getValue(), expected);
        EXPECT_TRUE (h.heardOneGesturePair());
    }
}

TEST (BM_Slider, PressesThatBeginNoGestureNeitherDragNorOpenTheNameList)
{
    HostedParam h ("Shape");
    h.param.setChoices ({ "sine", "saw", "square" }, false);
    BM_Slider knob (&h.param);
    OnScreen shown (knob, { 100, 100, 60, 70 });

    // Each call starts again from 0.3. The drag goes 135 px up, which would add 0.45 if it were
    // taken, so an unchanged value is a real result. Whatever the press opened is closed before
    // the checks, so that it cannot leak into the next call.
    const auto pressAndDrag = [&] (juce::ModifierKeys mods)
    {
        h.param.setNormalisedValue (0.3f, true, 0.0);
        h.ear.gestures.clear();
        Press press (knob, { 30.0f, 35.0f }, mods);
        press.dragTo ({ 30.0f, -100.0f });
        press.release();
        closeMenus();
        // Passing true discards the editor's text, so closing it cannot write a value or begin a
        // gesture that the checks below would blame on the drag.
        knob.getNameLabel().hideEditor (true);
        EXPECT_NEAR (h.param.getValue(), 0.3f, 1.0e-4f) << mods.getRawFlags();
        EXPECT_TRUE (h.ear.gestures.empty()) << mods.getRawFlags();
    };

    pressAndDrag (juce::ModifierKeys::rightButtonModifier);
    pressAndDrag (juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));

    // The messages are run so that the slider learns of the wait before it is pressed.
    h.param.startLearning();
    runMessages();
    pressAndDrag (juce::ModifierKeys::leftButtonModifier);
    // The press is swallowed but must not cancel the wait for MIDI.
    EXPECT_TRUE (h.param.isLearning());
    // Ends the learning; otherwise the click below would be swallowed like the one before.
    h.param.clearMidiMap();

    // An ordinary click without movement does open the list, once no second click has made it a double-click.
    Press click (knob, { 30.0f, 35.0f });
    click.release();
    // Right after the release the list must not be open yet, since a second click could still turn
    // this into a double-click.
    EXPECT_FALSE (closeMenus());
    runMessages (juce::MouseEvent::getDoubleClickTimeout());
    bool listed = false;

    // A loaded machine delivers the timer late; the list is looked for often, since a menu of a process
    // that is not in front may close itself soon.
    for (int wait = 0; wait < 400 && ! listed; ++wait)
    {
        runMessages (5);
        listed = closeMenus();
    }

    EXPECT_TRUE (listed);
}

TEST (BM_Slider, ChosenValueNamesLandAsChosenInvertedOrNot)
{
    // Inversion turns the knob's direction, not the meaning of a name, so both passes expect the
    // same plain values.
    for (bool inverted : { false, true })
    {
        HostedParam h ("Division", { 0.0f, 1.0f });
        h.param.setChoices ({ "1/16", "1/8", "1/4", "1/2" }, true);
        h.param.setInverted (inverted);
        BM_Slider knob (&h.param);
        h.ear.gestures.clear();

        // Results count from 1, so 3 is \"1/4\", and the value set is the fraction itself, 0.25,
        // not the name's place in the list, which would be 2 / 3.
        knob.applyValueNameResult (3);
        EXPECT_NEAR (h.param.getPlainValue(), 0.25f, 1.0e-4f) << inverted;
        EXPECT_TRUE (h.heardOneGesturePair());

        HostedParam named ("Mode", { 0.0f, 3.0f });
        named.param.setChoices ({ "a", "b", "c", "d" }, false);
        named.param.setInverted (inverted);
        BM_Slider other (&named.param);
        other.applyValueNameResult (2); // proportion 1/3 of the range
        EXPECT_NEAR (named.param.getPlainValue(), 1.0f, 1.0e-3f) << inverted;
        EXPECT_EQ (NameAndValueLabel::formatValue (named.param), "b");

        // Results outside 1 to 4 name nothing: 0 is what a JUCE menu returns when it is dismissed,
        // and 5 is past the last of the four names. Both must leave the value at 1.
        other.applyValueNameResult (0);
        other.applyValueNameResult (5);
        EXPECT_NEAR (named.param.getPlainValue(), 1.0f, 1.0e-3f);
    }
}

TEST (BM_Slider, TypedValuesSetThePlainValueAndAnythingElseSetsNothing)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    // Without a prefix the typed number is the plain value. With \":1\" it is read as a ratio: 4
    // becomes 1 - 1 / 4 = 0.75, while 0, which has no reciprocal, sets nothing. Cases that expect
    // `before` are those where nothing may change.
    struct Case
    {
        juce::String prefix;
        bool inverted;
        juce::String typed;
        bool escape;
        float expected;
    };

    const float before = 0.5f;

    for (const auto& c : { Case { "", false, "12.5", false, 12.5f }, Case { "", true, "12.5", false, 12.5f },
                           Case { "", false, "abc", false, before }, Case { "", false, "", false, before },
                           Case { "", false, "-", false, before }, Case { "", false, "30", true, before },
                           Case { ":1", false, "4", false, 0.75f }, Case { ":1", false, "0", false, before },
                           Case { ":1", false, "", true, before } })
    {
        HostedParam h ("Amount", { 0.0f, 20.0f });
        h.param.textPrefix = c.prefix;
        h.param.setPlainValue (before);
        h.param.setInverted (c.inverted);
        h.ear.gestures.clear();

        BM_Slider knob (&h.param);
        OnScreen shown (knob, { 100, 100, 60, 70 });
        // A left click with ctrl opens the text editor instead of starting a drag, so any gesture
        // heard later comes from the typed value.
        Press press (knob, { 30.0f, 35.0f },
                     juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
        press.release();

        auto* editor = knob.getNameLabel().getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        // The editor starts with the plain number even under the \":1\" prefix: it shows 0.5, not
        // the ratio 2 that would be typed to get it.
        EXPECT_EQ (editor->getText(), juce::String (before));

        if (! c.escape)
            editor->setText (c.typed, false);

        editor->keyPressed (juce::KeyPress (c.escape ? juce::KeyPress::escapeKey : juce::KeyPress::returnKey));
        runMessages();
        // The editor is closed by either key, so the local pointer must not be used from here on;
        // the label is asked again instead.
        EXPECT_EQ (knob.getNameLabel().getCurrentTextEditor(), nullptr);

        EXPECT_NEAR (h.param.getPlainValue(), c.expected, 1.0e-4f) << c.prefix << " '" << c.typed << "'";

        // An exact comparison works because the table uses the same constant. Input that sets
        // nothing must also stay silent towards the host, without even an empty gesture.
        if (juce::exactlyEqual (c.expected, before))
            EXPECT_TRUE (h.ear.gestures.empty());
        else
            EXPECT_TRUE (h.heardOneGesturePair());
    }
}

TEST (BM_Slider, LearningGlowsGreenOrangeWhenMappedAndStopsWithTheWait)
{
    HostedParam h ("Cutoff");
    BM_Slider knob (&h.param);

    h.param.startLearning();
    runMessages();
    EXPECT_NE (dynamic_cast<juce::GlowEffect*> (knob.getComponentEffect()), nullptr);
    EXPECT_EQ (knob.learnColour(), juce::Colours::green);

    // Maps controller 7 on channel 1. The cast gives the null device a type, which settles the
    // constructor that is meant.
    h.param.addMapping (
        MidiMapEntry (juce::MidiMessage::controllerEvent (1, 7, 10), static_cast<juce::MidiInput*> (nullptr)));
    // Learning is started again with a mapping in place; that is the only difference from the
    // first round, and it turns the glow from green to orange.
    h.param.startLearning();
    runMessages();
    EXPECT_NE (knob.getComponentEffect(), nullptr);
    EXPECT_EQ (knob.learnColour(), juce::Colours::orange);

    // Hands over the menu result without opening a menu. No messages are run before the next
    // check, so the glow has to be gone when this call returns.
    BM_Slider::showMenuResult (MidiLearner::clearShortcutsItem, &knob);
    EXPECT_EQ (knob.getComponentEffect(), nullptr);
}

TEST (BM_Slider, AGoneParameterLeavesAnInertSlider)
{
    // Held by pointer so that the parameter can be destroyed while the slider that refers to it
    // lives on.
    auto h = std::make_unique<HostedParam> ("Cutoff");
    BM_Slider knob (&h->param);
    knob.setSize (60, 70);
    h.reset();

    EXPECT_EQ (knob.getParameter(), nullptr);
    // From here on each way of changing a value is tried once: drag, double-click, menu result and
    // value name. None has a parameter to work on, so they must simply return.
    Press press (knob, { 30.0f, 35.0f });
    press.dragTo ({ 30.0f, -100.0f });
    press.release();
    knob.mouseDoubleClick (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 30.0f, 30.0f },
                                             juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                             &knob, &knob, juce::Time::getCurrentTime(), { 30.0f, 30.0f },
                                             juce::Time::getCurrentTime(), 2, false));
    BM_Slider::showMenuResult (BM_Slider::invertItem, &knob);
    knob.applyValueNameResult (1);

    // The image starts out transparent, so any alpha at its centre was painted by the slider.
    juce::Image image (juce::Image::ARGB, 60, 70, true);
    juce::Graphics g (image);
    knob.paintEntireComponent (g, false);
    EXPECT_GT (image.getPixelAt (30, 35).getAlpha(), 0); // the translucent background
}

TEST (BM_Slider, PressingRecordsTheLastTouchedParameter)
{
    HostedParam h ("Cutoff");
    BM_Slider knob (&h.param);
    knob.setSize (60, 70);
    // A press and release without movement is enough; the value need not change for the parameter
    // to count as touched.
    Press press (knob, { 30.0f, 35.0f });
    press.release();
    EXPECT_EQ (getSharedData()->lastTouchedParameter.get(), &h.param);
}

TEST (BM_Slider, KnobArtIsParsedOncePerColourAndNotReRenderedWhenNothingChanged)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    HostedParam a ("A"), b ("B");
    a.param.setColour (juce::Colour (0xff2040a0));
    b.param.setColour (juce::Colour (0xff2040a0));
    BM_Slider first (&a.param), second (&b.param);
    first.setSize (60, 70);
    second.setSize (60, 70);

    juce::Image image (juce::Image::ARGB, 60, 70, true);
    juce::Graphics g (image);
    const auto parsesBefore = knob::getNumParses();
    first.paintEntireComponent (g, false);
    second.paintEntireComponent (g, false);
    // Both knobs share one colour, so the second must reuse the first one's art. The bound is at
    // most one, not exactly one, so that art already parsed for this colour does not fail the
    // test.
    EXPECT_LE (knob::getNumParses() - parsesBefore, 1);

    // Taken after the first paint, which fills the layers; a repaint at the same value must then
    // add no renders.
    const auto renders = first.getNumLayerRenders();
    first.paintEntireComponent (g, false);
    EXPECT_EQ (first.getNumLayerRenders(), renders);

    a.param.setNormalisedValue (0.7f, true, 0.0); // the angle changes: body and pointer again
    first.paintEntireComponent (g, false);
    EXPECT_EQ (first.getNumLayerRenders(), renders + 2);
}

TEST (BM_Slider, AKnobsNameNeverCoversTheTopOfItsRing)
{
    HostedParam h ("Lo Ratio");
    // One slider goes through all the sizes, so each setSize must lay out the ring and the name
    // afresh, also when going from a small size to a large one.
    BM_Slider slider (&h.param);

    struct Case
    {
        int w, h;
        bool nameBelow;
    };

    // Up to 35 high the name is drawn 12 high from the top, over the knob; above that it sits below the centre.
    for (const auto& c : { Case { 35, 35, false }, Case { 45, 30, false }, Case { 30, 34, false },
                           Case { 60, 70, true }, Case { 100, 100, true } })
    {
        slider.setSize (c.w, c.h);
        const auto ring = slider.getKnobRing();
        const auto name = slider.getNameLabel().getBounds().toFloat();
        ASSERT_FALSE (ring.isEmpty()) << c.w << " x " << c.h;
        EXPECT_TRUE (slider.getLocalBounds().toFloat().contains (ring)) << c.w << " x " << c.h;

        // With the name below, it may overlap the lower half of the ring but not rise past its
        // centre. With the name on top, the ring has to begin under the 12 px the text takes,
        // whatever the label's own height.
        if (c.nameBelow)
            EXPECT_GE (name.getY(), ring.getCentreY()) << c.w << " x " << c.h;
        else
            EXPECT_GE (ring.getY(), name.getY() + 12.0f) << c.w << " x " << c.h;
    }

    slider.setSize (25, 25);
    EXPECT_TRUE (slider.getKnobRing().isEmpty()); // too small for a ring: the name and value alone
}

// Real clicks through the X server, which need the display's focus: see tests/CMakeLists.txt.
TEST (DesktopFocus, ADoubleClickResetsASliderWithValueNamesAndASingleClickListsThem)
{
    // The command returns non-zero when xdotool is not on the path, and the test is then skipped
    // rather than failed.
    if (! hasDisplay() || std::system ("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs a display and xdotool";

    HostedParam h ("Shape", { 0.0f, 3.0f });
    h.param.setChoices ({ "sine", "saw", "square", "noise" }, false);
    h.param.setDefaultValue (0.0f, false);
    h.param.setPlainValue (2.0f);
    BM_Slider knob (&h.param);
    knob.setBounds (200, 200, 60, 70);
    knob.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    knob.setVisible (true);
    knob.toFront (true);
    // Gives the window time to appear and come to the front before real clicks are sent to its
    // screen position.
    runMessages (300);

    const auto centre = knob.localPointToGlobal (juce::Point<int> (30, 35));
    const auto at = "xdotool mousemove " + juce::String (centre.x) + " " + juce::String (centre.y);
    // The list opens only once the double-click time is over, so both the check that it stayed
    // shut and the check that it opened have to wait longer than that.
    const auto waitPastDoubleClick = [] { runMessages (juce::MouseEvent::getDoubleClickTimeout() + 200); };

    // Two clicks 60 ms apart reach the knob as a double-click. The value goes from 2, \"square\",
    // to the default 0, \"sine\".
    ASSERT_EQ (std::system ((at + " click --repeat 2 --delay 60 1").toRawUTF8()), 0);
    waitPastDoubleClick();
    EXPECT_NEAR (h.param.getPlainValue(), 0.0f, 1.0e-4f) << "the double-click reset the knob";
    EXPECT_FALSE (closeMenus()) << "the double-click opened the name list";

    ASSERT_EQ (std::system ((at + " click 1").toRawUTF8()), 0);
    waitPastDoubleClick();
    EXPECT_TRUE (closeMenus()) << "a single click lists the names";
    runMessages (100);
    knob.removeFromDesktop();
}
