// The built bundle's editor as a DAW shows it: inside a window of the host's, driven with real clicks and keys
// through the X server and its window manager.

#include "support/Measures.h"
#include "support/Pictures.h"
#include "support/ProcessorRig.h"
#include "support/ScreenPixels.h"
#include "support/StandInService.h"
#include "support/Vst3Bundle.h"
#include "synth/SynthRig.h"
#include "ui/editor/shell/AP_Editor.h"
#include "ui/editor/shell/ColorShifter.h"
#include "ui/editor/shell/ShellRig.h"
#include "ui/editor/synth/TarnwickSynthUI.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using namespace tarnwick;
using namespace std::chrono_literals;

namespace
{

constexpr double sampleRate = 48000.0;
constexpr int samplesPerBlock = 512;

/** Runs an xdotool command while the message loop turns, so that the host's window and the editor's each
    answer the events it makes as they come, as they do in a host. */
void run (const juce::String& command)
{
    juce::ChildProcess xdotool;
    ASSERT_TRUE (xdotool.start (juce::StringArray::fromTokens (command, false), 0)) << command;

    while (xdotool.isRunning())
        ProcessorRig::runMessageLoop (2ms);

    EXPECT_EQ (xdotool.getExitCode(), 0u) << command;
    ProcessorRig::runMessageLoop (400ms);
}

void clickAt (juce::Point<int> screen)
{
    run ("xdotool mousemove " + juce::String (screen.x) + " " + juce::String (screen.y) + " click 1");
}

/** What a host's window holds: the plug-in's editor above the host's own keyboard, which has the host's keys as
    the window opens, as in the stand-in host. */
struct HostContent final : juce::Component
{
    explicit HostContent (juce::AudioProcessorEditor* editorToShow) : editor (editorToShow)
    {
        addAndMakeVisible (*editor);
        addAndMakeVisible (hostKeys);
        hostKeys.setWantsKeyboardFocus (true);
        setSize (editor->getWidth(), editor->getHeight() + 90);
    }

    void resized() override { hostKeys.setBounds (getLocalBounds().removeFromBottom (90)); }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::MidiKeyboardState hostKeyState;
    juce::MidiKeyboardComponent hostKeys { hostKeyState, juce::MidiKeyboardComponent::horizontalKeyboard };
};

/** The bundle with a state, its editor in a host's window, and an editor of the same classes at the same size
    beside it, from which the test reads where the hosted editor's controls lie. */
struct HostedEditor
{
    explicit HostedEditor (const juce::MemoryBlock& state = {})
    {
        instance = loadVst3Bundle (TARNWICK_VST3_BUNDLE, sampleRate, samplesPerBlock);

        if (instance == nullptr)
            return;

        if (! state.isEmpty())
        {
            const auto forHost = toVst3HostState (state);
            instance->setStateInformation (forHost.getData(), (int) forHost.getSize());
        }

        ProcessorRig::runMessageLoop (bundleSettleTime);
        rig = std::make_unique<ProcessorRig> (*instance, sampleRate, samplesPerBlock);

        content = new HostContent (instance->createEditorIfNeeded());
        window.setUsingNativeTitleBar (true);
        window.setContentOwned (content, true);
        window.setTopLeftPosition (60, 60);
        window.setVisible (true);
        window.toFront (true);
        ProcessorRig::runMessageLoop (1000ms);
        content->hostKeys.grabKeyboardFocus();
        ProcessorRig::runMessageLoop (500ms);

        mirror.reset (mirrorSynth->createEditor());
        mirror->setSize (content->editor->getWidth(), content->editor->getHeight());
        ui = dynamic_cast<TarnwickSynthUI*> (dynamic_cast<AP_Editor&> (*mirror).getShell().getContent());
    }

    ~HostedEditor()
    {
        mirror.reset();
        window.clearContentComponent();
    }

    /** A point of a control of the mirror editor on the screen, in the hosted editor. */
    juce::Point<int> onScreen (juce::Component& control, juce::Point<int> point) const
    {
        return content->editor->getScreenPosition() + mirror->getLocalPoint (&control, point);
    }

    /** A point of the control where none of its children lies, so that a click there reaches the control itself. */
    static juce::Point<int> bareSpotOf (juce::Component& control)
    {
        for (int y = 4; y < control.getHeight(); y += 4)
            for (int x = 4; x < control.getWidth(); x += 4)
                if (control.getComponentAt (x, y) == &control)
                    return { x, y };

        ADD_FAILURE() << "no bare spot";
        return {};
    }

    int routedTargets (int source)
    {
        juce::MemoryBlock hostState;
        instance->getStateInformation (hostState);
        const auto state = fromVst3HostState (hostState);
        const auto tree = juce::ValueTree::readFromData (state.getData(), state.getSize());
        return tree.getChildWithName (source == velocitySource ? "VelocityMods" : "AftertouchMods").getNumChildren();
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<ProcessorRig> rig;
    HostContent* content = nullptr;
    juce::DocumentWindow window { "Host", juce::Colours::black, juce::DocumentWindow::closeButton };
    std::unique_ptr<TarnwickSynthAP> mirrorSynth = makeTopLevelSynth();
    std::unique_ptr<juce::AudioProcessorEditor> mirror;
    TarnwickSynthUI* ui = nullptr;
};

} // namespace

// A click in the hosted editor lets the window manager give the keys to the host's window first; the editor's
// window takes them back while it handles the click.
TEST (DesktopFocus, AClickInTheHostedEditorGivesTheKeysToWhatWasClicked)
{
    if (std::system ("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is needed to send clicks and key events";

    juce::MemoryBlock state;
    {
        SynthRig s { sampleRate, samplesPerBlock };
        s.synth.addModSourceTarget (velocitySource, TarnwickSynthAP::filterFreqParam);
        s.synth.addModSourceTarget (velocitySource, TarnwickSynthAP::filterResParam);
        s.synth.getStateInformation (state);
    }

    HostedEditor host (state);
    ASSERT_NE (host.instance, nullptr);
    ASSERT_NE (host.ui, nullptr);
    ASSERT_EQ (host.routedTargets (velocitySource), 2);

    auto& keyboard = *host.ui->keyboard;
    auto& list = host.ui->midiMods.table.list;
    auto& effectPanel = host.ui->effectsRack->getPanel (0);
    const auto lowKey = juce::Point<int> (keyboard.getWidth() / 20, keyboard.getHeight() * 3 / 4);

    // An effect panel has the keys first; then the keyboard is clicked, and the computer's keys play it: A is the C
    // an octave above middle C. The clicked low note and its release pass first.
    clickAt (host.onScreen (effectPanel, HostedEditor::bareSpotOf (effectPanel)));
    clickAt (host.onScreen (keyboard, lowKey));
    host.rig->render (3s);
    EXPECT_LT (rmsDb (host.rig->render (500ms)), -60.0);

    run ("xdotool keydown a");
    const auto held = host.rig->render (600ms);
    run ("xdotool keyup a");
    EXPECT_GT (rmsDb (held.section (0.1, 0.5)), -40.0) << "the key plays no note";
    EXPECT_NEAR (centsFrom (523.251, pitchOf (held.section (0.1, 0.5))), 0.0, 20.0);

    // Then the second routing row is clicked, and Delete removes it.
    clickAt (host.onScreen (list, { 30, list.getRowHeight() * 3 / 2 }));
    run ("xdotool key Delete");
    EXPECT_EQ (host.routedTargets (velocitySource), 1) << "Delete removes the clicked row";
}

/** The stand-in host, a program of its own, playing the built bundle with its editor open in its window, with a
    home of its own. Its window holds the editor at its top left, above the host's status line and keyboard. */
struct StandInHost
{
    StandInHost()
    {
        home.createDirectory();
        started = process.start (juce::StringArray { "env", "HOME=" + home.getFullPathName(), TARNWICK_HOST, "--bundle",
                                                     TARNWICK_VST3_BUNDLE },
                                 0);

        for (int i = 0; started && i < 600 && window.isEmpty(); ++i)
        {
            juce::Thread::sleep (100);
            window = shownWindowNamed ("Tarnwick Synth - Tarnwick Host");
        }

        juce::Thread::sleep (2000); // its start-up loads and first frames

        // The window manager may still have placed or the editor sized the window after it was first shown.
        if (const auto settled = shownWindowNamed ("Tarnwick Synth - Tarnwick Host"); ! settled.isEmpty())
            window = settled;
    }

    ~StandInHost()
    {
        process.kill();
        home.deleteRecursively();
    }

    static constexpr int statusHeight = 28, keyboardHeight = 90,
                         statusAndKeyboardHeight = statusHeight + keyboardHeight;

    juce::File home { juce::File::createTempFile ("home") };
    juce::ChildProcess process;
    bool started = false;
    juce::Rectangle<int> window;
};

// The colour panel closes once the keys have left it. In a host, a press on one of its sliders can lose them to
// the host's window, now and then before the press itself reaches the editor or long after it began, and the
// panel closed under the drag; the menu that opens it can hand the keys back to its button after the panel took
// them. Each is a race, so the panel is opened and dragged several times.
TEST (DesktopFocus, ChangeColorsInTheStandInHostStaysOpenWhileItsSlidersAreDragged)
{
    if (std::system ("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is needed to send clicks";

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the stand-in host built with a sanitizer does not open its menus in time for real clicks";
#endif

    StandInHost host;
    ASSERT_TRUE (host.started);
    ASSERT_FALSE (host.window.isEmpty()) << "the host shows no window";

    // Where the hosted panel's sliders and the rainbow under its colour slider lie: an editor of the same classes
    // at the same size opens its own.
    auto mirrorSynth = makeTopLevelSynth();
    std::unique_ptr<juce::AudioProcessorEditor> mirror (mirrorSynth->createEditor());
    mirror->setSize (host.window.getWidth(), host.window.getHeight() - StandInHost::statusAndKeyboardHeight);
    const auto onScreen = [&] (juce::Component& control, juce::Point<int> point)
    { return host.window.getPosition() + mirror->getLocalPoint (&control, point); };

    auto& shell = dynamic_cast<AP_Editor&> (*mirror).getShell();
    auto& menuButton = shell.getMenuButton();
    const auto menuButtonCentre = onScreen (menuButton, menuButton.getLocalBounds().getCentre());
    AP_Layout::handleMenuResult (3, &shell);
    auto* panel = shell.getColourPanel();
    ASSERT_NE (panel, nullptr);
    auto& hue = panel->getHueSlider();
    const auto rainbowStart = onScreen (*panel, { hue.getX(), hue.getBottom() + 2 });
    const auto rainbowWidth = hue.getWidth();
    std::vector<std::pair<juce::Point<int>, int>> sliders; // the middle of each slider's left end, and its width

    for (auto* slider : { &hue, &panel->getSaturationSlider() })
        sliders.emplace_back (onScreen (*slider, { 0, slider->getHeight() / 2 }), slider->getWidth());

    const auto rainbowShown = [&]
    {
        // Red at its start, cyan in its middle.
        const auto strip = screenArea ({ rainbowStart.x, rainbowStart.y, rainbowWidth, 1 });
        const auto start = strip.getPixelAt (2, 0), middle = strip.getPixelAt (rainbowWidth / 2, 0);
        return strip.isValid() && start.getRed() > 180 && middle.getRed() < 80 && middle.getBlue() > 180;
    };

    // The panel opens from the main menu, a window of its own whose second item of four is "Change Colors". A
    // menu may take a click or two before it answers, and a slow build of the host a while to show it. Each look
    // reads the screen or asks xdotool, so it looks ten times a second.
    const auto within = [] (const std::function<bool()>& condition)
    { return waitUntil (condition, bundleSettleTime, 100ms); };

    const auto editorArea = [&]
    {
        return screenArea (host.window.withHeight (host.window.getHeight() - StandInHost::statusAndKeyboardHeight)
                               .withTrimmedTop (host.window.getHeight() / 2));
    };

    // The editor's own keyboard, at its bottom.
    const auto editorKeyboard = onScreen (*mirror, { 40, mirror->getHeight() - 40 });

    for (int opening = 0; opening < 3; ++opening)
    {
        for (int attempt = 0; attempt < 5 && ! rainbowShown(); ++attempt)
        {
            clickAt (menuButtonCentre);
            juce::Rectangle<int> menu;

            if (within ([&] { return ! (menu = shownWindowNamed ("menu")).isEmpty(); }))
            {
                ProcessorRig::runMessageLoop (500ms); // a menu just shown may not take a click yet
                clickAt ({ menu.getCentreX(), menu.getY() + menu.getHeight() * 3 / 8 });

                if (within (rainbowShown))
                    break;
            }

            if (! shownWindowNamed ("menu").isEmpty())
                run ("xdotool key Escape");
        }

        ASSERT_TRUE (rainbowShown()) << "the panel did not open, opening " << opening;
        juce::Thread::sleep (1000); // ten ticks of the panel's focus check
        ASSERT_TRUE (rainbowShown()) << "the panel closed as it opened, opening " << opening;

        // Each round drags a little further, so that every drag ends on a colour of its own.
        for (int round = 0; round < 2; ++round)
            for (const auto& [leftEnd, width] : sliders)
            {
                const auto before = editorArea();
                const auto y = juce::String (leftEnd.y);
                const auto xAt = [left = leftEnd.x, w = width] (int tenths)
                { return juce::String (left + w * tenths / 10); };
                run ("xdotool mousemove " + xAt (2) + " " + y + " mousedown 1");

                for (int step = 1; step <= 4; ++step)
                    run ("xdotool mousemove " + xAt (2 + step + opening + round) + " " + y);

                run ("xdotool mouseup 1");
                juce::Thread::sleep (1000); // beyond the time in which the editor brings lost keys back

                ASSERT_TRUE (rainbowShown())
                    << "the panel closed under the drag, opening " << opening << " round " << round;
                EXPECT_TRUE (within ([&] { return tarnwick::testing::differingPixels (before, editorArea()) > 0; }))
                    << "the drag changed no colour"; // a busy host repaints late
            }

        // A click elsewhere in the editor gives the keys to what was clicked, and the panel goes.
        clickAt (editorKeyboard);
        EXPECT_TRUE (within ([&] { return ! rainbowShown(); })) << "the panel stayed after a click elsewhere";
    }
}
