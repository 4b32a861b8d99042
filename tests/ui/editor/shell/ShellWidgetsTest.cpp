/*
 * Drives the editor shell's widgets from outside and checks what they show, store and open. Mouse
 * presses are built by hand, timer callbacks are called directly and painting goes into images, so
 * those tests need no waiting. The two DesktopFocus tests instead move the real pointer with
 * xdotool and run the message loop after each step so that the events arrive. Widgets take a raw
 * pointer to a synth whose settings have loaded, and are destroyed before it. Tempo, debug flags
 * and the style sheet are reached through shared objects, so a test that changes a flag puts it
 * back.
 */
#include "ShellRig.h"

#include "core/shared/MySharedData.h"
#include "ui/editor/shell/CPU_Monitor.h"
#include "ui/editor/shell/ColorShifter.h"
#include "ui/editor/shell/MetronomeWidget.h"
#include "ui/editor/shell/NotificationScreen.h"
#include "ui/editor/shell/PresetQuickLaunch.h"
#include "ui/style/CustomMenuItem.h"
#include "ui/style/StyleSheet.h"
#include "ui/style/WidgetTestRig.h"
#include "ui/windows/SettingsWindow.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace
{
juce::MouseEvent pressAt (juce::Component& component, float x)
{
    // The press lands at half the height, so a test chooses just the horizontal place, which is
    // what tells a slot's name from its "x".
    return mouseEventAt (component, { x, (float) component.getHeight() / 2.0f });
}

// Paints the component and its children at once, without a window or a message loop, so whatever a
// widget updates while it paints has been updated on return.
void paintInto (juce::Component& component)
{
    // An image needs at least one pixel each way, so a component of size 0 still gets a 1 x 1
    // image. The last argument clears it to transparent.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()),
                       true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
}
} // namespace

TEST (CPU_Monitor, RisesAtOnceAndFallsFivePercentOfTheWayPerRepaint)
{
    auto synth = makeTopLevelSynth();
    CPU_Monitor meter (synth.get());
    meter.setSize (50, 15);

    // The load is the processor's own measure; without audio it reads 0.
    paintInto (meter);
    EXPECT_NEAR (meter.getShownLevel(), synth->getCpuLoad(), 1e-6f);

    struct Step
    {
        float shown, load, next;
    };
    // A rise is taken over whole: 0.1 to 0.6 gives 0.6. A fall covers a twentieth of the gap: from
    // 0.6 towards 0.1 it is 0.6 - 0.05 * 0.5 = 0.575. A load above 1 is capped, so 1.7 shows as
    // 1.0.
    const Step steps[] { { 0.1f, 0.6f, 0.6f }, { 0.6f, 0.1f, 0.575f }, { 0.5f, 0.5f, 0.5f },
                         { 0.2f, 1.7f, 1.0f }, { 1.0f, 0.0f, 0.95f },  { 0.0f, 0.0f, 0.0f } };
    for (const auto& step : steps)
        EXPECT_NEAR (CPU_Monitor::followLoad (step.shown, step.load), step.next, 1e-6f)
            << step.shown << " " << step.load;
}

TEST (PresetQuickLaunch, ShowsFourToTenSlotsAndStoresEachChangeAtOnce)
{
    auto synth = makeTopLevelSynth();
    // On the heap, because the test destroys the bar midway and then reads the favourites it
    // leaves behind.
    auto bar = std::make_unique<PresetQuickLaunch> (synth.get());

    // Each pair is a bar width and the number of slots that must be visible at it. The slots that
    // don't fit are hidden, not removed, so getSlot stays valid for every index below numSlots.
    const std::pair<int, int> widths[] { { 350, 4 }, { 650, 6 }, { 1500, 10 } };
    for (const auto& [width, shown] : widths)
    {
        bar->setSize (width, 35);
        int visible = 0;
        for (int i = 0; i < PresetQuickLaunch::numSlots; ++i)
            visible += bar->getSlot (i).isVisible() ? 1 : 0;
        EXPECT_EQ (visible, shown) << width;
    }

    auto& slot = bar->getSlot (2);
    // Emptied first, so that the press below meets an empty slot whatever the settings held for
    // it.
    slot.setPresetName ({});
    slot.mouseDown (pressAt (slot, 10.0f)); // an empty slot takes the current preset
    EXPECT_EQ (slot.getPresetName(), synth->getPresetName());
    EXPECT_EQ (synth->getFavourite (2), synth->getPresetName());

    // The slot and the stored favourite are set separately, so the press on the "x" has to clear
    // both for the checks below to pass.
    slot.setPresetName ("Glass Bells");
    synth->setFavourite (2, "Glass Bells");
    // The current preset is noted before the press: if the press loaded the slot's preset, this
    // name would change.
    const auto before = synth->getPresetName();
    slot.mouseDown (pressAt (slot, (float) slot.getWidth() - 10.0f)); // "x" clears without loading
    EXPECT_TRUE (slot.getPresetName().isEmpty());
    EXPECT_EQ (slot.getPresetIndex(), -1);
    EXPECT_EQ (synth->getPresetName(), before);
    EXPECT_NE (synth->getFavourite (2), "Glass Bells");

    // Closing the bar writes nothing back, and names stored later (say, by a settings load) show once the plug-in
    // announces a change.
    synth->setFavourite (5, "Warm Pad");
    // The synchronous form calls the listeners before it returns, so the slot can be read on the
    // next line without running the message loop.
    synth->sendSynchronousChangeMessage();
    EXPECT_EQ (bar->getSlot (5).getPresetName(), "Warm Pad");
    bar.reset();
    EXPECT_EQ (synth->getFavourite (5), "Warm Pad");
}

TEST (NotificationScreen, FramesAStatusWithCyclingDots)
{
    auto synth = makeTopLevelSynth();
    juce::Component parent;
    parent.setSize (400, 300);
    NotificationScreen overlay (synth.get());
    // Added without being made visible, so visibility from here on comes from the overlay's own
    // timer callback.
    parent.addChildComponent (overlay);
    // Called by hand: the overlay takes its bounds from its parent here, and the check expects it
    // to cover the parent entirely.
    overlay.resized();
    EXPECT_EQ (overlay.getBounds(), parent.getLocalBounds());

    overlay.timerCallback();
    EXPECT_FALSE (overlay.isVisible());

    synth->statusText = "Scanning";
    juce::StringArray seen;
    for (int tick = 0; tick < 4; ++tick)
    {
        overlay.timerCallback();
        EXPECT_TRUE (overlay.isVisible());
        seen.add (overlay.getMessage());
    }
    // The dots run through a cycle of four, one step per tick, with the same number on both sides.
    // Four ticks cover the cycle once, including the wrap from four dots back to one.
    EXPECT_EQ (seen, juce::StringArray ("... Scanning ...", ".... Scanning ....", ". Scanning .", ".. Scanning .."));

    synth->statusText = {};
    overlay.timerCallback();
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_TRUE (overlay.getMessage().isEmpty());
}

TEST (MetronomeWidget, TapsTypedTemposAndAMetreWithoutBeats)
{
    auto shared = getSharedData();
    MetronomeWidget widget;
    widget.setSize (130, 21);

    // Tempo is 60000 divided by the gap in milliseconds. A gap of 500 gives 120 and 1990 gives
    // about 30.15, while 100 would give 600 and is held at the upper limit of 300.
    const std::pair<double, float> taps[] { { 500.0, 120.0f }, { 100.0, 300.0f }, { 1990.0, 30.150754f } };
    for (const auto& [gapMs, bpm] : taps)
    {
        // Each round starts again at 10000, which is earlier than the last tap of the round
        // before. That must not spoil the gap measured by the next tap.
        widget.tap (10000.0);
        widget.tap (10000.0 + gapMs);
        EXPECT_NEAR (shared->sharedPlayHead.getBpm(), bpm, 0.01) << gapMs;
    }

    // A second tap after more than two seconds starts a new measurement.
    shared->sharedPlayHead.setBpm (120.0f);
    widget.tap (20000.0);
    // The gap of 2500 ms would mean 24 bpm, but it is over the limit, so the tempo stays at 120
    // and this tap becomes the first of a new pair. The tap at 23000 then measures 500 ms, which
    // is 120 again.
    widget.tap (22500.0);
    EXPECT_NEAR (shared->sharedPlayHead.getBpm(), 120.0, 0.01);
    widget.tap (23000.0);
    EXPECT_NEAR (shared->sharedPlayHead.getBpm(), 120.0, 0.01);

    // A typed tempo meets the same upper limit as a tapped one. The synchronous notification makes
    // the widget act before setText returns.
    widget.getTempoLabel().setText ("500", juce::sendNotificationSync);
    EXPECT_NEAR (shared->sharedPlayHead.getBpm(), 300.0, 0.01);
    shared->sharedPlayHead.setBpm (120.0f);

    // A host that gives a metre of no beats keeps the last metre; the display counts the beats in it.
    struct HostPlayHead final : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override { return info; }
        PositionInfo info;
    } host;
    host.info.setBpm (120.0);
    // The position counts quarter notes from 0, so 5.0 is the start of the sixth one.
    host.info.setPpqPosition (5.0);
    host.info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 0, 4 });
    shared->sharedPlayHead.syncToHost (&host);

    MetronomeDisplay display;
    display.setSize (60, 12);
    juce::Image image (juce::Image::ARGB, 60, 12, true);
    {
        // The Graphics object goes out of scope before the pixels are read, so that its drawing
        // has reached the image.
        juce::Graphics g (image);
        display.paint (g);
    }
    const auto numerator = shared->sharedPlayHead.getTimeSigNumerator();
    // Which metre was kept depends on what was set earlier, so the numbers below are worked out
    // from it. A numerator of 0 has to stop the test here, as the next two lines divide by it.
    ASSERT_GE (numerator, 1);
    // In a metre of 4, 5 % 4 + 1 = 2 cells are lit, each 60 / 4 = 15 wide. The pixel at 28 is then
    // inside the second cell and the one at 31 is in the third, still clear.
    const int litCells = 5 % numerator + 1;
    const int cellWidth = 60 / numerator;
    EXPECT_NE (image.getPixelAt (cellWidth * litCells - 2, 6).getAlpha(), 0);
    // When the last cell is lit too, no dark cell follows, so the sample is held at the image's
    // last column and must be opaque. In a metre of 3 that is column 59 instead of 61.
    EXPECT_EQ (image.getPixelAt (juce::jmin (59, cellWidth * litCells + 1), 6).getAlpha(),
               litCells < numerator ? 0 : 255);
}

TEST (ColorShifter, RecolorsTheLookWithinItsSaturationRangeAndClosesWithoutFocus)
{
    auto shared = getSharedData();
    // Pairs of the colour's saturation and the slider's value: the slider holds it between 0.1 and
    // 0.66. At brightness 0.5 the largest channel is about 128, so rounding can shift a saturation
    // by nearly 0.01.
    const std::pair<float, double> seeds[] { { 0.9f, 0.66 }, { 0.05f, 0.1 }, { 0.4f, 0.4 } };

    for (const auto& [saturation, shown] : seeds)
    {
        auto* panel = new ColorShifter (juce::Colour::fromHSV (0.3f, saturation, 0.5f, 1.0f));
        EXPECT_NEAR (panel->getSaturationSlider().getValue(), shown, 0.01) << saturation; // 8-bit colour
        delete panel;
    }

    juce::Component shell;
    shell.setSize (600, 400);
    auto* panel = new ColorShifter (juce::Colour::fromHSV (0.3f, 0.4f, 0.5f, 1.0f));
    // A parent component does not own its children, so the panel has to delete itself when it
    // closes. The safe pointer turns null at that moment, which is how the test sees it.
    juce::Component::SafePointer<ColorShifter> watch (panel);
    shell.addAndMakeVisible (panel);
    panel->setBounds (225, 0, 150, 150);

    panel->getHueSlider().setValue (0.7, juce::sendNotificationSync);
    EXPECT_EQ (panel->getColour().getAlpha(), 255);
    EXPECT_NEAR (panel->getColour().getHue(), 0.7f, 0.01f);
    EXPECT_NEAR (findDefaultStyleSheet()->findColour (StyleSheet::baseColourId).getHue(), 0.7f, 0.01f);

    // Nothing in it has the keyboard focus. A tick or two may still see events bring the keys back; the third
    // closes it.
    for (int tick = 0; tick < 2; ++tick)
        watch->timerCallback();

    ASSERT_NE (watch.getComponent(), nullptr);
    watch->timerCallback();
    EXPECT_EQ (watch.getComponent(), nullptr);
    // Deleting a component also takes it out of its parent, so the shell is empty again.
    EXPECT_EQ (shell.getNumChildComponents(), 0);
}

TEST (ColorShifter, TakesTheFocusBackFromTheMenuThatOpenedIt)
{
    juce::Component shell;
    shell.setWantsKeyboardFocus (true);
    // Keyboard focus can go only to a component that is showing, so this test puts the shell on
    // the desktop.
    test::OnScreen shown (shell, { 100, 100, 600, 400 });
    auto* panel = new ColorShifter (juce::Colour::fromHSV (0.3f, 0.4f, 0.5f, 1.0f));
    juce::Component::SafePointer<ColorShifter> watch (panel);
    shell.addAndMakeVisible (panel);
    panel->setBounds (225, 0, 150, 150);

    // The closing menu puts the focus back where it was: the first tick reads that as no click elsewhere.
    shell.grabKeyboardFocus();
    panel->timerCallback();
    ASSERT_NE (watch.getComponent(), nullptr);

    // A focus that stays away closes the panel after a few ticks.
    for (int tick = 0; tick < 8 && watch != nullptr; ++tick)
    {
        // The focus is taken away again before each tick, which undoes any attempt by the panel to
        // win it back. The loop tests the safe pointer first, since a tick may have deleted the
        // panel.
        shell.grabKeyboardFocus();
        watch->timerCallback();
    }

    EXPECT_EQ (watch.getComponent(), nullptr);
}

TEST (MainMenu, OffersThePanelsAndOpensThem)
{
    auto synth = makeTopLevelSynth();
    auto editor = std::make_unique<AP_Editor> (new SizedContent (synthContentWidth, synthContentHeight), synth.get());
    auto& shell = editor->getShell();

    juce::StringArray titles;
    const auto menu = shell.createMainMenu();
    for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
    {
        titles.add (item.getItem().text);

        // Every item is wide enough for its text beside the icon.
        if (auto* custom = dynamic_cast<CustomMenuItem*> (item.getItem().customComponent.get()))
        {
            int w = 0, h = 0;
            custom->getIdealSize (w, h);
            // The item's height stands for the width of the icon's square, so a row 20 high with
            // text 90 wide must ask for at least 110.
            const auto textWidth =
                juce::GlyphArrangement::getStringWidthInt (juce::Font (juce::FontOptions (15.0f)), custom->getText());
            EXPECT_GE (w, h + textWidth) << custom->getText();
        }
    }

    // A processor made directly, as in a stand-alone program, offers "Audio & Midi"; no one here is an administrator.
    EXPECT_EQ (titles, juce::StringArray ({ "Account", "Audio & Midi", "Change Colors", "Mods", "Get Updates" }));

    // 0 is what a popup menu reports when it is dismissed without a choice. Neither that nor a
    // choice that arrives when the shell is gone may open a window.
    AP_Layout::handleMenuResult (0, &shell);
    AP_Layout::handleMenuResult (AP_Layout::accountItem, nullptr);
    EXPECT_TRUE (SettingsWindow::getAllWindows().isEmpty());

    AP_Layout::handleMenuResult (AP_Layout::audioSettingsItem, &shell);
    ASSERT_EQ (SettingsWindow::getAllWindows().size(), 1);
    EXPECT_EQ (SettingsWindow::getAllWindows()[0]->getTitleText(), "Audio & Midi");
    EXPECT_EQ (SettingsWindow::getAllWindows()[0]->getWidth(), 508);
    AP_Layout::handleMenuResult (AP_Layout::audioSettingsItem, &shell);
    EXPECT_EQ (SettingsWindow::getAllWindows().size(), 2); // two independent windows

    AP_Layout::handleMenuResult (AP_Layout::coloursItem, &shell);
    ASSERT_NE (shell.getColourPanel(), nullptr);
    // The panel is 150 wide and centred at the top edge: a shell 1000 wide would have it from 425
    // to 575.
    EXPECT_EQ (shell.getColourPanel()->getBounds(), juce::Rectangle<int> (shell.getWidth() / 2 - 75, 0, 150, 150));

    auto shared = getSharedData();
    for (int item : { AP_Layout::noGraphPaintingItem, AP_Layout::noAudioProcessingItem })
    {
        // The first call switches the flag on and the second switches it off, so later tests find
        // both flags as they were.
        AP_Layout::handleMenuResult (item, &shell);
        EXPECT_TRUE (item == AP_Layout::noGraphPaintingItem ? shared->noGraphPainting : shared->noAudioProcessing);
        AP_Layout::handleMenuResult (item, &shell);
    }
    EXPECT_FALSE (shared->noGraphPainting || shared->noAudioProcessing);

    AP_Layout::handleMenuResult (AP_Layout::showDebugItem, &shell);
    EXPECT_TRUE (shared->showDebugControl);
    EXPECT_TRUE (shell.getDebugButton().isVisible());
    shared->showDebugControl = false;

    // The editor was given a raw pointer to the synth, so it goes first.
    editor.reset();
    synth.reset(); // its panels go with it
    EXPECT_TRUE (SettingsWindow::getAllWindows().isEmpty());
}

// Real mouse presses and drags through the X server, which need the display's focus: see tests/CMakeLists.txt.
TEST (DesktopFocus, ChangeColorsStaysOpenWhileItsSlidersAreDragged)
{
    if (! test::hasDisplay() || std::system ("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs a display and xdotool";

    auto synth = makeTopLevelSynth();
    // createEditor hands over ownership. Declared after the synth, the editor is also destroyed
    // before it, even if an assertion ends the test early.
    std::unique_ptr<juce::AudioProcessorEditor> editor (synth->createEditor());
    ASSERT_NE (editor, nullptr);
    editor->setTopLeftPosition (60, 60);
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible (true);
    editor->toFront (true);
    ProcessorRig::runMessageLoop (std::chrono::milliseconds (500));

    auto& shell = dynamic_cast<AP_Editor&> (*editor).getShell();
    // 3 is the menu result that opens the colour panel, as the null check below confirms.
    AP_Layout::handleMenuResult (3, &shell);
    ProcessorRig::runMessageLoop (std::chrono::milliseconds (300));

    juce::Component::SafePointer<ColorShifter> panel (shell.getColourPanel());
    ASSERT_NE (panel.getComponent(), nullptr);

    for (auto* slider : { &panel->getHueSlider(), &panel->getSaturationSlider() })
    {
        const auto before = findDefaultStyleSheet()->findColour (StyleSheet::baseColourId);
        // The drag starts a quarter of the way along the slider and moves on by a tenth of its
        // width four times: on a slider 100 wide, from 25 to 65.
        const auto from =
            slider->localPointToGlobal (juce::Point<int> (slider->getWidth() / 4, slider->getHeight() / 2));
        // The command blocks this thread until xdotool ends, so the events it caused are handled
        // in the message loop run that follows.
        const auto run = [] (const juce::String& command)
        {
            EXPECT_EQ (std::system (command.toRawUTF8()), 0) << command;
            ProcessorRig::runMessageLoop (std::chrono::milliseconds (150));
        };

        run ("xdotool mousemove " + juce::String (from.x) + " " + juce::String (from.y) + " mousedown 1");

        for (int step = 1; step <= 4; ++step)
            run ("xdotool mousemove " + juce::String (from.x + step * slider->getWidth() / 10) + " "
                 + juce::String (from.y));

        run ("xdotool mouseup 1");
        ProcessorRig::runMessageLoop (std::chrono::milliseconds (400)); // four ticks of the panel's focus check

        // Without the focus the panel would close at its third tick, so surviving four shows that
        // the drag kept the focus in it.
        ASSERT_NE (panel.getComponent(), nullptr) << "the panel closed under the drag";
        EXPECT_NE (findDefaultStyleSheet()->findColour (StyleSheet::baseColourId), before);
    }

    // A click elsewhere in the editor still closes it.
    const auto elsewhere = editor->localPointToGlobal (juce::Point<int> (40, editor->getHeight() - 40));
    EXPECT_EQ (
        std::system (("xdotool mousemove " + juce::String (elsewhere.x) + " " + juce::String (elsewhere.y) + " click 1")
                         .toRawUTF8()),
        0);
    ProcessorRig::runMessageLoop (std::chrono::milliseconds (600));
    EXPECT_EQ (panel.getComponent(), nullptr);
    editor->removeFromDesktop();
}

TEST (DesktopFocus, TwoOpenEditorsShowATooltipOnce)
{
    if (! test::hasDisplay() || std::system ("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs a display and xdotool";

    auto first = makeTopLevelSynth(), second = makeTopLevelSynth();
    std::vector<std::unique_ptr<AP_Editor>> editors;

    for (auto* synth : { first.get(), second.get() })
    {
        // Content of half size keeps both windows small enough to stand side by side, 700 pixels
        // apart, so neither covers the other's button.
        editors.push_back (
            std::make_unique<AP_Editor> (new SizedContent (synthContentWidth / 2, synthContentHeight / 2), synth));
        editors.back()->setTopLeftPosition (60 + 700 * (int) (editors.size() - 1), 60);
        editors.back()->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editors.back()->setVisible (true);
    }

    editors[0]->toFront (true);
    ProcessorRig::runMessageLoop (std::chrono::milliseconds (500));

    // The mouse rests on an editor's "next preset" button, which has a tooltip.
    const auto tipsShownOver = [] (AP_Editor& editor)
    {
        juce::Component* next = nullptr;

        for (auto* child : editor.getShell().getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child);
                button != nullptr && button->getButtonText() == ">")
                next = button;

        // Without the button the count is -1, which no check expects. An ASSERT can't be used
        // here, because it returns no value and this lambda returns an int.
        if (next == nullptr)
            return -1;

        const auto over = next->localPointToGlobal (next->getLocalBounds().getCentre());
        // The pointer is first parked away from the editors, so that the next move enters the
        // button anew and its tooltip starts from the beginning.
        EXPECT_EQ (std::system ("xdotool mousemove 5 5"), 0);
        ProcessorRig::runMessageLoop (std::chrono::milliseconds (300));
        EXPECT_EQ (
            std::system (("xdotool mousemove " + juce::String (over.x) + " " + juce::String (over.y)).toRawUTF8()), 0);
        ProcessorRig::runMessageLoop (std::chrono::milliseconds (1500));

        int tips = 0;

        // All desktop windows are searched, not just this editor's, so a second tooltip put up by
        // the other editor would make the count 2.
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* tip = dynamic_cast<juce::TooltipWindow*> (juce::Desktop::getInstance().getComponent (i));
                tip != nullptr && tip->isVisible())
                ++tips;

        return tips;
    };

    EXPECT_EQ (tipsShownOver (*editors[0]), 1);

    // The editor that stays when the other closes keeps its tooltips.
    editors.erase (editors.begin());
    // After the erase, index 0 is the editor that was second.
    editors[0]->toFront (true);
    EXPECT_EQ (tipsShownOver (*editors[0]), 1);
    EXPECT_EQ (std::system ("xdotool mousemove 5 5"), 0);
    editors.clear();
}
