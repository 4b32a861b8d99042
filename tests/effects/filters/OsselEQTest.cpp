#include "effects/filters/OsselEQAP.h"

#include "FilterFixtures.h"
#include "core/hosting/InternalPluginFactory.h"
#include "core/hosting/InternalPluginTypes.h"
#include "core/shared/ProgramConstants.h"

#include "support/ApplyState.h"
#include <gtest/gtest.h>

using namespace tarnwick;

namespace
{
std::unique_ptr<OsselEQAP> makeEQ()
{
    auto made = createInternalPlugin (InternalPluginType::osselEQ);
    return std::unique_ptr<OsselEQAP> (dynamic_cast<OsselEQAP*> (made.release()));
}

/** The gain in dB of each channel for a sine at -30 dBFS, at 96 kHz after a second of settling. */
std::pair<double, double> gainsAt (OsselEQAP& eq, double hz)
{
    SharedRate rate { 96000.0 };
    ProcessorRig rig { eq, 96000.0, 1024 };
    const auto input = Signal::sine (hz, std::pow (10.0, -30.0 / 20.0), 1.5, 96000.0, 2);
    rig.setInput (input);
    const auto output = rig.render (Seconds (1.5)).section (1.0);
    const auto in = rmsDb (input.section (1.0), 0);
    return { rmsDb (output, 0) - in, rmsDb (output, 1) - in };
}
} // namespace

TEST (OsselEQ, StartsWithFourPlacedPeaksAndItsParametersInOrder)
{
    auto eq = makeEQ();
    ASSERT_NE (eq, nullptr);
    EXPECT_EQ (eq->getName(), "Ossel EQ");
    EXPECT_EQ (eq->getTypeId(), 6);
    ASSERT_EQ (eq->getNumParams(), 2 + 3 * OsselEQAP::numBands);
    EXPECT_EQ (eq->getParam (1)->getName (20), "Post Gain");
    EXPECT_EQ (eq->getParam (2)->getName (20), "Freq 1");
    EXPECT_EQ (eq->getParam (3)->getName (20), "Gain 1");
    EXPECT_EQ (eq->getParam (4)->getName (20), "Q 1");
    EXPECT_EQ (eq->getParam (31)->getName (20), "Q 10");
    EXPECT_TRUE (eq->limiter.enabled);

    const float startHz[] = { 94.37f, 428.99f, 1452.18f, 4940.19f, 800.0f, 800.0f };

    for (int j = 0; j < 6; ++j)
    {
        EXPECT_NEAR (eq->frequencyParameter (j).getPlainValue(), startHz[j], startHz[j] * 1e-3f) << j;
        EXPECT_NEAR (eq->qParameter (j).getPlainValue(), 2.0f, 1e-4f) << j;
        EXPECT_EQ (eq->qParameter (j).getCurrentRange().start, 0.1f) << j;
        EXPECT_EQ (eq->qParameter (j).getCurrentRange().end, 10.0f) << "until a shape is chosen" << j;
        EXPECT_EQ (eq->bands[(size_t) j].type, FilterBand::peakToo) << j;
        EXPECT_EQ ((bool) eq->bands[(size_t) j].enabled, j < 4) << j;
        EXPECT_EQ ((bool) eq->bands[(size_t) j].set, j < 4) << j;
    }

    // A fresh equaliser changes nothing it hears.
    const auto [left, right] = gainsAt (*eq, 1000.0);
    EXPECT_NEAR (left, 0.0, 0.05);
    EXPECT_NEAR (right, 0.0, 0.05);
}

TEST (OsselEQ, ABandBoostsWhereItSitsOnTheChannelsItUses)
{
    auto eq = makeEQ();
    eq->gainParameter (2).setPlainValue (12.0f);
    eq->bands[2].useRight = false;

    const auto [left, right] = gainsAt (*eq, 1452.18);
    EXPECT_NEAR (left, 12.0, 0.2);
    EXPECT_NEAR (right, 0.0, 0.05);

    // A band that skips a channel is left out of the total response.
    SharedRate rate { 96000.0 };
    eq->computeResponseCurves (256);
    const int at1452 = juce::roundToInt (256.0f * convertSpectrumNormalized_Mel (20.0f, 20000.0f, 1452.18f)) - 1;
    EXPECT_NEAR (toDb (eq->bands[2].response[at1452]), 12.0, 0.3);
    EXPECT_NEAR (toDb (eq->getTotalResponse()[at1452]), 0.0, 0.05);

    eq->bands[2].useRight = true;
    eq->computeResponseCurves (256);
    EXPECT_NEAR (toDb (eq->getTotalResponse()[at1452]), 12.0, 0.3);
}

TEST (OsselEQ, ASteepShapeNarrowsQAndTheValueSurvivesEveryRangeAndSave)
{
    SharedRate rate { 96000.0 };
    auto eq = makeEQ();

    // Q 3 at 2 keeps its value through three rounds of saving and loading.
    for (int round = 0; round < 3; ++round)
    {
        auto next = makeEQ();
        applyState (*next, eq->createStateTree (false));
        eq = std::move (next);
    }

    EXPECT_NEAR (eq->qParameter (2).getPlainValue(), 2.0f, 0.01f);

    // A high-pass of four sections takes Q to 0.1 .. 3 and turns "Gain" off; the value follows the range.
    eq->qParameter (1).setPlainValue (9.0f);
    eq->bands[1].type = FilterBand::highPass;
    eq->bands[1].order = 4;
    eq->updateBandRanges (1);
    EXPECT_NEAR (eq->qParameter (1).getRange().end, 3.0f, 1e-4f);
    EXPECT_NEAR (eq->qParameter (1).getCurrentRange().end, 3.0f, 1e-4f);
    EXPECT_NEAR (eq->qParameter (1).getPlainValue(), 3.0f, 1e-3f);
    EXPECT_FALSE (eq->gainParameter (1).isActive());

    // Saved and loaded, the high-pass keeps its Q.
    eq->qParameter (1).setPlainValue (2.5f);
    auto loaded = makeEQ();
    applyState (*loaded, eq->createStateTree (false));
    EXPECT_EQ (loaded->bands[1].type, FilterBand::highPass);
    EXPECT_EQ (loaded->bands[1].order, 4);
    EXPECT_NEAR (loaded->qParameter (1).getPlainValue(), 2.5f, 0.01f);

    // Back to a peak: the whole range returns and Q stays where it was.
    loaded->bands[1].type = FilterBand::peak;
    loaded->updateBandRanges (1);
    EXPECT_NEAR (loaded->qParameter (1).getRange().end, 12.0f, 1e-4f);
    EXPECT_NEAR (loaded->qParameter (1).getPlainValue(), 2.5f, 0.01f);
    EXPECT_TRUE (loaded->gainParameter (1).isActive());
}

TEST (OsselEQ, StoredOrdersAreHeldWithinTheCascade)
{
    for (const auto& [stored, held] : { std::pair { 99, 8 }, { 9, 8 }, { -5, 1 }, { 0, 1 }, { 3, 3 } })
    {
        auto eq = makeEQ();
        auto tree = eq->createStateTree (false);
        tree.setProperty ("order0", stored, nullptr);
        tree.setProperty ("filterType0", FilterBand::lowPass, nullptr);
        applyState (*eq, tree);
        EXPECT_EQ (eq->bands[0].order, held) << stored;
        EXPECT_NEAR (eq->qParameter (0).getRange().end, 12.0f / (float) held, 1e-4f) << stored;

        // And the band still plays.
        const auto [left, right] = gainsAt (*eq, 30.0);
        EXPECT_TRUE (std::isfinite (left) && std::isfinite (right)) << stored;
    }
}

TEST (OsselEQ, AStateWithoutBandKeysLoadsEveryBandOffAsAOneSectionPeak)
{
    auto eq = makeEQ();
    eq->bands[3].type = FilterBand::lowShelf;
    eq->bands[3].order = 5;
    eq->bands[3].useLeft = false;
    auto tree = makeEQ()->createStateTree (false);

    for (int i = tree.getNumProperties(); --i >= 0;)
        tree.removeProperty (tree.getPropertyName (i), nullptr);

    applyState (*eq, tree);

    for (const auto& band : eq->bands)
    {
        EXPECT_FALSE (band.enabled);
        EXPECT_FALSE (band.set);
        EXPECT_EQ (band.type, FilterBand::peakToo);
        EXPECT_EQ (band.order, 1);
        EXPECT_TRUE (band.useLeft);
        EXPECT_TRUE (band.useRight);
    }
}

TEST (OsselEQ, TheResponseShowsANewShapeAtOnce)
{
    SharedRate rate { 96000.0 };
    auto eq = makeEQ();
    ProcessorRig rig { *eq, 96000.0, 1024 };
    rig.render (Seconds (0.2));

    eq->computeResponseCurves (256);
    EXPECT_NEAR (toDb (eq->bands[3].response[255]), 0.0, 0.01); // a peak of 0 dB

    // A low-pass at 4940 Hz, chosen while no audio runs: the curve shows it before any coefficient moves.
    eq->bands[3].type = FilterBand::lowPass;
    eq->bands[3].order = 2;
    eq->updateBandRanges (3);
    eq->computeResponseCurves (256);
    EXPECT_LT (toDb (eq->bands[3].response[255]), -30.0);
    EXPECT_NEAR (toDb (eq->bands[3].response[10]), 0.0, 0.1);

    // The paths follow on the message thread.
    ProcessorRig::dispatchPendingMessages();
    EXPECT_FALSE (eq->getResponsePath (3).isEmpty());
    EXPECT_FALSE (eq->getResponsePath (-1).isEmpty());
}

TEST (OsselEQ, PostGainRampsAcrossOneBlock)
{
    SharedRate rate { 48000.0 };
    auto eq = makeEQ();
    eq->limiter.enabled = false;
    ProcessorRig rig { *eq, 48000.0, 480 };
    rig.setInput (Signal::sine (1000.0, 0.1, 2.0, 48000.0, 2));
    rig.render (Seconds (1.0));

    eq->postGain.setPlainValue (6.0f);
    const auto block = rig.renderSamples (480);
    const auto settled = rig.renderSamples (480);
    const auto first = rmsDb (block.section (0.0, 48.0 / 48000.0), 0);
    const auto middle = rmsDb (block.section (216.0 / 48000.0, 48.0 / 48000.0), 0);
    const auto last = rmsDb (settled, 0);

    EXPECT_NEAR (last - first, 6.0, 0.5);
    EXPECT_NEAR (middle - first, toDb (0.5 * (1.0 + std::pow (10.0, 0.3))), 0.5); // half way up the ramp
}
