/*
 * Checks the graphic equaliser as a whole processor: the naming of its bands, the sum of their
 * overlapping outputs, the fade of silenced bands, and the path of a new Q to the sound. Gains are
 * measured by rendering a sine through the processor and comparing levels late in the render, once
 * the glides are over.
 */
#include "effects/filters/GraphicEQProcessor.h"

#include "FilterFixtures.h"
#include "core/hosting/InternalPluginFactory.h"
#include "core/hosting/InternalPluginTypes.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace
{
// Gives null if the factory makes another class, which the first test rules out before using the
// pointer.
std::unique_ptr<GraphicEQProcessor> makeEQ()
{
    auto made = createInternalPlugin (InternalPluginType::graphicEQ);
    return std::unique_ptr<GraphicEQProcessor> (dynamic_cast<GraphicEQProcessor*> (made.release()));
}

double gainAt (GraphicEQProcessor& eq, double hz)
{
    SharedRate rate { 96000.0 };
    return sineGainDb (eq, hz, 96000.0);
}
} // namespace

TEST (GraphicEQ, NamesItsThirtyOneBandsByTheirUpperEdges)
{
    auto eq = makeEQ();
    ASSERT_NE (eq, nullptr);
    EXPECT_EQ (eq->getName(), "Graphic Equalizer");
    EXPECT_EQ (eq->getTypeId(), 42);
    ASSERT_EQ (eq->getNumBands(), 31);
    ASSERT_EQ (eq->getNumParams(), 33);
    EXPECT_EQ (eq->getParam (1)->getName (20), "Q");
    EXPECT_NEAR (eq->q.getPlainValue(), 0.70710677f, 1e-5f);

    // An identifier is "Band", the index and the rounded upper edge run together: "Band125" is
    // band 1 with its edge at 25 Hz, not band 125.
    const std::tuple<int, const char*, const char*> expected[] = {
        { 0, "Band021", "Freq 21" },         { 1, "Band125", "Freq 25" },         { 6, "Band6118", "Freq 118" },
        { 16, "Band161068", "Freq 1068" },   { 28, "Band2812404", "Freq 12404" }, { 29, "Band2915695", "Freq 15695" },
        { 30, "Band3020000", "Freq 20000" },
    };

    for (const auto& [band, id, shown] : expected)
    {
        EXPECT_EQ (eq->bandGain (band).getIdentifier().toString(), id) << band;
        EXPECT_EQ (eq->bandGain (band).getName (20), shown) << band;
    }

    // A reset band sits a little above 0 dB.
    EXPECT_NEAR (eq->bandGain (3).getPlainValue(), 0.0f, 1e-4f);
    // setValueNotifyingHost and getDefaultValue both work in the normalised 0 to 1 range, while
    // getPlainValue reads dB. A new band starts at 0 dB, so creating and resetting one give
    // different gains.
    eq->bandGain (3).setValueNotifyingHost (eq->bandGain (3).getDefaultValue());
    EXPECT_NEAR (eq->bandGain (3).getPlainValue(), 0.8333f, 1e-3f);
}

TEST (GraphicEQ, AllBandsAtZeroSumTheirOverlappingCopies)
{
    auto eq = makeEQ();
    EXPECT_NEAR (gainAt (*eq, 1000.0), 3.1, 1.0);
    EXPECT_NEAR (gainAt (*eq, 19000.0), -7.0, 1.5);

    // One band lifted by 12 dB lifts its own middle most.
    auto lifted = makeEQ();
    lifted->bandGain (16).setPlainValue (12.0f);
    // Band 16 lies between the upper edge of band 15 and its own; the geometric mean is its middle
    // on a logarithmic frequency scale.
    const double middle = std::sqrt (lifted->upperEdgeHz (15) * lifted->upperEdgeHz (16));
    // Comparing with an untouched equaliser cancels the offset that the overlap causes even with
    // all bands at zero.
    EXPECT_GT (gainAt (*lifted, middle) - gainAt (*eq, middle), 6.0);
    EXPECT_LT (gainAt (*lifted, 100.0) - gainAt (*eq, 100.0), 0.1);
}

TEST (GraphicEQ, ASilencedBandFadesOutOverTenMillisecondsAndThenCostsNothing)
{
    SharedRate rate { 44100.0 };
    auto eq = makeEQ();
    ProcessorRig rig { *eq, 44100.0, 64 };
    rig.setInput (Signal::sine (1000.0, 0.25, 2.0, 44100.0, 2));
    rig.render (Seconds (0.5));
    const auto before = rmsDb (rig.renderSamples (4410), 0);

    // Every band at -100 dB: the output fades to nothing within 441 samples.
    for (int g = 0; g < eq->getNumBands(); ++g)
        eq->bandGain (g).setPlainValue (-100.0f);

    const auto after = rig.renderSamples (4410);
    EXPECT_GT (rmsDb (after.section (0.0, 64.0 / 44100.0), 0), before - 3.0);
    // 441 samples end inside the seventh block of 64, so silence is expected from 7 * 64 = 448 on.
    // The two-second sine is still playing then, so the silence comes from the bands.
    EXPECT_EQ (rmsDb (after.section (448.0 / 44100.0), 0), silenceDb);
}

TEST (GraphicEQ, ANewQReachesTheSoundThroughTheMessageThread)
{
    auto eq = makeEQ();
    const double edge = eq->upperEdgeHz (15);
    const double atButterworth = gainAt (*eq, edge);

    eq->q.setValueNotifyingHost (eq->q.convertTo0to1 (20.0f));
    // The new Q takes effect through a pending message; without this call the second measurement
    // could still hear the old one.
    ProcessorRig::dispatchPendingMessages();
    EXPECT_GT (gainAt (*eq, edge), atButterworth + 5.0); // the edges resonate
}

TEST (GraphicEQ, OneBandPassesTheInputWithItsGain)
{
    SharedRate rate { 48000.0 };
    // With a single band there are no neighbours to overlap, so the response must be flat at the
    // band's own gain.
    GraphicEQProcessor eq { 1 };
    eq.bandGain (0).setPlainValue (-6.0f);
    EXPECT_EQ (eq.bandGain (0).getName (20), "Freq 20000");

    for (double hz : { 30.0, 1000.0, 18000.0 })
        EXPECT_NEAR (sineGainDb (eq, hz, 48000.0), -6.0, 0.05) << hz;
}

TEST (GraphicEQ, TheResponseIsComputedOnRequest)
{
    SharedRate rate { 96000.0 };
    auto eq = makeEQ();
    EXPECT_TRUE (eq->getResponse().isEmpty());

    ProcessorRig rig { *eq, 96000.0, 1024 };
    rig.render (Seconds (0.05));
    eq->updateResponse();
    // Stops the test on a wrong size, since the loop below would pass on an empty list without
    // checking anything.
    ASSERT_EQ (eq->getResponse().size(), 256);

    for (float value : eq->getResponse())
        EXPECT_TRUE (std::isfinite (value) && value > 0.0f);
}
