#include "core/parameters/MidiParam.h"
#include "core/processor/GainProcessor.h"
#include "ui/style/BM_Button.h"
#include "ui/style/BM_IconComboBox.h"
#include "ui/style/StyleSheet.h"
#include "ui/style/XY_Graph.h"

#include "WidgetRig.h"
#include "core/parameters/ParameterTestProcessor.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using tarnwick::testing::mouseAt;

namespace
{

/** A registered parameter and what the host hears of it. */
struct HostedParam
{
    explicit HostedParam (const juce::String& name, int buttonMode = MidiParam::toggleButton)
        : param (processor.add (new MidiParam (name, juce::NormalisableRange<float> (0.0f, 1.0f))))
    {
        param.buttonMode = buttonMode;
        param.addListener (&ear);
    }

    ~HostedParam() { param.removeListener (&ear); }

    test::ParameterTestProcessor processor;
    MidiParam& param;
    test::HostEar ear;
};

const std::vector<bool> onePair { true, false };

void click (juce::Component& c, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    c.mouseDown (mouseAt (c, { 5.0f, 5.0f }, mods));
    c.mouseUp (mouseAt (c, { 5.0f, 5.0f }, mods));
}

/** A graph that fills its image and counts its renders. */
struct TestGraph final : XY_Graph
{
    using XY_Graph::XY_Graph;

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
    EXPECT_EQ (hosted.ear.gestures, (std::vector<bool> { true, false, true, false }));
    EXPECT_EQ (clicks, 2);
}

TEST (Button, MomentaryHoldsWhilePressedAndAlwaysEndsItsGesture)
{
    HostedParam hosted ("Hold", MidiParam::gateButton);
    BM_Button button (&hosted.param);
    button.setSize (40, 40);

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

    click (*button); // nothing to change
    EXPECT_NE (button->getParameter(), nullptr);
    EXPECT_EQ (button->getParameter()->getName (20), "button");
    button.reset();

    BM_Button unlinked (nullptr);
    unlinked.setSize (40, 40);
    click (unlinked);
    unlinked.setSquare (12); // equal to the stored value: no repaint, but the property is written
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

    graph.mouseDown (mouseAt (graph, { 0.0f, 0.0f }));
    EXPECT_FLOAT_EQ (x.param.getValue(), 0.0f);
    EXPECT_FLOAT_EQ (y.param.getValue(), 1.0f);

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
    y.reset();
    graph.mouseUp (mouseAt (graph, { 50.0f, 50.0f }));
    EXPECT_EQ (x.ear.gestures, onePair);

    juce::Image image (juce::Image::ARGB, 200, 100, true);
    juce::Graphics g (image);
    graph.drawHandles (g); // one coordinate is gone: no handle, no crash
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
    x.param.setNormalisedValue (0.5f, true, 0.0);
    y.param.setNormalisedValue (0.5f, true, 0.0);

    graph.addToDesktop (0);
    const auto on = tarnwick::testing::snapshot (graph);
    EXPECT_GE (graph.renders, 1);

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
    EXPECT_EQ (box.itemIds, (juce::Array<int> { 1, 7 }));

    int changes = 0;
    box.onChange = [&changes] { ++changes; };
    box.choose (2);
    EXPECT_EQ (box.selectedIndex, 1);
    box.choose (2);
    box.choose (0);
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (box.makeMenu().getNumItems(), 2);

    box.setSize (200, 150);
    EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (0, 0, 200, 100));
}
