/*
 * Opens whole editors on a top-level synth and checks the frame around the content: its size and
 * scale, what it stores on closing, the small view, live clicks, the top bar and closing in the
 * middle of a load. The tests hand their content to the editor and do not delete it, so a kept
 * content pointer is good only while that editor lives. Size and colour pass from one editor to
 * the next through the shared settings. Clicks and timers are either called directly or followed
 * by a run of the message loop.
 */
#include "ShellRig.h"

#include "core/shared/MySharedData.h"
#include "ui/style/BM_Button.h"
#include "ui/style/StyleSheet.h"
#include "ui/windows/SettingsWindow.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tarnwick;

namespace
{
// Reads the colour from the default look and feel, so it shows what is in force and not what was
// asked for. The string form can be compared with the stored setting.
juce::String currentBaseColour()
{
    return juce::LookAndFeel::getDefaultLookAndFeel().findColour (StyleSheet::baseColourId).toString();
}

std::unique_ptr<AP_Editor> openEditor (InternalPlugin& plugin, juce::Component* content = nullptr)
{
    if (content == nullptr)
        content = new SizedContent (synthContentWidth, synthContentHeight);

    // This has to come before the editor is built: a stored colour must win over this green, and
    // the reopening test relies on that.
    theme::setBaseColour (juce::Colours::green.withBrightness (0.2f)); // as the synth's create-editor step does
    return std::make_unique<AP_Editor> (content, &plugin);
}
} // namespace

TEST (EditorFrame, OpensAtTheShellSizeScalesByWidthAndReopensAsItWasLeft)
{
    const auto chosen = juce::Colour::fromHSV (0.6f, 0.5f, 0.4f, 1.0f);
    juce::String storedColour;
    {
        auto synth = makeTopLevelSynth();
        auto editor = openEditor (*synth);
        EXPECT_EQ (editor->getWidth(), 1086);
        EXPECT_EQ (editor->getHeight(), 744);

        // 1629 / 1086 = 1.5 is the scale. The height of 1000 is not kept, because the frame
        // derives its height from the width.
        editor->setSize (1629, 1000);
        EXPECT_NEAR (editor->getHeight(), 1120, 1);
        EXPECT_NEAR (editor->getShell().getTransform().mat00, 1.5f, 0.001f);

        findDefaultStyleSheet()->setBaseColour (chosen);
        storedColour = currentBaseColour();
        // Closing the editor is what stores its size and colour. The synth is still alive here, so
        // the values are read from the shared data and not from the file.
        editor.reset();

        auto settings = getSharedData()->getPluginSettings ("Tarnwick Synth");
        EXPECT_EQ ((int) settings["width"], 1629);
        EXPECT_NEAR ((int) settings["height"], 1120, 1);
        EXPECT_EQ (settings["UISeedColor"].toString(), storedColour);
        EXPECT_TRUE (settings.hasProperty ("contrast") && settings.hasProperty ("sat"));
    } // the synth goes, and with the last holder the shared data, which writes the settings file

    // The search goes through the subfolders, so the test fixes the file's name and that there is
    // exactly one, but not its folder.
    const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    juce::Array<juce::File> found;
    file.findChildFiles (found, juce::File::findFiles, true, "Tarnwick Synth.settings");
    ASSERT_EQ (found.size(), 1);

    auto synth = makeTopLevelSynth();
    auto editor = openEditor (*synth);
    // This is a new synth, so the width and the colour can only come from the settings the first
    // one left behind.
    EXPECT_EQ (editor->getWidth(), 1629);
    EXPECT_NEAR (editor->getHeight(), 1120, 1);
    EXPECT_EQ (currentBaseColour(), storedColour);
}

TEST (EditorFrame, StaysAtTheContentSizeUnlessTheContentAsksForAMiniView)
{
    auto synth = makeTopLevelSynth();
    auto editor = openEditor (*synth, new SizedContent (300, 200));
    // 300 pixels of content plus a 4-pixel margin on either side.
    const int w = 308; // the shell around it

    EXPECT_EQ (editor->getConstrainer()->getMinimumWidth(), w);
    EXPECT_EQ (editor->getConstrainer()->getMaximumWidth(), (int) (w * 2.5f));
    // The minimum is the full width, so a request for 200 springs back to 308. The upper limit is
    // 308 * 2.5 = 770.
    editor->setSize (200, 150);
    EXPECT_EQ (editor->getBounds().getWidth(), w);
    EXPECT_FALSE (editor->getShell().isMiniView());

    auto* mini = new SizedContent (300, 200);
    // The property is set before the editor is built, because the size limits are expected to
    // allow for it from the start: the minimum drops to 308 / 4 = 77.
    mini->getProperties().set ("miniview", true);
    auto miniEditor = openEditor (*synth, mini);
    EXPECT_EQ (miniEditor->getConstrainer()->getMinimumWidth(), w / 4);
    miniEditor->setSize (150, 104);
    EXPECT_TRUE (miniEditor->getShell().isMiniView());
    EXPECT_EQ (mini->getBounds(), juce::Rectangle<int> (0, 0, 150, 104)); // the content alone, unscaled
    auto& shell = miniEditor->getShell();
    const auto barShows = [&shell]
    {
        return std::vector<bool> { shell.getPowerSwitch().isVisible(), shell.getLiveSwitch().isVisible(),
                                   shell.getMenuButton().isVisible(), shell.getAutomationToggle().isVisible() };
    };
    EXPECT_EQ (barShows(), std::vector<bool> (4, false)); // nothing of the bar over the content's own labels
    EXPECT_FALSE (shell.getCpuMeter().isVisible());
    // 616 is twice the full width. The content keeps its unscaled bounds inside the shell, since
    // the scale is in the shell's transform and not in the child's size.
    miniEditor->setSize (616, 430);
    EXPECT_FALSE (miniEditor->getShell().isMiniView());
    EXPECT_EQ (mini->getBounds(), juce::Rectangle<int> (4, 25, 300, 200));
    EXPECT_EQ (barShows(), std::vector<bool> (4, true));
}

TEST (EditorFrame, LiveModeMakesEveryClickAMomentarySwitch)
{
    auto synth = makeTopLevelSynth();
    auto* content = new SizedContent (synthContentWidth, synthContentHeight);
    auto editor = openEditor (*synth, content);
    auto& enabled = synth->enabledParam;

    // Events are positioned on the content but given to the editor, whose handlers have to deal
    // with clicks made on its children.
    const auto click = [&] (bool down)
    {
        const auto e = mouseEventAt (*content, content->getLocalBounds().getCentre().toFloat());
        if (down)
            editor->mouseDown (e);
        else
            editor->mouseUp (e);
    };

    // A live value of 0.5 still counts as off, so half way is not enough to make clicks switch the
    // plugin.
    for (float live : { 0.0f, 0.5f })
    {
        synth->liveParam.setPlainValue (live);
        enabled.setPlainValue (0.0f);
        click (true);
        click (false);
        EXPECT_EQ (enabled.getPlainValue(), 0.0f) << live;
    }

    synth->liveParam.setPlainValue (1.0f);
    click (true);
    EXPECT_EQ (enabled.getPlainValue(), 1.0f);
    // The press opens a parameter gesture and the release must close it, or the host would go on
    // treating the parameter as held.
    EXPECT_TRUE (enabled.isGestureInProgress());
    click (false);
    EXPECT_EQ (enabled.getPlainValue(), 0.0f);
    EXPECT_FALSE (enabled.isGestureInProgress());
    synth->liveParam.setPlainValue (0.0f);
}

TEST (EditorFrame, TheLightFadesInBetween500And800Pixels)
{
    // The alpha does not simply climb to its final value: it is 0 up to 499, 0.25 at 650 and then
    // a constant 0.2 from 800 on.
    const std::pair<int, float> cases[] { { 300, 0.0f }, { 499, 0.0f }, { 650, 0.25f }, { 800, 0.2f }, { 1200, 0.2f } };

    for (const auto& [width, alpha] : cases)
        EXPECT_NEAR (AP_Editor::getLightOuterAlpha (width), alpha, 1e-6f) << width;
}

TEST (EditorShell, TogglesMoveTheContentBelowTheToolbarOrTheFavourites)
{
    auto synth = makeTopLevelSynth();
    auto* content = new SizedContent (synthContentWidth, synthContentHeight);
    auto editor = openEditor (*synth, content);
    auto& shell = editor->getShell();
    EXPECT_EQ (content->getY(), 25);

    // triggerClick only posts the click, so nothing has changed until the pending messages are
    // dispatched.
    shell.getAutomationToggle().triggerClick();
    ProcessorRig::dispatchPendingMessages();
    ASSERT_NE (shell.getModToolbar(), nullptr);
    EXPECT_EQ (shell.getModToolbar()->getBounds(), juce::Rectangle<int> (4, 29, shell.getWidth() - 8, 45));
    // The toolbar ends at 29 + 45 = 74, and a gap of 4 gives 78. The shell grows by the same
    // amount, so the content keeps its height.
    EXPECT_EQ (content->getY(), 78);
    EXPECT_EQ (shell.getHeight(), 78 + synthContentHeight + 4);

    shell.getFavouritesToggle().triggerClick();
    ProcessorRig::dispatchPendingMessages();
    EXPECT_EQ (content->getY(), 78); // the toolbar wins

    // The favourites were switched on while the toolbar covered their place. Hiding the toolbar,
    // which is kept and not deleted, brings them out.
    shell.getAutomationToggle().triggerClick();
    ProcessorRig::dispatchPendingMessages();
    EXPECT_FALSE (shell.getModToolbar()->isVisible());
    EXPECT_EQ (content->getY(), 25 + 35 + 2);
    EXPECT_EQ (shell.getFavouritesBar().getBounds(), juce::Rectangle<int> (4, 25, shell.getWidth() - 8, 35));
}

TEST (EditorShell, ContentComesBackToLifeWhenAnythingSwitchesThePluginOn)
{
    auto synth = makeTopLevelSynth();
    auto* content = new SizedContent (synthContentWidth, synthContentHeight);
    auto editor = openEditor (*synth, content);
    auto& shell = editor->getShell();

    synth->enabledParam.setPlainValue (0.0f);
    // The handler is called by hand with the parameter already at 0. The content must be disabled
    // at once, while the display state is read after a timer tick.
    shell.getPowerSwitch().onClick();
    EXPECT_FALSE (content->isEnabled());
    shell.timerCallback();
    EXPECT_EQ (shell.getDisplayState(), AP_Layout::disabledState);

    // MIDI or the host switches it on again, not the power switch.
    synth->enabledParam.setPlainValue (1.0f);
    // The timer tick is how a change made elsewhere reaches the shell. Calling it directly spares
    // the test a wait.
    shell.timerCallback();
    EXPECT_TRUE (content->isEnabled());
    EXPECT_EQ (shell.getDisplayState(), AP_Layout::normalState);

    synth->liveParam.setPlainValue (1.0f);
    shell.timerCallback();
    EXPECT_EQ (shell.getDisplayState(), AP_Layout::liveState);
    synth->liveParam.setPlainValue (0.0f);
}

TEST (EditorShell, NoTwoControlsOfTheTopBarOverlapAtAnyWidth)
{
    auto synth = makeTopLevelSynth();

    for (int contentWidth : { 160, 340, 350, 400, 476, 600, synthContentWidth })
    {
        auto editor = openEditor (*synth, new SizedContent (contentWidth, 200));
        auto& shell = editor->getShell();
        std::vector<juce::Component*> bar;

        // The bar is taken to be the visible children that end within the top 25 pixels, where the
        // content begins. Controls left out for lack of room are invisible and drop out here.
        for (auto* child : shell.getChildren())
            if (child->isVisible() && child != shell.getContent() && child->getBottom() <= 25)
                bar.push_back (child);

        for (size_t i = 0; i < bar.size(); ++i)
            for (size_t j = i + 1; j < bar.size(); ++j)
                EXPECT_FALSE (bar[i]->getBounds().intersects (bar[j]->getBounds()))
                    << contentWidth << ": " << bar[i]->getName() << " over " << bar[j]->getName();

        EXPECT_TRUE (shell.getMenuButton().isVisible() && shell.getPowerSwitch().isVisible()) << contentWidth;
        // The preset group needs 346 pixels of content; a narrower shell leaves it out rather than over the menu.
        EXPECT_EQ (shell.getFavouritesToggle().isVisible(), contentWidth >= 350) << contentWidth;

        // Below 400 pixels the meter may be shown or left out; there only the rule against
        // overlaps applies to it.
        if (contentWidth >= 400)
        {
            EXPECT_TRUE (shell.getCpuMeter().isVisible()) << contentWidth;
        }
    }
}

TEST (EditorFrame, ClosesCleanlyWhileAStateLoadsWithItsWindowsOpen)
{
    auto synth = makeTopLevelSynth();
    juce::MemoryBlock state;
    synth->getStateInformation (state);
    const auto stateBefore = synth->createStateTree (true).toXmlString();

    // The second round opens its editor when the load begun at the end of the first may still be
    // running, so opening during a load is covered too.
    for (int round = 0; round < 2; ++round)
    {
        auto editor = openEditor (*synth);
        // The menu results are passed in directly, which opens both windows without showing the
        // popup.
        AP_Layout::handleMenuResult (AP_Layout::audioSettingsItem, &editor->getShell());
        AP_Layout::handleMenuResult (AP_Layout::coloursItem, &editor->getShell());
        editor->getShell().getFavouritesToggle().triggerClick();
        ProcessorRig::runMessageLoop (std::chrono::milliseconds (150));
        synth->setStateInformation (state.getData(), (int) state.getSize());
        editor.reset(); // while the state loads
    }

    // The wait is limited to 500 turns of 10 ms, about five seconds, so a load that never ends
    // fails the test instead of hanging it.
    for (int i = 0; i < 500 && synth->isBusy(); ++i)
        ProcessorRig::runMessageLoop (std::chrono::milliseconds (10));

    EXPECT_EQ (synth->createStateTree (true).toXmlString(), stateBefore); // opening and closing changed nothing
    synth.reset();
    EXPECT_TRUE (SettingsWindow::getAllWindows().isEmpty());
    // Messages still queued by the closed editors are delivered here, so a late callback shows up
    // in this test and not in a later one.
    ProcessorRig::runMessageLoop (std::chrono::milliseconds (50));
}
