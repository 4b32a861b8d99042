// The built bundle's editor as a DAW shows it: inside a window of the host's, driven with real clicks and keys
// through the X server and its window manager.

#include "support/Measures.h"
#include "support/ProcessorRig.h"
#include "support/Vst3Bundle.h"
#include "synth/SynthRig.h"
#include "ui/editor/shell/AP_Editor.h"
#include "ui/editor/shell/ShellRig.h"
#include "ui/editor/synth/TarnwickSynthUI.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tarnwick;
using namespace std::chrono_literals;

namespace
{

constexpr double sampleRate = 48000.0;
constexpr int samplesPerBlock = 512;

void run (const juce::String& command)
{
    EXPECT_EQ (std::system (command.toRawUTF8()), 0) << command;
    ProcessorRig::runMessageLoop (400ms);
}

void clickAt (juce::Point<int> screen)
{
    run ("xdotool mousemove " + juce::String (screen.x) + " " + juce::String (screen.y) + " click 1");
}

/** The bundle with a state, its editor in a host's window, and an editor of the same classes at the same size
    beside it, from which the test reads where the hosted editor's controls lie. */
struct HostedEditor
{
    explicit HostedEditor (const juce::MemoryBlock& state)
    {
        instance = loadVst3Bundle (TARNWICK_VST3_BUNDLE, sampleRate, samplesPerBlock);

        if (instance == nullptr)
            return;

        const auto forHost = toVst3HostState (state);
        instance->setStateInformation (forHost.getData(), (int) forHost.getSize());
        ProcessorRig::runMessageLoop (bundleSettleTime);
        rig = std::make_unique<ProcessorRig> (*instance, sampleRate, samplesPerBlock);

        window.setUsingNativeTitleBar (true);
        window.setContentOwned (instance->createEditorIfNeeded(), true);
        window.setTopLeftPosition (60, 60);
        window.setVisible (true);
        window.toFront (true);
        ProcessorRig::runMessageLoop (1500ms);

        auto* hosted = window.getContentComponent();
        mirror.reset (mirrorSynth->createEditor());
        mirror->setSize (hosted->getWidth(), hosted->getHeight());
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
        return window.getContentComponent()->getScreenPosition() + mirror->getLocalPoint (&control, point);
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
