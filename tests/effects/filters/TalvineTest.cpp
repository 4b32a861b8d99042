#include "effects/filters/TalvineAP.h"

#include "FilterFixtures.h"
#include "core/hosting/InternalPluginTypes.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace
{
constexpr double rate = 96000.0;

std::unique_ptr<TalvineAP> makeTalvine()
{
    return makeEffect<TalvineAP> (InternalPluginType::talvine);
}

/** The peak level in dB that a 1 kHz sine peaking at inputDb leaves at, once the ramps have settled. */
double sinePeakOutDb (TalvineAP& talvine, double inputDb, double sampleRate = rate)
{
    SharedRate shared { sampleRate };
    ProcessorRig rig { talvine, sampleRate, 1024 };
    rig.setInput (Signal::sine (1000.0, juce::Decibels::decibelsToGain (inputDb), 1.5, sampleRate, 2));
    return peakDb (rig.render (Seconds (1.5)).section (1.0), 0);
}

/** A bank of points (in dB, out dB) written into a state tree as the processor stores them. */
void writeBank (juce::ValueTree tree, const juce::String& suffix, std::vector<std::pair<float, float>> points)
{
    tree.setProperty ("numCntlPoints" + suffix, (int) points.size(), nullptr);

    for (size_t i = 0; i < points.size(); ++i)
    {
        auto child = tree.getOrCreateChildWithName ("cntl" + suffix + juce::String (i), nullptr);
        child.getOrCreateChildWithName ("in_dB", nullptr).setProperty ("value", points[i].first, nullptr);
        child.getOrCreateChildWithName ("out_dB", nullptr).setProperty ("value", points[i].second, nullptr);
        child.setProperty ("curveType", 0, nullptr);
    }
}

std::vector<float> inputLevelsOf (TalvineAP& talvine, int bank)
{
    const juce::ScopedLock sl (talvine.banks[(size_t) bank].lock);
    std::vector<float> levels;

    for (auto* point : talvine.banks[(size_t) bank].points)
        levels.push_back (point->in_dB.getPlainValue());

    return levels;
}
} // namespace

TEST (Talvine, StartsWithItsParametersAndPlaysTheDefaultCurveAtOnce)
{
    auto talvine = makeTalvine();
    ASSERT_NE (talvine, nullptr);
    EXPECT_EQ (talvine->getName(), "Talvine");
    EXPECT_EQ (talvine->getTypeId(), 19);

    const std::pair<const char*, const char*> expected[] = {
        { "intPlugEnabled", "Enabled" },
        { "Mix", "Mix" },
        { "PreGain", "PreGain" },
        { "LoCrossover", "Lo Crossover" },
        { "HiCrossover", "Hi Crossover" },
        { "Morph", "Morph" },
        { "Drive", "Drive" },
        { "Attack", "Attack" },
        { "Release", "Release" },
        { "Smooth", "Smooth" },
        { "PostGain", "Post" },
        { "AutoMakeup", "Auto" },
        { "AutoRelease", "Auto" },
        { "UsePeak", "Peak" },
    };

    ASSERT_EQ (talvine->getNumParams(), 14);
    ASSERT_EQ (talvine->getParameters().size(), 14); // the curve points are not host parameters

    for (int i = 0; i < 14; ++i)
    {
        EXPECT_EQ (talvine->getParam (i)->getIdentifier().toString(), expected[i].first) << i;
        EXPECT_EQ (talvine->getParam (i)->getName (20), expected[i].second) << i;
    }

    EXPECT_EQ (talvine->usePeak.getPlainValue(), 0.0f);
    EXPECT_EQ (talvine->usePeak.getDefaultValue(), 1.0f);
    EXPECT_NEAR (talvine->preGain.convertFrom0to1 (talvine->preGain.getDefaultValue()), -24.0f, 0.01f);
    EXPECT_NEAR (talvine->mixParam.getValue(), 1.0f, 1e-6f);
    EXPECT_EQ (talvine->banks[0].points.getFirst()->in_dB.getIdentifier().toString(), "in_dB");

    // Before any state arrives the tables already hold the default banks; below the floor reads as the floor.
    for (auto [level, gainDb] : { std::pair { 0.001f, 0.0f }, { 0.01f, 20.0f }, { 1.0f, -3.0f }, { 1.0e-5f, 0.0f } })
        EXPECT_NEAR (talvine->gainForLevel (level, 0.0f), gainDb, 0.1f) << level;
}

TEST (Talvine, APeakDetectedSineFollowsTheCurve)
{
    for (double sampleRate : { rate, 384000.0 })
    {
        auto talvine = makeTalvine();
        talvine->usePeak.setPlainValue (1.0f);
        talvine->attack.setPlainValue (0.0f);
        talvine->release.setPlainValue (1000.0f);

        const auto out = sinePeakOutDb (*talvine, -40.0, sampleRate);
        EXPECT_NEAR (out, -20.0, 0.5) << sampleRate;
    }
}

TEST (Talvine, MorphBlendsTheBanksAndBankBRulesWhileMorphIsOff)
{
    auto talvine = makeTalvine();
    auto tree = talvine->createStateTree (false);
    writeBank (tree, "B", { { -60.0f, -60.0f }, { 0.0f, 0.0f } }); // bank B: unity
    applyState (*talvine, tree);

    // Halfway in dB between +20 and 0.
    EXPECT_NEAR (talvine->gainForLevel (0.01f, 0.5f), 10.0f, 0.1f);
    EXPECT_NEAR (talvine->gainForLevel (0.01f, 1.0f), 0.0f, 0.1f);

    // "Morph" starts active at 0 %: bank A is heard, whatever "bankB" says, until the switch is turned off.
    talvine->usePeak.setPlainValue (1.0f);
    talvine->attack.setPlainValue (0.0f);
    talvine->release.setPlainValue (1000.0f);
    talvine->setBankB (true);
    EXPECT_NEAR (sinePeakOutDb (*talvine, -40.0), -20.0, 0.5);

    talvine->setMorphEnabled (false);
    EXPECT_NEAR (sinePeakOutDb (*talvine, -40.0), -40.0, 0.5);
}

TEST (Talvine, KeepsTheMorphSwitchOfAnInstanceThatNeverLoaded)
{
    auto saved = makeTalvine();
    saved->setBankB (true);
    saved->setMorphEnabled (false);
    saved->midCompBy = 3;
    saved->sideCompBy = 1;
    saved->useMidSideMode = true;
    saved->bandOnly = true;
    const auto tree = saved->createStateTree (false);

    EXPECT_TRUE ((bool) tree["bankB"]);
    EXPECT_FALSE ((bool) tree["morphEnabled"]);
    EXPECT_EQ ((int) tree["numCntlPoints"], 3);
    EXPECT_EQ ((int) tree["numCntlPointsB"], 3);

    for (auto name : { "cntl0", "cntl1", "cntl2", "cntlB0", "cntlB1", "cntlB2" })
        EXPECT_TRUE (tree.getChildWithName (name).isValid()) << name;

    auto loaded = makeTalvine();
    applyState (*loaded, tree);
    EXPECT_TRUE (loaded->isBankB());
    EXPECT_FALSE (loaded->morph.isActive());
    EXPECT_EQ (loaded->midCompBy, 3);
    EXPECT_EQ (loaded->sideCompBy, 1);
    EXPECT_TRUE (loaded->useMidSideMode);
    EXPECT_TRUE (loaded->bandOnly.load());

    // Saving what was loaded gives the same state again.
    EXPECT_TRUE (loaded->createStateTree (false).isEquivalentTo (tree));
}

TEST (Talvine, LoadsItsBanksAndDistrustsTheirCounts)
{
    auto talvine = makeTalvine();
    const auto base = talvine->createStateTree (false);

    // Five points in the order saved, then two: the bank is cut back.
    auto five = base.createCopy();
    writeBank (five, "",
               { { -60.0f, -60.0f }, { -50.0f, -45.0f }, { -30.0f, -20.0f }, { -10.0f, -8.0f }, { 0.0f, -1.0f } });
    applyState (*talvine, five);
    EXPECT_EQ (inputLevelsOf (*talvine, 0), (std::vector<float> { -60.0f, -50.0f, -30.0f, -10.0f, 0.0f }));
    EXPECT_NEAR (talvine->gainForLevel (juce::Decibels::decibelsToGain (-30.0f), 0.0f), 10.0f, 0.1f);

    auto two = base.createCopy();
    writeBank (two, "", { { -60.0f, -30.0f }, { 0.0f, 0.0f } });
    applyState (*talvine, two);
    EXPECT_EQ (inputLevelsOf (*talvine, 0).size(), 2u);
    EXPECT_NEAR (talvine->gainForLevel (0.001f, 0.0f), 30.0f, 0.1f);

    // A count that is missing or negative keeps the bank; a huge one makes no more points than there are
    // children; none at all empties the bank but keeps the curve it played.
    for (juce::var count : { juce::var(), juce::var (-4), juce::var (1000000000), juce::var (0) })
    {
        auto damaged = two.createCopy();
        damaged.removeProperty ("numCntlPoints", nullptr);

        if (! count.isVoid())
            damaged.setProperty ("numCntlPoints", count, nullptr);

        applyState (*talvine, damaged);
        const auto points = inputLevelsOf (*talvine, 0).size();

        if (count.isVoid() || (int) count < 0)
            EXPECT_EQ (points, 2u) << count.toString();
        else
            EXPECT_LE ((int) points, damaged.getNumChildren()) << count.toString();

        EXPECT_NEAR (talvine->gainForLevel (0.001f, 0.0f), 30.0f, 0.1f) << count.toString();
    }

    EXPECT_TRUE (inputLevelsOf (*talvine, 0).empty());
}

TEST (Talvine, CrossoversStayApartAndBandOnlyMutesTheRest)
{
    SharedRate shared { rate };
    auto talvine = makeTalvine();
    ProcessorRig::dispatchPendingMessages();

    talvine->loCrossover.setNormalisedValue (0.6f, true, 0.0);
    talvine->hiCrossover.setNormalisedValue (0.62f, true, 0.0);
    ProcessorRig::runMessageLoop (std::chrono::milliseconds (50));
    talvine->loCrossover.setNormalisedValue (0.7f, true, 0.0);
    ProcessorRig::runMessageLoop (std::chrono::milliseconds (50));
    EXPECT_NEAR (talvine->loCrossover.getValue(), 0.61f, 1e-4f);

    talvine->hiCrossover.setNormalisedValue (0.2f, true, 0.0);
    ProcessorRig::runMessageLoop (std::chrono::milliseconds (50));
    EXPECT_NEAR (talvine->hiCrossover.getValue(), 0.62f, 1e-4f);

    // Pushed against "Hi Crossover", "Lo Crossover" moves once to its limit, and then nothing announces itself
    // again, whatever rounding the stored values carry.
    for (float top : { 1.0f, 0.77f, 0.7f, 0.53f, 0.31f })
    {
        talvine->loCrossover.setValueNotifyingHost (0.0f);
        talvine->hiCrossover.setValueNotifyingHost (top);
        talvine->loCrossover.setValueNotifyingHost (1.0f);
        EXPECT_TRUE (notificationsSettle (*talvine)) << top;
        EXPECT_NEAR (talvine->loCrossover.getValue(), top - 0.01f, 1e-4f) << top;
    }

    // Likewise "Hi Crossover" pushed down onto "Lo Crossover" at the bottom of the range.
    talvine->loCrossover.setValueNotifyingHost (0.0f);
    talvine->hiCrossover.setValueNotifyingHost (0.0f);
    EXPECT_TRUE (notificationsSettle (*talvine));
    EXPECT_NEAR (talvine->hiCrossover.getValue(), 0.01f, 1e-4f);

    // A band from 1 to 2 kHz: a 100 Hz tone lies outside it, passing untouched or muted while auditioning.
    talvine->loCrossover.setPlainValue (1000.0f);
    talvine->hiCrossover.setPlainValue (2000.0f);

    for (bool auditioning : { false, true })
    {
        talvine->bandOnly = auditioning;
        ProcessorRig rig { *talvine, rate, 1024 };
        const auto input = Signal::sine (100.0, 0.1, 1.5, rate, 2);
        rig.setInput (input);
        const auto change = rmsDb (rig.render (Seconds (1.5)).section (1.0), 0) - rmsDb (input.section (1.0), 0);

        if (auditioning)
            EXPECT_LT (change, -40.0);
        else
            EXPECT_NEAR (change, 0.0, 0.5);
    }
}
