/*
 * Checks the text a slider's label shows: how a value is put into words, when the label swaps
 * between name and value, what a password label hides and how a typed number is taken. The
 * formatting tests set up a bare MidiParam and call formatValue directly; the others go through a
 * BM_Slider on a HostedParam and read or paint its name label. Tests that wait for the label to
 * change pump messages with runMessages, since nothing changes on its own while a test blocks the
 * message thread. The DesktopFocus tests need a real window and skip themselves without a display.
 */
#include "ui/style/NameAndValueLabel.h"
#include "ui/style/BM_Slider.h"
#include "ui/style/WidgetTestRig.h"

#include "support/Pictures.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::test;

namespace
{

// One kind of parameter for the table of cases. A beatMode of 0 leaves beat quantisation off, and
// empty units mean that setUnits is never called.
struct ValueSetup
{
    juce::NormalisableRange<float> range { 0.0f, 1.0f };
    juce::String units;
    juce::String prefix;
    int beatMode = 0;
};

// Builds a new parameter for each case, so that no mode, unit or prefix carries over. The value
// goes in last, once range, mode and units are settled, and is a plain value within the range, not
// a 0 to 1 position.
juce::String textFor (const ValueSetup& s, float plain)
{
    MidiParam p ("Value", s.range);
    p.setRange (s.range.start, s.range.end);
    p.textPrefix = s.prefix;

    if (s.beatMode != 0)
    {
        p.setModeRange (ParameterValueObject::beatQuantisedMode, s.range, 0, 1);
        p.setBeatQuantisation (s.beatMode);
    }

    if (s.units.isNotEmpty())
        p.setUnits (s.units);

    p.setPlainValue (plain);
    return NameAndValueLabel::formatValue (p);
}

// Spelled as UTF-8 bytes and wrapped in CharPointer_UTF8, because juce::String takes a bare char
// literal as ASCII.
const juce::String infinity (juce::CharPointer_UTF8 ("\xe2\x88\x9e"));

} // namespace

TEST (NameAndValueLabel, ShowsValuesInTheProgramsVocabulary)
{
    // Beat values count in measures: 0.25 is a quarter note, 0.375 is one and a half times that
    // and so dotted, and 1/6 is two thirds of it, the triplet.
    const ValueSetup beats { { 0.0f, 4.0f }, {}, {}, ParameterValueObject::beatCommon };
    // Both ratio cases follow 1 / (1 - value): 0.75 gives 1 / 0.25, shown as 4.0:1, and 1.0 would
    // divide by zero and shows the infinity sign.
    const ValueSetup ratio { { 0.0f, 1.0f }, {}, ":1", 0 };
    const ValueSetup time { { 0.0f, 5000.0f }, "ms", {}, 0 };
    const ValueSetup frequency { { 20.0f, 20000.0f }, "Hz", {}, 0 };
    const ValueSetup gain { { -80.0f, 6.0f }, "dB", {}, 0 };
    // Notes and transpose share the unit "semis" and differ only in range: over 0 to 127 the value
    // 60 reads as the note C4, while over -24 to 24 the value 12 stays a count of semitones.
    const ValueSetup notes { { 0.0f, 127.0f }, "semis", {}, 0 };
    const ValueSetup transpose { { -24.0f, 24.0f }, "semis", {}, 0 };
    // Decimals shrink as the size grows: 0.05 keeps two, 5.5 keeps one and 25.7 is cut, not
    // rounded, to 25. A value that comes out as zero loses its sign, so -0.004 reads 0. The space
    // before the unit stays even though there is no unit.
    const ValueSetup plain { { -100.0f, 100.0f }, {}, {}, 0 };

    struct Case
    {
        // A reference, so the setups have to outlive the table; they are locals of the same test.
        const ValueSetup& setup;
        float value;
        juce::String expected;
    };

    for (const auto& c : { Case { beats, 0.25f, "1/4 " },
                           Case { beats, 1.0f / 6.0f, "1/4 trip" },
                           Case { beats, 0.375f, "1/4 dot" },
                           Case { beats, 0.1875f, "1/8 dot" },
                           Case { beats, 0.09375f, "1/16 dot" },
                           Case { beats, 1.0f / 12.0f, "1/8 trip" },
                           Case { beats, 0.0f, "0 meas" },
                           Case { beats, 2.0f, "2 meas" },
                           Case { ratio, 0.75f, "4.0:1 " },
                           Case { ratio, 1.0f, infinity + ":1 " },
                           Case { time, 2500.0f, "2.5 s" },
                           Case { time, 250.0f, "250 ms" },
                           Case { frequency, 1500.0f, "1.5 kHz" },
                           Case { gain, -5.5f, "-5.5 dB" },
                           Case { gain, 0.0f, "0 dB" },
                           Case { notes, 61.0f, "Db4" },
                           Case { notes, 60.0f, "C4" },
                           Case { transpose, 12.0f, "12 semis" },
                           Case { plain, 0.05f, "0.05 " },
                           Case { plain, 5.05f, "5 " },
                           Case { plain, 5.5f, "5.5 " },
                           Case { plain, 25.7f, "25 " },
                           Case { plain, -0.5f, "-0.50 " },
                           Case { plain, -5.5f, "-5.5 " },
                           Case { plain, -25.7f, "-25 " },
                           Case { plain, -0.004f, "0 " } })
        EXPECT_EQ (textFor (c.setup, c.value), c.expected) << c.value << " " << c.setup.units;
}

TEST (NameAndValueLabel, ValueNamesShowTheNameAtOrBelowThePosition)
{
    MidiParam p ("Wave", { 0.0f, 3.0f });
    p.setRange (0.0f, 3.0f);
    p.setChoices ({ "sine", "saw", "square", "noise" }, false);

    // 1.5 and 2.99 tell cutting down from rounding, which would give "square" and "noise" instead.
    for (auto [plain, name] : { std::pair { 0.0f, "sine" }, std::pair { 1.5f, "saw" }, std::pair { 2.99f, "square" },
                                std::pair { 3.0f, "noise" } })
    {
        p.setPlainValue (plain);
        EXPECT_EQ (NameAndValueLabel::formatValue (p), name) << plain;
    }
}

TEST (NameAndValueLabel, ShowsTheValueOnAChangeAndTheNameAgainASecondLater)
{
    HostedParam h ("Cutoff");
    BM_Slider slider (&h.param);
    auto& label = slider.getNameLabel();
    ASSERT_EQ (label.getText(), "Cutoff");

    h.param.setNormalisedValue (0.5f, true, 0.0);
    runMessages (50);
    ASSERT_EQ (label.getText(), "0.50 ");

    const auto start = juce::Time::getMillisecondCounterHiRes();

    // Gives up after three seconds, so that a label stuck on the value fails the check below
    // instead of hanging the run.
    while (label.getText() != "Cutoff" && juce::Time::getMillisecondCounterHiRes() - start < 3000.0)
        runMessages (5);

    // The clock started after the first 50 ms of pumping, which are added back here: the name has
    // to return between 850 and 1150 ms after the change.
    EXPECT_NEAR (juce::Time::getMillisecondCounterHiRes() - start + 50.0, 1000.0, 150.0);
}

// The editor closes when its window loses the keyboard focus, which a window of another test may take: it
// runs alone with the suite that needs the display's focus (see tests/CMakeLists.txt).
TEST (DesktopFocus, ANameAndValueLabelsOpenEditorKeepsTheValueShown)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    HostedParam h ("Cutoff");
    BM_Slider slider (&h.param);
    OnScreen shown (slider, { 100, 100, 60, 70 });
    auto& label = slider.getNameLabel();

    // The time asked for here runs out long before the editor closes, so a value still showing
    // afterwards was kept by the open editor.
    label.showValueFor (20);
    label.showEditor();
    runMessages (100);
    EXPECT_TRUE (label.isBeingEdited());
    // Passing true discards the editor's contents, so the text compared next is the label's own
    // and not typed input.
    label.hideEditor (true);
    EXPECT_NE (label.getText(), "Cutoff");
    runMessages (1200);
    EXPECT_EQ (label.getText(), "Cutoff");
}

TEST (NameAndValueLabel, APasswordLabelMasksEveryTextButItsHints)
{
    // Paints the label alone into an image of its own size, so that texts are compared by what a
    // user sees. The parameter's name, "password", is what makes this a password label.
    const auto render = [] (const juce::String& text)
    {
        HostedParam h ("password");
        BM_Slider slider (&h.param);
        slider.setSize (200, 20);
        auto& label = slider.getNameLabel();
        label.setText (text, juce::dontSendNotification);

        juce::Image image (juce::Image::ARGB, label.getWidth(), label.getHeight(), true);
        juce::Graphics g (image);
        label.paint (g);
        return image;
    };

    // Each text meets a row of asterisks of its own length, so a difference can't come from the
    // length. "mypassword1" contains a hint's word and is masked all the same: a hint counts only
    // as the whole text.
    EXPECT_TRUE (tarnwick::testing::samePictures (render ("mypassword1"), render ("***********")));
    EXPECT_FALSE (tarnwick::testing::samePictures (render ("password"), render ("********")));
    EXPECT_FALSE (tarnwick::testing::samePictures (render ("password (confirm)"), render ("******************")));
}

TEST (DesktopFocus, ATypedValueIsTakenWholeWhileTheHostAndModulationMoveTheKnob)
{
    if (! hasDisplay() || std::system ("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs a display and xdotool";

    HostedParam h ("Cutoff", { 0.0f, 200.0f });
    BM_Slider slider (&h.param);
    slider.setBounds (100, 100, 60, 70);
    // The keys come from xdotool through the window system and land in whichever window has the
    // focus, so the slider needs a desktop window of its own, brought to the front.
    slider.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    slider.setVisible (true);
    slider.toFront (true);
    runMessages (300);

    const auto type = [] (const char* command)
    {
        EXPECT_EQ (std::system (command), 0) << command;
        runMessages (150);
    };

    // Ctrl-click opens the value editor; the first two digits go in.
    Press (slider, { 30.0f, 35.0f },
           juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier))
        .release();
    runMessages (100);
    auto& label = slider.getNameLabel();
    ASSERT_TRUE (label.isBeingEdited());
    type ("xdotool type --delay 20 12");

    // The host moves the value, and a modulator moves what is heard, while the user is still typing.
    h.param.setValue (0.25f);
    // A setValue of 0.25 is a quarter of the 0 to 200 range, which is 50. Had either change
    // rewritten the editor's text, the 5 typed next would not complete 125.
    h.param.setModulationOffset (0.1f);
    h.param.sendChangeMessage();
    runMessages (200);
    EXPECT_TRUE (label.isBeingEdited());

    type ("xdotool type --delay 20 5");
    type ("xdotool key Return");
    h.param.setModulationOffset (0.0f);
    EXPECT_FALSE (label.isBeingEdited());
    // The parameter stores 0 to 1, so the typed 125 is held as 0.625 and converted back for the
    // comparison.
    EXPECT_NEAR (h.param.convertFrom0to1 (h.param.getValue()), 125.0f, 0.01f);
    slider.removeFromDesktop();
}
