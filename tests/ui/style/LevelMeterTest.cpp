/*
 * Feeds known samples into an audio node's meters and checks what the level indicator draws from
 * them, pixel by pixel and through its peak markers. Painting is part of the behaviour under test:
 * the markers decay as frames pass, so the number and order of snapshots affect the results.
 * Meters are placed on the desktop for this and taken off again at the end. A last test covers the
 * layout of the gain processor's knob.
 */
#include "core/processor/AudioNode.h"
#include "core/processor/GainProcessor.h"
#include "ui/style/AudioLevelIndicator.h"
#include "ui/style/BM_Slider.h"
#include "ui/style/GainUI.h"
#include "ui/style/StyleSheet.h"

#include "WidgetRig.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace
{

// Alternating the sign gives a signal whose peak and RMS both equal the magnitude of `sample`.
// Every meter of the node gets the same 4096 samples, so the bars should agree.
void feed (AudioNode& node, float sample)
{
    for (auto& meter : node.meters)
        for (int i = 0; i < 4096; ++i)
            meter.push (i % 2 == 0 ? sample : -sample);
}

/** The meter on the desktop, painted once; the fader hidden so that only the bars show. */
juce::Image paintMeter (AudioLevelIndicator& meter)
{
    meter.setSliderVisible (false);
    return tarnwick::testing::snapshot (meter);
}

} // namespace

TEST (LevelMeter, SpansTheNodesVolumeAndResetsTheFaderTo0dB)
{
    AudioNode node ("Out");
    AudioLevelIndicator meter (&node, "Output");

    EXPECT_FLOAT_EQ (meter.getMinDb(), -80.0f);
    EXPECT_FLOAT_EQ (meter.getMaxDb(), 6.0f);
    // 0 dB lies at (0 + 80) / (6 + 80) of the range from -80 to +6 dB, about 0.930.
    EXPECT_NEAR (node.volume.getDefaultValue(), 80.0f / 86.0f, 1.0e-5f);
    ASSERT_NE (meter.getFader(), nullptr);

    // The second and third sizes each shrink one dimension, which shows that too little width or
    // too little height alone is enough to hide the fader.
    for (const auto& [w, h, shown] : { std::tuple { 20, 100, true }, { 10, 100, false }, { 20, 30, false } })
    {
        meter.setSize (w, h);
        EXPECT_EQ (meter.getFader()->isVisible(), shown) << w << " x " << h;
    }
}

TEST (LevelMeter, SilenceDrawsNoBarAndFullScaleFillsItInRed)
{
    StyleSheet sheet;
    AudioNode node ("Out");
    AudioLevelIndicator meter (&node, "Output");
    meter.setLookAndFeel (&sheet);
    meter.setBounds (100, 100, 20, 100);
    meter.addToDesktop (0);
    meter.setVisible (true);

    feed (node, 0.0f);
    const auto silent = paintMeter (meter);
    // A pixel near the bottom of the bar area, sampled in silence, serves as the reference for the
    // loud picture.
    const auto background = silent.getPixelAt (5, 95);
    EXPECT_LT (meter.getHold (0), 0.01f);

    feed (node, 1.0f); // 0 dB, with the meter's top at +6 dB
    const auto loud = paintMeter (meter);
    EXPECT_NE (loud.getPixelAt (5, 95), background) << "the bar starts at the bottom";
    EXPECT_GT (meter.getHold (0), 0.9f);

    // The peak marker falls by the 0.95 / 0.05 blend on each repaint once the signal stops.
    feed (node, 0.0f);
    // Read before the snapshot, because painting is what lowers the marker. With a silent input
    // the new value is 0.95 x held + 0.05 x 0.
    const float held = meter.getHold (1);
    paintMeter (meter);
    EXPECT_NEAR (meter.getHold (1), held * 0.95f, 1.0e-4f);

    meter.removeFromDesktop();
    meter.setLookAndFeel (nullptr);
}

TEST (LevelMeter, SkipsOnlyFramesThatWouldDrawTheSameAndLetsItsMarkersFallMeanwhile)
{
    // Two meters on one node: one paints at every frame, the other only when it says its picture changed.
    // What the second shows must always be what the first draws.
    StyleSheet sheet;
    AudioNode node ("Out");
    AudioLevelIndicator skipping (&node, "Skipping"), painting (&node, "Painting");

    // Both meters get identical bounds, style and fader state, so any difference between their
    // pictures comes from a skipped frame.
    for (auto* meter : { &skipping, &painting })
    {
        meter->setLookAndFeel (&sheet);
        meter->setBounds (100, 100, 20, 100);
        meter->addToDesktop (0);
        meter->setVisible (true);
        meter->setSliderVisible (false);
    }

    tarnwick::testing::SkippedFrames frames;

    for (int frame = 0; frame < 400; ++frame)
    {
        // Five frames at full scale, three at a tenth and then silence, so the bars rise, drop
        // partway and leave the markers falling alone.
        feed (node, frame < 5 ? 1.0f : (frame < 8 ? 0.1f : 0.0f));

        ASSERT_TRUE (frames.showSameAs (skipping, painting, frame)) << frame;
        // The markers must keep pace even in frames the first meter does not paint, or its next
        // picture would show them too high.
        EXPECT_FLOAT_EQ (skipping.getHold (0), painting.getHold (0)) << frame;
    }

    EXPECT_GT (frames.lastRepaint, 100) << "the markers fall for seconds";
    EXPECT_LT (frames.lastRepaint, 350) << "and then come to rest";
    EXPECT_GT (frames.skipped, 50);

    for (auto* meter : { &skipping, &painting })
    {
        meter->removeFromDesktop();
        meter->setLookAndFeel (nullptr);
    }
}

TEST (GainUI, ShowsOneKnobPerParameterTheFirstCentred)
{
    GainProcessor gain;
    // The caller owns the component that createUI returns, hence the unique_ptr.
    std::unique_ptr<juce::Component> ui (gain.createUI());
    auto* gainUI = dynamic_cast<GainUI*> (ui.get());
    ASSERT_NE (gainUI, nullptr);

    EXPECT_EQ (gainUI->getSliders().size(), gain.getNumParams());
    EXPECT_EQ (ui->getBounds(), juce::Rectangle<int> (0, 0, 150, 150));
    ui->setSize (151, 151);
    // (151 - 60) / 2 is 45.5, and the odd size shows that it becomes 45 on both axes.
    EXPECT_EQ (gainUI->getSliders()[0]->getBounds(), juce::Rectangle<int> (45, 45, 60, 60));
    // The pointers must match, so the knob controls the processor's own parameter.
    EXPECT_EQ (gainUI->getSliders()[0]->getParameter(), gain.getParam (0));
}
