/*
 * Lays out the widgets in their various states on one panel and checks that each leaves a visible
 * mark, for two base colours at two scales. Sheet builds the widgets with their parameters, sets
 * their values and places them in resized(). The test makes its own StyleSheet the default, turns
 * the message loop until the wave icons start to arrive, takes snapshots and counts the pixels
 * that differ from the background. The pictures can also be stacked into one PNG to look at.
 */
#include "core/parameters/MidiParam.h"
#include "core/processor/AudioNode.h"
#include "core/shared/MySharedData.h"
#include "ui/graphs/GraphPainters.h"
#include "ui/style/AudioLevelIndicator.h"
#include "ui/style/BM_Button.h"
#include "ui/style/BM_ComboBox.h"
#include "ui/style/BM_IconComboBox.h"
#include "ui/style/BM_MidiKeyboardComponent.h"
#include "ui/style/CustomMenuItem.h"
#include "ui/style/PanelPainters.h"
#include "ui/style/StyleSheet.h"
#include "ui/style/WaveformComboBox.h"
#include "ui/style/XY_Graph.h"

#include "WidgetRig.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace
{

/** A graph that draws a sine across its image. */
struct SineGraph final : XY_Graph
{
    SineGraph() : XY_Graph (nullptr, -1, -1) {}

    void renderGraph() override
    {
        // The image may still hold the previous drawing, and a new stroke would only be added on
        // top of it.
        image.clear (image.getBounds());
        juce::Graphics g (image);
        juce::Path p;
        const auto w = (float) image.getWidth();
        const auto h = (float) image.getHeight();

        for (float x = 0.0f; x < w; x += 2.0f)
        {
            // The wave swings by 0.35 of the height about the middle: in an image 100 px high y
            // runs from 15 to 85. Screen y grows downwards, so the minus sign puts the positive
            // half on top.
            const float y = h * (0.5f - 0.35f * std::sin (x / w * juce::MathConstants<float>::twoPi));
            // Only x = 0 is below 1, so the first step begins the path and the later ones extend
            // it.
            x < 1.0f ? p.startNewSubPath (x, y) : p.lineTo (x, y);
        }

        g.setColour (findColour (StyleSheet::textColourId));
        g.strokePath (p, juce::PathStrokeType (2.0f));
    }
};

/** A panel that paints with the shared painters. */
struct PainterPanel final : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        const auto w = (float) getWidth();
        paintRaisedPanel (g, getLocalBounds().toFloat(), findColour (StyleSheet::shade1ColourId));
        drawTitledPanel (g, *this, "Response", { 4.0f, 4.0f, w - 8.0f, 18.0f });
        drawGroupPanel (g, *this, "Group", { 4.0f, 28.0f, w - 8.0f, 16.0f });

        juce::Path curve;
        curve.startNewSubPath (0.0f, 0.0f);

        // A bell whose top is -1 at i = 20 and which is nearly 0 at both ends. It is negative
        // because screen y grows downwards. The range from -1.1 to 0.1 given below leaves 0.1 free
        // on either side.
        for (int i = 1; i <= 40; ++i)
            curve.lineTo ((float) i, -std::exp (-(float) ((i - 20) * (i - 20)) / 40.0f));

        // Restores the origin when paint() ends, so the shift below does not leak into later
        // drawing.
        juce::Graphics::ScopedSaveState keep (g);
        g.setOrigin (4, 50);
        // 50 px above and 6 below are kept free, so a panel of 300 by 110 leaves a graph of 292 by
        // 54.
        graph.setSize (getWidth() - 8, getHeight() - 56);
        paintCurveGraph (g, graph, curve, { -1.1f, 0.1f }, 0.0f, 4.0f);
        paintEdgeLighting (g, graph);
    }

    // Not added as a child: it only gives the painters a component with a size to work from.
    juce::Component graph;
};

/** Every widget of the style sheet in its states, laid out on one panel. */
struct Sheet final : juce::Component
{
    Sheet()
    {
        toggleParam.buttonMode = MidiParam::toggleButton;
        powerParam.buttonMode = MidiParam::toggleButton;
        powerParam.setIcon ((int) theme::IconId::powerOff);
        powerParam.setSecondIcon ((int) theme::IconId::powerOn);
        powerParam.setColour (findColour (StyleSheet::highlightColourId), true);
        powerOnParam.buttonMode = MidiParam::toggleButton;
        powerOnParam.setIcon ((int) theme::IconId::powerOff);
        powerOnParam.setSecondIcon ((int) theme::IconId::powerOn);
        powerOnParam.setColour (findColour (StyleSheet::highlightColourId), true);
        powerOnParam.setNormalisedValue (1.0f, true, 0.0);
        toggleOnParam.setColour (juce::Colours::skyblue, true);
        toggleOnParam.setNormalisedValue (1.0f, true, 0.0);
        toggleParam.setColour (juce::Colours::skyblue, true);

        for (auto* c : std::initializer_list<juce::Component*> {
                 &textOff, &textOn,  &textDisabled, &toggle,   &toggleOn, &label,    &password, &combo,
                 &rotary,  &linear,  &bipolar,      &vertical, &twoValue, &editor,   &scroll,   &powerOff,
                 &powerOn, &nameOff, &nameOn,       &icons,    &waves,    &keyboard, &graph,    &panel })
            addAndMakeVisible (c);

        textOn.setToggleState (true, juce::dontSendNotification);
        textDisabled.setEnabled (false);
        toggleOn.setToggleState (true, juce::dontSendNotification);
        combo.addItemList ({ "Low Pass", "High Pass", "Band Pass" }, 1);
        // The ids count from 1, so this selects "High Pass".
        combo.setSelectedId (2);
        // Ranges are set before values, because a slider limits a value to the range it has at
        // that moment. The 63 of the rotary slider needs its upper end of 100 first.
        for (auto* s : { &linear, &vertical, &twoValue })
            s->setRange (0.0, 1.0);

        rotary.setRange (0.0, 100.0, 1.0);
        rotary.setValue (63.0);
        rotary.setName ("Cutoff");
        linear.setValue (0.6);
        bipolar.setRange (-1.0, 1.0);
        bipolar.setValue (-0.4);
        vertical.setValue (0.7);
        twoValue.setMinAndMaxValues (0.25, 0.7);
        editor.setText ("Typed text");
        scroll.setRangeLimits (0.0, 100.0);
        scroll.setCurrentRange (30.0, 25.0);

        for (auto id : { theme::IconId::lowPass, theme::IconId::highPass, theme::IconId::bandPass })
            icons.addItem (findStyleSheet().getIcon (id), -1);

        // Set after the loop has filled the box, and the second of the three items is the high
        // pass.
        icons.selectedIndex = 1;
        waves.selectedIndex = 2;
        graph.xParam = &graphX;
        graph.yParam = &graphY;
        graphX.setNormalisedValue (0.3f, true, 0.0);
        graphY.setNormalisedValue (0.6f, true, 0.0);
        keyboardState.noteOn (1, 64, 1.0f);
        addAndMakeVisible (meter);

        // Feeds a sine of about 32 cycles to both channels, with peaks of 0.5 and 0.9, so that the
        // meter has two different levels to show.
        for (int i = 0; i < 4096; ++i)
        {
            node.meters[0].push (0.5f * std::sin ((float) i * 0.05f));
            node.meters[1].push (0.9f * std::sin ((float) i * 0.05f));
        }

        // Comes last, as the change of size calls resized(), which places the widgets.
        setSize (760, 420);
    }

    static StyleSheet& findStyleSheet()
    {
        // The cast to a reference throws std::bad_cast when the default look and feel is no
        // StyleSheet, so one has to be set before a Sheet is built.
        return dynamic_cast<StyleSheet&> (juce::LookAndFeel::getDefaultLookAndFeel());
    }

    void paint (juce::Graphics& g) override { g.fillAll (findColour (StyleSheet::backgroundColourId)); }

    void resized() override
    {
        int x = 10;
        // Places a widget at the running x and moves on by its width and a gap of 10: the first
        // row starts at x = 10, then 110, then 210. Each new row sets x back to 10 first.
        const auto row = [&x] (juce::Component& c, int y, int w, int h)
        {
            c.setBounds (x, y, w, h);
            x += w + 10;
        };

        row (textOff, 10, 90, 30);
        row (textOn, 10, 90, 30);
        row (textDisabled, 10, 90, 30);
        row (toggle, 10, 80, 30);
        row (toggleOn, 10, 80, 30);
        row (label, 10, 110, 30);
        row (password, 10, 110, 30);

        x = 10;
        row (combo, 50, 120, 26);
        row (rotary, 50, 70, 70);
        row (linear, 50, 140, 20);
        row (bipolar, 50, 140, 20);
        row (vertical, 50, 30, 90);
        row (twoValue, 50, 140, 20);

        x = 10;
        row (editor, 150, 140, 26);
        row (scroll, 150, 140, 12);
        row (powerOff, 150, 40, 40);
        row (powerOn, 150, 40, 40);
        row (nameOff, 150, 70, 30);
        row (nameOn, 150, 70, 30);
        row (icons, 150, 100, 50);
        row (waves, 150, 70, 35);

        x = 10;
        row (graph, 210, 260, 110);
        row (panel, 210, 300, 110);
        row (meter, 210, 44, 110);
        keyboard.setBounds (10, 330, 740, 80);
    }

    juce::TextButton textOff { "Off" }, textOn { "On" }, textDisabled { "Disabled" };
    juce::ToggleButton toggle { "Sync" }, toggleOn { "Legato" };
    juce::Label label { "name", "Label text" }, password { "password", "secret" };
    juce::ComboBox combo { "Filter type" };
    juce::Slider rotary { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox };
    juce::Slider linear { juce::Slider::LinearHorizontal, juce::Slider::NoTextBox };
    juce::Slider bipolar { juce::Slider::LinearBar, juce::Slider::NoTextBox };
    juce::Slider vertical { juce::Slider::LinearVertical, juce::Slider::NoTextBox };
    juce::Slider twoValue { juce::Slider::TwoValueHorizontal, juce::Slider::NoTextBox };
    juce::TextEditor editor;
    // false makes the bar horizontal, to suit its area of 140 by 12.
    juce::ScrollBar scroll { false };

    // The parameters are declared before the buttons that point to them. Members are destroyed in
    // reverse order, so the buttons go first. The same holds for the graph's parameters, the
    // keyboard's state and the meter's node.
    MidiParam powerParam { "Power", { 0.0f, 1.0f } }, powerOnParam { "PowerOn", { 0.0f, 1.0f } };
    MidiParam toggleParam { "Legato", { 0.0f, 1.0f } }, toggleOnParam { "Retrig", { 0.0f, 1.0f } };
    MidiParam graphX { "X", { 0.0f, 1.0f } }, graphY { "Y", { 0.0f, 1.0f } };
    BM_Button powerOff { &powerParam }, powerOn { &powerOnParam };
    BM_Button nameOff { &toggleParam }, nameOn { &toggleOnParam };
    BM_IconComboBox icons { "filters" };
    WaveformComboBox waves { "waves" };
    juce::MidiKeyboardState keyboardState;
    BM_MidiKeyboardComponent keyboard { keyboardState, 0 };
    SineGraph graph;
    PainterPanel panel;
    AudioNode node { "Out" };
    AudioLevelIndicator meter { &node, "Output" };
};

} // namespace

// Set TARNWICK_WIDGET_SHEET to a folder to keep the sheet there as widgets-plain.png and look at it: two base
// colours, each at scale 1 and 2.
TEST (WidgetSheet, EveryWidgetDrawsInBothThemes)
{
    const auto shared = getSharedData(); // makes its own style sheet the default: ours replaces it
    StyleSheet sheet;
    juce::LookAndFeel::setDefaultLookAndFeel (&sheet);
    std::vector<juce::Image> panels;

    for (auto base : { getDefaultBaseColour(), juce::Colour (0xffd9cbb0) })
    {
        // Has to come before the Sheet is built, because its constructor already takes the
        // highlight colour and the filter icons from the style sheet.
        sheet.setBaseColour (base);
        Sheet widgets;
        widgets.setTopLeftPosition (200, 200);
        widgets.addToDesktop (0);
        widgets.setVisible (true);

        // The wave icons arrive through the message loop. The wait ends with the first of them, or
        // after about 20 seconds.
        for (int i = 0; i < 2000 && widgets.waves.icons.isEmpty(); ++i)
            tarnwick::testing::runMessageLoop (10);

        for (const float scale : { 1.0f, 2.0f })
        {
            const auto image = tarnwick::testing::snapshot (widgets, scale);
            const auto background = widgets.findColour (StyleSheet::backgroundColourId);

            // Every widget leaves a mark on its area.
            for (auto* child : widgets.getChildren())
            {
                // The child's bounds are in the panel's units while the image is in pixels, so at
                // a scale of 2 a button of 40 by 40 is looked for in an area of 80 by 80.
                const auto area = (child->getBounds().toFloat() * scale).toNearestInt();
                int marked = 0;

                // Looks at every second pixel both ways, which is a quarter of the area. For a
                // power button at scale 1 that still means 400 samples, of which more than 10 must
                // differ.
                for (int y = area.getY(); y < area.getBottom(); y += 2)
                    for (int x = area.getX(); x < area.getRight(); x += 2)
                        if (image.getPixelAt (x, y) != background)
                            ++marked;

                EXPECT_GT (marked, 10) << child->getName() << " at scale " << scale;
            }

            panels.push_back (image);
        }

        widgets.removeFromDesktop();
    }

    // Done before the sheet goes out of scope, and before the ASSERT below, which would leave the
    // test early.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    if (const auto* target = std::getenv ("TARNWICK_WIDGET_SHEET"))
    {
        int width = 0, height = 0;

        for (const auto& p : panels)
        {
            // The pictures are stacked, so the widths give a maximum and the heights a sum. Four
            // pictures of 760 by 420 at scales 1 and 2 make an image of 1520 by 2520.
            width = juce::jmax (width, p.getWidth());
            height += p.getHeight();
        }

        juce::Image all (juce::Image::ARGB, width, height, true);
        juce::Graphics g (all);
        int y = 0;

        for (const auto& p : panels)
        {
            g.drawImageAt (p, 0, y);
            y += p.getHeight();
        }

        const auto file = juce::File (target).getChildFile ("widgets-plain.png");
        // juce::FileOutputStream writes on at the end of an existing file, so an older PNG has to
        // go first or it would stay in front of the new one.
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (all, out));
    }
}
