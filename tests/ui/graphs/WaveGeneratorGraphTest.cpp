/*
 * Checks the trace a waveform graph draws from a generator's table, and the links between the
 * graph, its wave picker and the generator. The trace has one point per pixel, centred on the
 * generator's phase and scaled by a linked depth parameter if there is one. Picker and generator
 * inform each other by messages, so those tests wait for a condition instead of reading at once.
 */
#include "ui/graphs/WaveGeneratorGraph.h"

#include "core/parameters/MidiParam.h"
#include "dsp/WaveGenerator.h"
#include "effects/time/WaveGenProcessor.h"

#include "support/StandInService.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tarnwick;

namespace
{
// Takes the first point of each path element, which is its end point for the moves and lines of a
// trace; for a curve it would be a control point.
std::vector<juce::Point<float>> pointsOf (const juce::Path& path)
{
    std::vector<juce::Point<float>> points;

    for (juce::Path::Iterator it (path); it.next();)
        points.emplace_back (it.x1, it.y1);

    return points;
}

int opaquePixels (const juce::Image& image)
{
    int count = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;

    return count;
}

// The type is set before the render is requested, and the tables are awaited before the generator
// is handed out, so callers can read table values at once.
std::shared_ptr<WaveGenerator> sineAtPhase (float phase)
{
    auto generator = std::make_shared<WaveGenerator>();
    generator->waveType = WaveGenerator::sine;
    generator->requestRender();
    EXPECT_TRUE (generator->waitForTables());
    generator->setPhaseIncrement (0.001f);
    generator->setPhase (phase);
    return generator;
}
} // namespace

TEST (WaveGeneratorGraph, CentresTheTraceOnThePhaseAndScalesItByTheLinkedDepth)
{
    auto generator = sineAtPhase (1.0f);
    WaveGeneratorGraph graph (generator);

    EXPECT_TRUE (graph.makeTrace().isEmpty()) << "nothing to draw before the first resize";
    graph.setSize (8, 8);
    EXPECT_TRUE (graph.makeTrace().isEmpty()) << "a resize to 10 px or less is ignored";

    graph.setSize (201, 80);
    // withHeight replaces the real height, so this checks position and width alone: 169 + 30 = 199
    // leaves 2 px at the right.
    EXPECT_EQ (graph.getWaveSelector().getBounds().withHeight (17), juce::Rectangle<int> (169, 2, 30, 17))
        << "the picker keeps itself twice as wide as high";

    auto points = pointsOf (graph.makeTrace());
    // An odd width gives an exact middle: point 100 has 100 points on either side.
    ASSERT_EQ (points.size(), 201u);

    // Each pixel covers 100 samples, so the trace spans 201 x 100 x the increment, its middle at the phase.
    const float span = 0.001f * 100.0f * 201.0f;
    // The sign flips because y grows downwards on screen. The span is 20.1 radians, a little over
    // three cycles, so the ends lie 10.05 from the phase.
    EXPECT_NEAR (points[100].y, -generator->getTableValue (1.0f), 1e-4f);
    EXPECT_NEAR (points[0].y, -generator->getTableValue (1.0f - span / 2.0f), 1e-4f);
    EXPECT_NEAR (points[200].y, -generator->getTableValue (1.0f + span / 2.0f), 1e-4f);

    MidiParam amp ("Amp", { 0.0f, 100.0f });
    graph.yParam = &amp;

    for (float percent : { 0.0f, 50.0f })
    {
        amp.setPlainValue (percent);
        const auto scaled = pointsOf (graph.makeTrace());
        // 50 percent halves the unscaled height, and 0 percent brings it to the centre line.
        EXPECT_NEAR (scaled[100].y, points[100].y * percent / 100.0f, 1e-4f) << percent;
    }

    amp.setPlainValue (0.0f);
    EXPECT_FLOAT_EQ (graph.makeTrace().getBounds().getHeight(), 0.0f) << "no depth: a flat line at the centre";
}

TEST (WaveGeneratorGraph, WrapsNegativeAnglesIntoTheCycle)
{
    auto generator = sineAtPhase (0.0f);
    WaveGeneratorGraph graph (generator);
    graph.setSize (101, 60);

    const auto points = pointsOf (graph.makeTrace());
    const float span = 0.001f * 100.0f * 101.0f;
    // The left end lies at 0 - 5.05 radians, which wraps to 6.283 - 5.05 = about 1.23.
    EXPECT_NEAR (points[0].y, -generator->getTableValue (juce::MathConstants<float>::twoPi - span / 2.0f), 1e-4f);
}

TEST (WaveGeneratorGraph, DrawsOnlyWithAGenerator)
{
    WaveGeneratorGraph empty (nullptr);
    empty.setSize (120, 60);
    empty.renderGraph();

    EXPECT_EQ (empty.getWaveSelector().selectedIndex, -1) << "the picker keeps its first selection";
    EXPECT_TRUE (empty.makeTrace().isEmpty());

    EXPECT_EQ (opaquePixels (empty.getRenderedImage()), 0);

    WaveGeneratorGraph drawn (sineAtPhase (0.5f));
    drawn.setSize (120, 60);
    drawn.renderGraph();
    // More than 3600 of the 7200 pixels must be painted, far more than a thin trace alone would
    // cover.
    EXPECT_GT (opaquePixels (drawn.getRenderedImage()), 120 * 60 / 2) << "background, area and trace";
}

TEST (WaveGeneratorGraph, PickerAndGeneratorFollowEachOther)
{
    auto generator = sineAtPhase (0.0f);
    WaveGeneratorGraph graph (generator);
    auto& picker = graph.getWaveSelector();

    EXPECT_EQ (picker.selectedIndex, WaveGenerator::sine);
    EXPECT_FALSE (picker.isVisible()) << "shown only while the mouse is over the graph";

    // Choosing the fourth icon makes a triangle and renders its table.
    const auto before = generator->getTables();
    // choose counts from one while selectedIndex counts from zero, hence the + 1.
    picker.choose (WaveGenerator::triangle + 1);
    // The new type must have arrived before the tables are awaited, or the wait could end on the
    // old ones.
    ASSERT_TRUE (waitUntil ([&] { return generator->waveType.load() == WaveGenerator::triangle; }));
    ASSERT_TRUE (generator->waitForTables());
    EXPECT_NE (generator->getTables().get(), before.get());

    // A type set elsewhere (a state load) moves the picker.
    generator->waveType = WaveGenerator::square;
    // Storing the type alone tells nobody; the picker moves when this message is delivered.
    generator->sendChangeMessage();
    ASSERT_TRUE (waitUntil ([&] { return picker.selectedIndex == WaveGenerator::square; }));
}

TEST (WaveGeneratorGraph, TheLfoGraphLinksRateAndDepth)
{
    WaveGenProcessor lfo;
    std::unique_ptr<juce::Component> made (lfo.createWaveGraph());
    // Only observes the component: the unique_ptr owns it and destroys it before the processor it
    // is linked to.
    auto* graph = dynamic_cast<WaveGeneratorGraph*> (made.get());

    ASSERT_NE (graph, nullptr);
    EXPECT_EQ (graph->getGenerator(), lfo.generator.get());
    // Addresses are compared, so the graph must be linked to the processor's own parameters and
    // not to equal ones.
    EXPECT_EQ (graph->xParam.get(), &lfo.freq);
    EXPECT_EQ (graph->yParam.get(), &lfo.amp);
}
