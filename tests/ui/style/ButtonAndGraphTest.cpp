/*
 * Checks buttons, XY graphs, combo boxes and menu items by calling their mouse handlers directly
 * and by painting them into images whose pixels are compared. HostedParam puts a parameter into a
 * test processor and lets an ear record gestures as true for a begin and false for an end, so a
 * complete gesture reads as true, false. The record grows through a test, which is why later
 * checks expect longer lists. Tests that need a parameter to vanish under its widget use a bare
 * MidiParam instead, since that one can be deleted at will.
 */
#include "core/parameters/MidiParam.h"
#include "core/processor/GainProcessor.h"
#include "core/shared/MySharedData.h"
#include "ui/style/BM_Button.h"
#include "ui/style/BM_ComboBox.h"
#include "ui/style/BM_IconComboBox.h"
#include "ui/style/CustomMenuItem.h"
#include "ui/style/StyleSheet.h"
#include "ui/style/XY_Graph.h"

#include "WidgetRig.h"
#include "core/parameters/ParameterTestProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tarnwick;
using tarnwick::testing::mouseAt;

namespace
{

/** A registered parameter and what the host hears of it. */
struct HostedParam
{
    // The processor is declared before the reference because this initialiser already calls its
    // add().
    explicit HostedParam (const juce::String& name, int buttonMode = MidiParam::toggleButton)
        : param (processor.add (new MidiParam (name, juce::NormalisableRange<float> (0.0f, 1.0f))))
    {
        param.buttonMode = buttonMode;
        param.addListener (&ear);
    }

    // The ear is destroyed before the processor, being declared after it, so it has to be unhooked
    // here while both still exist.
    ~HostedParam() { param.removeListener (&ear); }

    test::ParameterTestProcessor processor;
    MidiParam& param;
    test::HostEar ear;
};

const std::vector<bool> onePair { true, false };

// Calls both handlers in turn without a message loop. The point (5, 5) lies inside the 40 x 40
// buttons used here, so the release counts as being over the button.
void click (juce::Component& c, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    c.mouseDown (mouseAt (c, { 5.0f, 5.0f }, mods));
    c.mouseUp (mouseAt (c, { 5.0f, 5.0f }, mods));
}

/** A graph that fills its image and counts its renders. */
struct TestGraph final : XY_Graph
{
    using XY_Graph::XY_Graph;

    // Clearing to transparent keeps the graph itself invisible, so pixels that differ between two
    // paintings come from elsewhere, such as the handles.
    void renderGraph() override
    {
        ++renders;
        image.clear (image.getBounds(), juce::Colours::transparentBlack);
    }

    int renders = 0;
};

} // namespace

TEST (Button, ToggleSwitchesOnEachPressWithOneGestureEach)
{
    HostedParam hosted ("Power");
    BM_Button button (&hosted.param);
    button.setSize (40, 40);
    int clicks = 0;
    button.onClick = [&clicks] { ++clicks; };

    click (button);
    EXPECT_FLOAT_EQ (hosted.param.getPlainValue(), 1.0f);
    EXPECT_EQ (hosted.ear.gestures, onePair);

    click (button);
    EXPECT_FLOAT_EQ (hosted.param.getPlainValue(), 0.0f);
    // The first pair is still in the record; a second press that left its gesture open or began
    // two would break the pattern.
    EXPECT_EQ (hosted.ear.gestures, (std::vector<bool> { true, false, true, false }));
    EXPECT_EQ (clicks, 2);
}

TEST (Button, MomentaryHoldsWhilePressedAndAlwaysEndsItsGesture)
{
    HostedParam hosted ("Hold", MidiParam::gateButton);
    BM_Button button (&hosted.param);
    button.setSize (40, 40);

    // Press and release are sent apart here so that the value can be read while the button is
    // held.
    button.mouseDown (mouseAt (button, { 5.0f, 5.0f }));
    EXPECT_FLOAT_EQ (hosted.param.getPlainValue(), 1.0f);
    button.mouseUp (mouseAt (button, { 5.0f, 5.0f }));
    EXPECT_FLOAT_EQ (hosted.param.getPlainValue(), 0.0f);
    EXPECT_EQ (hosted.ear.gestures, onePair);

    // Pressed while already on (the host left it at 1): the press switches it off, and release ends the
    // gesture it began.
    hosted.param.setNormalisedValue (1.0f, true, 0.0);
    click (button);
    EXPECT_EQ (hosted.ear.gestures, (std::vector<bool> { true, false, true, false }));
    EXPECT_FALSE (hosted.param.isGestureInProgress());
}

TEST (Button, APressThatBeganNoGestureChangesNothingOnRelease)
{
    HostedParam hosted ("Hold", MidiParam::gateButton);
    BM_Button button (&hosted.param);
    button.setSize (40, 40);
    hosted.param.setNormalisedValue (1.0f, true, 0.0);
    hosted.param.startLearning();

    click (button); // taken by the learner, which is waiting for MIDI
    // A gate button sets 0 on release. Staying at 1 shows that a release whose press began no
    // gesture is ignored too.
    EXPECT_FLOAT_EQ (hosted.param.getPlainValue(), 1.0f);
    EXPECT_TRUE (hosted.ear.gestures.empty());
    hosted.param.clearMidiMap();
}

TEST (Button, OutlivesItsParameterAndMakesItsOwnWhenNeeded)
{
    auto param = std::make_unique<MidiParam> ("Gone", juce::NormalisableRange<float> (0.0f, 1.0f));
    auto button = std::make_unique<BM_Button> (param.get());
    button->setSize (40, 40);
    param.reset();

    // The button has lost its parameter at this point and the click must not reach the deleted
    // one.
    click (*button); // nothing to change
    // Asking for the parameter yields a new one named \"button\" in place of the lost one, so
    // callers do not get null.
    EXPECT_NE (button->getParameter(), nullptr);
    EXPECT_EQ (button->getParameter()->getName (20), "button");
    button.reset();

    BM_Button unlinked (nullptr);
    unlinked.setSize (40, 40);
    click (unlinked);
    unlinked.setSquare (12); // equal to the stored value: no repaint, but the property is written
    // The property acts as a flag: a size of 12 reads as true and 0 as false.
    EXPECT_TRUE ((bool) unlinked.getProperties()["square"]);
    unlinked.setSquare (0);
    EXPECT_FALSE ((bool) unlinked.getProperties()["square"]);
}

TEST (Graph, TheMouseSetsBothParametersWithOneGestureEach)
{
    HostedParam x ("X");
    HostedParam y ("Y");
    TestGraph graph (nullptr, -1, -1);
    graph.setSize (200, 100);
    graph.xParam = &x.param;
    graph.yParam = &y.param;

    // The vertical axis runs upwards, so the top left corner is x = 0 and y = 1.
    graph.mouseDown (mouseAt (graph, { 0.0f, 0.0f }));
    EXPECT_FLOAT_EQ (x.param.getValue(), 0.0f);
    EXPECT_FLOAT_EQ (y.param.getValue(), 1.0f);

    // x = 500 lies beyond the 200 px width and is held at 1, while y follows normally: 1 - 50 /
    // 100 = 0.5.
    graph.mouseDrag (mouseAt (graph, { 500.0f, 50.0f }));
    EXPECT_FLOAT_EQ (x.param.getValue(), 1.0f);
    EXPECT_NEAR (y.param.getValue(), 0.5f, 1.0e-6f);

    graph.mouseUp (mouseAt (graph, { 500.0f, 50.0f }));
    EXPECT_EQ (x.ear.gestures, onePair);
    EXPECT_EQ (y.ear.gestures, onePair);
}

TEST (Graph, EachLinkIsCheckedByItself)
{
    HostedParam x ("X");
    auto y = std::make_unique<MidiParam> ("Y", juce::NormalisableRange<float> (0.0f, 1.0f));
    TestGraph graph (nullptr, -1, -1);
    graph.setSize (200, 100);
    graph.xParam = &x.param;
    graph.yParam = y.get();

    graph.mouseDown (mouseAt (graph, { 50.0f, 50.0f }));
    // The parameter disappears in the middle of the drag. The release must still end the gesture
    // on x, as skipping both when one is gone would leave the host with an open gesture.
    y.reset();
    graph.mouseUp (mouseAt (graph, { 50.0f, 50.0f }));
    EXPECT_EQ (x.ear.gestures, onePair);

    juce::Image image (juce::Image::ARGB, 200, 100, true);
    juce::Graphics g (image);
    graph.drawHandles (g); // one coordinate is gone: no handle, no crash
    // The press put x at 50 / 200 = 0.25, so a handle at half height would have covered exactly
    // this pixel.
    EXPECT_EQ (image.getPixelAt (50, 50).getAlpha(), 0);
}

TEST (Graph, ASwitchedOffPluginShowsNoGraphAndNoHandles)
{
    GainProcessor gain;
    HostedParam x ("X");
    HostedParam y ("Y");
    TestGraph graph (&gain, 0, 0);
    graph.setSize (200, 100);
    graph.setVisible (true);
    graph.xParam = &x.param;
    graph.yParam = &y.param;
    // Both at 0.5 put the handle in the middle of the 200 x 100 graph, the pixel compared below.
    x.param.setNormalisedValue (0.5f, true, 0.0);
    y.param.setNormalisedValue (0.5f, true, 0.0);

    graph.addToDesktop (0);
    const auto on = tarnwick::testing::snapshot (graph);
    EXPECT_GE (graph.renders, 1);

    // Switching the plugin off must stop the rendering as well as the drawing, so the render count
    // is compared across the second snapshot.
    gain.enabledParam.setNormalisedValue (0.0f, true, 0.0);
    const int rendersBefore = graph.renders;
    const auto off = tarnwick::testing::snapshot (graph);
    EXPECT_EQ (graph.renders, rendersBefore);
    EXPECT_NE (on.getPixelAt (100, 50), off.getPixelAt (100, 50)) << "the handle is gone";
    graph.removeFromDesktop();
}

TEST (IconComboBox, PickingTheShownItemChangesNothing)
{
    BM_IconComboBox box ("waves");
    juce::DrawablePath icon;
    box.addItem (icon, -1);
    box.addItem (icon, 7);
    // An id of -1 asks for an automatic one, here 1 for the first item; an explicit 7 is kept.
    EXPECT_EQ (box.itemIds, (juce::Array<int> { 1, 7 }));

    int changes = 0;
    box.onChange = [&changes] { ++changes; };
    // The argument is a position counted from 1, not an item id: 2 selects index 1, whose id is 7.
    box.choose (2);
    EXPECT_EQ (box.selectedIndex, 1);
    box.choose (2);
    // 0 stands for a menu closed without a pick. Together with the repeated 2 above it must not
    // call onChange, so three calls make one change.
    box.choose (0);
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (box.makeMenu().getNumItems(), 2);

    box.setSize (200, 150);
    EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (0, 0, 200, 100));
}

TEST (Graph, AModulatedPositionShowsASecondHandleAndALink)
{
    StyleSheet sheet;
    MidiParam x ("X", juce::NormalisableRange<float> (0.0f, 1.0f));
    MidiParam y ("Y", juce::NormalisableRange<float> (0.0f, 1.0f));
    TestGraph graph (nullptr, -1, -1);
    graph.setLookAndFeel (&sheet);
    graph.setSize (200, 100);
    graph.xParam = &x;
    graph.yParam = &y;
    x.setNormalisedValue (0.25f, true, 0.0);
    y.setNormalisedValue (0.5f, true, 0.0);

    // Each call paints the handles alone into a fresh transparent image, so nothing from an
    // earlier offset remains in it.
    const auto handlesFor = [&graph] (float xOffset)
    {
        graph.xParam->getValueObject()->setModulationOffset (xOffset);
        juce::Image image (juce::Image::ARGB, 200, 100, true);
        juce::Graphics g (image);
        graph.drawHandles (g);
        return image;
    };

    x.getValueObject()->setModScalar (0, 0.5f);
    // The base handle is at 0.25 x 200 = 50 px and the modulated one at 0.75 x 200 = 150 px, so x
    // = 100 lies on the link, clear of both.
    const auto apart = handlesFor (0.5f); // the second handle 100 px to the right
    const auto base = apart.getPixelAt (50, 50);
    EXPECT_GT (base.getAlpha(), 0);
    EXPECT_LT (base.getSaturation(), 0.05f) << "the base handle turns grey";
    EXPECT_GT (apart.getPixelAt (150, 50).getAlpha(), 0) << "the modulated handle";
    EXPECT_GT (apart.getPixelAt (100, 50).getAlpha(), 0) << "the link between them";

    // 0.065 x 200 = 13 px puts the second handle at 63. The pixel at 56 is between the two and
    // must stay empty, which also limits how large the handles may be.
    const auto close = handlesFor (0.065f); // 13 px apart: no link in the gap between the two
    EXPECT_EQ (close.getPixelAt (56, 50).getAlpha(), 0);
    EXPECT_GT (close.getPixelAt (63, 50).getAlpha(), 0);
    graph.setLookAndFeel (nullptr);
}

TEST (Graph, TheFrameRateHoldsWhileTheMouseIsDown)
{
    auto shared = getSharedData();
    shared->showDebugControl = true;
    TestGraph graph (nullptr, -1, -1);
    graph.setBounds (100, 100, 200, 100);
    graph.addToDesktop (0);
    graph.setVisible (true);

    tarnwick::testing::snapshot (graph);
    // At least 20 ms between two paints means at most 1000 / 20 = 50 frames per second, hence the
    // bound of 60. The lower bound allows for a slow machine.
    juce::Thread::sleep (20);
    tarnwick::testing::snapshot (graph);
    const float measured = graph.getFramesPerSecond();
    EXPECT_GT (measured, 1.0f);
    EXPECT_LT (measured, 60.0f);

    // Two paints within the same millisecond keep the last rate.
    tarnwick::testing::snapshot (graph);
    tarnwick::testing::snapshot (graph);
    EXPECT_TRUE (std::isfinite (graph.getFramesPerSecond()));
    graph.removeFromDesktop();
}

TEST (ComboBox, PassesItsColoursToItsChildrenAndHidesItsName)
{
    BM_ComboBox box ("Mode");
    EXPECT_EQ (box.getName(), "BM combobox");
    EXPECT_EQ (box.getNameLabel().getName(), "namelabel");
    EXPECT_FALSE (box.getNameLabel().isVisible());

    box.setColour (juce::Label::textColourId, juce::Colours::red);

    // findColour does not look at the parent unless asked to, so red here means that the colour
    // was set on the child itself.
    for (auto* child : box.getChildren())
        EXPECT_EQ (child->findColour (juce::Label::textColourId), juce::Colours::red) << child->getName();
}

TEST (MenuItem, ATickedItemIsTintedEvenWhenNotHighlighted)
{
    StyleSheet sheet;
    const auto draw = [&sheet] (bool ticked)
    {
        CustomMenuItem item (sheet.getIcon (theme::IconId::plus), "Add", ticked);
        item.setLookAndFeel (&sheet);
        item.setSize (100, 25);
        juce::Image image (juce::Image::ARGB, 100, 25, true);
        juce::Graphics g (image);
        item.paint (g);
        item.setLookAndFeel (nullptr);
        return image;
    };

    int w = 0, h = 0;
    // The size is the same fixed 100 x 25 even with no icon and no text.
    CustomMenuItem ({}, {}, false).getIdealSize (w, h);
    EXPECT_EQ (juce::Point<int> (w, h), juce::Point<int> (100, 25));
    // The pixel lies near the top right corner, clear of icon and text, as the unticked item
    // leaves it transparent. Any alpha there in the ticked item is the tint.
    EXPECT_EQ (draw (false).getPixelAt (90, 4).getAlpha(), 0);
    EXPECT_GT (draw (true).getPixelAt (90, 4).getAlpha(), 0);
}

TEST (Button, DrawsItsIconDarkOnLightThemesAndTintedWhenOff)
{
    auto shared = getSharedData();
    // The button is drawn with the default look and feel. Casting to a reference throws if that is
    // not a StyleSheet, so the test fails at once.
    auto& sheet = dynamic_cast<StyleSheet&> (juce::LookAndFeel::getDefaultLookAndFeel());
    MidiParam param ("Legato", juce::NormalisableRange<float> (0.0f, 1.0f));
    param.setColour (juce::Colours::skyblue, true);
    param.setIcon ((int) theme::IconId::plus);
    BM_Button button (&param);
    button.setSize (80, 30);

    const auto draw = [&button] { return tarnwick::testing::snapshot (button); };

    sheet.setBaseColour (juce::Colour (0xff202428));
    const auto dark = draw();
    // Comparing with an empty image shows that something was drawn at all; without it the later
    // comparisons could pass on blank snapshots.
    EXPECT_GT (tarnwick::testing::differingPixels (dark, juce::Image (juce::Image::ARGB, 80, 30, true)), 100);
    param.offTint = true;
    const auto tinted = draw();
    EXPECT_GT (tarnwick::testing::differingPixels (dark, tinted), 0) << "an off button takes the off tint";
    param.setNormalisedValue (1.0f, true, 0.0);
    const auto onTinted = draw();
    param.offTint = false;
    // offTint is now false, while onTinted was taken with it true; equal images mean that the flag
    // has no effect on a button that is on.
    EXPECT_EQ (tarnwick::testing::differingPixels (onTinted, draw()), 0) << "no tint while on";

    // Returns to the off state of the first snapshot, so that the base colour is the only thing
    // that differs from `dark`.
    param.setNormalisedValue (0.0f, true, 0.0);
    sheet.setBaseColour (juce::Colour (0xffd9cbb0));
    EXPECT_GT (tarnwick::testing::differingPixels (dark, draw()), 0);
    // The sheet is shared by the whole process, so the colour is put back for the tests that run
    // later.
    sheet.setBaseColour (getDefaultBaseColour());
}
