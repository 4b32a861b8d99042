#include "effects/filters/MultiBandEQProcessor.h"

#include "FilterFixtures.h"
#include "core/hosting/HostingFixtures.h"
#include "core/hosting/InternalPluginFactory.h"
#include "core/hosting/InternalPluginTypes.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace
{
std::unique_ptr<MultiBandEQProcessor> makeEQ()
{
    auto made = createInternalPlugin (InternalPluginType::multiBandEQ);
    return std::unique_ptr<MultiBandEQProcessor> (dynamic_cast<MultiBandEQProcessor*> (made.release()));
}

double gainAt (double hz, const std::function<void (MultiBandEQProcessor&)>& setUp = {})
{
    SharedRate rate { 96000.0 };
    auto eq = makeEQ();

    if (setUp)
        setUp (*eq);

    return sineGainDb (*eq, hz, 96000.0);
}
} // namespace

TEST (MultiBandEQ, HasFourBandGainsAndTwoStoredEdgesInOrder)
{
    auto eq = makeEQ();
    ASSERT_NE (eq, nullptr);
    EXPECT_EQ (eq->getName(), "MultiBand EQ");
    EXPECT_EQ (eq->getTypeId(), 5);
    EXPECT_FALSE (eq->loadDefaultPresetOnStart);

    const char* ids[] = { "Mix", "Low", "Mid", "Mid Hi", "Hi", "Freq Lo", "Freq Hi" };
    ASSERT_EQ (eq->getNumParams(), 7);

    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (eq->getParam (i)->getName (20), ids[i]) << i;

    EXPECT_NEAR (eq->low.getCurrentRange().start, -80.0f, 1e-4f);
    EXPECT_NEAR (eq->low.getCurrentRange().end, 6.0f, 1e-4f);
    EXPECT_NEAR (eq->low.getPlainValue(), 0.0f, 1e-4f);
    EXPECT_NEAR (eq->freqLo.getPlainValue(), 200.0f, 0.5f);
    EXPECT_NEAR (eq->freqHi.getPlainValue(), 8000.0f, 2.0f);

    const auto hz = MultiBandEQProcessor::crossoverFrequencies();
    EXPECT_NEAR (hz[0], 96.298, 0.05);
    EXPECT_NEAR (hz[1], 723.584, 0.2);
    EXPECT_NEAR (hz[2], 16344.6, 2.0);
}

TEST (MultiBandEQ, IsNearlyFlatAtZeroAndCutsEachBandOnItsOwn)
{
    for (double hz : { 30.0, 96.3, 250.0, 723.6, 1000.0, 4000.0, 12000.0, 16344.6, 25000.0 })
        EXPECT_NEAR (gainAt (hz), 0.0, 0.4) << hz;

    struct Case
    {
        int parameterIndex; // 1 "Low" .. 4 "Hi"
        double hz, expectedDb, toleranceDb;
    };

    for (const auto& c : { Case { 2, 250.0, -35.0, 1.0 }, Case { 2, 4000.0, 0.0, 0.2 }, Case { 1, 40.0, -30.8, 1.0 },
                           Case { 1, 4000.0, 0.0, 0.2 } })
    {
        const auto cut = [&] (MultiBandEQProcessor& eq) { eq.getParam (c.parameterIndex)->setPlainValue (-80.0f); };
        EXPECT_NEAR (gainAt (c.hz, cut), c.expectedDb, c.toleranceDb) << c.parameterIndex << " at " << c.hz;
    }

    // A gain at or below -100 dB silences its band: only the neighbours' skirts remain.
    EXPECT_LT (gainAt (2500.0, [] (MultiBandEQProcessor& eq) { eq.midHi.setPlainValue (-100.0f); }), -40.0);
}

TEST (MultiBandEQ, TheStoredEdgesLeaveTheSoundAlone)
{
    const auto withEdges = [] (MultiBandEQProcessor& eq)
    {
        eq.freqLo.setPlainValue (2000.0f);
        eq.freqHi.setPlainValue (30.0f);
        eq.mid.setPlainValue (-12.0f);
    };
    const auto withoutEdges = [] (MultiBandEQProcessor& eq) { eq.mid.setPlainValue (-12.0f); };

    for (double hz : { 60.0, 250.0, 3000.0 })
        EXPECT_NEAR (gainAt (hz, withEdges), gainAt (hz, withoutEdges), 1e-3) << hz;
}

TEST (MultiBandEQ, AGainChangeRampsOverTenMilliseconds)
{
    SharedRate rate { 44100.0 };
    auto eq = makeEQ();
    ProcessorRig rig { *eq, 44100.0, 63 };
    rig.setInput (Signal::sine (2000.0, 0.5, 2.0, 44100.0, 2));
    rig.render (Seconds (0.5));

    eq->midHi.setPlainValue (-80.0f);
    const auto after = rig.renderSamples (2048);
    const auto levelAt = [&] (int start, int length)
    { return rmsDb (after.section (start / 44100.0, length / 44100.0), 0); };

    // Halfway through the 441 samples the band is down by 6 dB; after them only its neighbours' skirts remain.
    EXPECT_NEAR (levelAt (0, 63), -9.0, 1.0);
    EXPECT_NEAR (levelAt (189, 63), -9.0 - 6.0, 1.5);
    EXPECT_LT (levelAt (504, 504), -40.0);
}

TEST (MultiBandEQ, TheResponseFollowsTheGainsAndIsComputedOnRequest)
{
    SharedRate rate { 96000.0 };
    auto eq = makeEQ();
    ProcessorRig rig { *eq, 96000.0, 1024 };
    rig.render (Seconds (0.1));

    eq->updateResponse();
    ASSERT_EQ (eq->getResponse().size(), 256);
    EXPECT_FALSE (eq->isResponseDirty());

    for (int k = 0; k < 256; ++k)
        EXPECT_NEAR (toDb (eq->getResponse()[k]), 0.0, 3.1) << k; // the bands' magnitudes, summed

    eq->hi.setPlainValue (-80.0f);
    rig.render (Seconds (0.05));
    EXPECT_TRUE (eq->isResponseDirty());
    eq->updateResponse();
    EXPECT_LT (toDb (eq->getResponse()[255]), -10.0);      // 20 kHz lies in the top band, near its edge
    EXPECT_NEAR (toDb (eq->getResponse()[128]), 0.0, 1.0); // 800 Hz does not
}

TEST (MultiBandEQ, SurvivesSavingAndRestoringTheChain)
{
    tarnwick::testing::ChainRig rig;
    ASSERT_TRUE (
        rig.load (0, makeInternalPluginDescription (*findInternalPluginType (InternalPluginType::multiBandEQ))));
    auto* eq = dynamic_cast<MultiBandEQProcessor*> (rig.host.getPluginInstance (0));
    ASSERT_NE (eq, nullptr);
    eq->mid.setPlainValue (-20.0f);
    eq->freqHi.setPlainValue (5000.0f);

    juce::ValueTree state ("state");
    rig.host.saveToTree (state);

    tarnwick::testing::ChainRig restored;
    restored.host.loadFromTree (state);
    ASSERT_TRUE (tarnwick::testing::waitUntil (
        [&]
        {
            auto* loaded = dynamic_cast<MultiBandEQProcessor*> (restored.host.getPluginInstance (0));
            return loaded != nullptr && std::abs (loaded->mid.getPlainValue() + 20.0f) < 1e-3f;
        }));
    auto* loaded = dynamic_cast<MultiBandEQProcessor*> (restored.host.getPluginInstance (0));
    EXPECT_NEAR (loaded->freqHi.getPlainValue(), 5000.0f, 1.0f);
}

TEST (MultiBandEQ, AResetBandReturnsToZeroDecibels)
{
    auto eq = makeEQ();
    eq->mid.setPlainValue (-30.0f);
    eq->mid.setValueNotifyingHost (eq->mid.getDefaultValue());
    EXPECT_NEAR (eq->mid.getPlainValue(), 0.0f, 1e-3f);
}
