// Every built-in effect in the synth's second slot, behind another maker's plug-in in the first that puts out
// one sample that is not a number half a second after it was prepared: the instrument goes on sounding as the
// same chain does without the fault.

#include "core/hosting/EffectsHost.h"
#include "core/hosting/InternalPluginTypes.h"
#include "core/shared/MySharedData.h"
#include "support/Vst3Bundle.h"
#include "synth/SynthRig.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace tarnwick;

namespace
{
/** The built-in effects a slot offers. */
std::vector<int> builtInEffects()
{
    std::vector<int> ids;

    for (const auto& type : getInternalPluginTypes())
        if (type.madeByFactory && type.listPosition > 0)
            ids.push_back (type.typeId);

    return ids;
}

bool waitUntil (const std::function<bool()>& condition)
{
    for (int i = 0; i < 1000 && ! condition(); ++i)
        ProcessorRig::runMessageLoop (10ms);

    return condition();
}

double meanOf (const Signal& signal, int channel)
{
    double sum = 0.0;

    for (int i = 0; i < signal.getNumSamples(); ++i)
        sum += signal.buffer.getSample (channel, i);

    return sum / juce::jmax (1, signal.getNumSamples());
}

/** A held note through the test effect in slot 1, its fault switched on or off, and the effect in slot 2. */
Signal playThroughChain (int effectType, bool faulty)
{
    const auto description = describeVst3Bundle (TARNWICK_TEST_EFFECT_BUNDLE);
    EXPECT_TRUE (description.name.isNotEmpty());

    // Known once the synth has loaded its settings, which bring the list of plug-ins found before.
    SynthRig synth { 48000.0, 512 };
    getSharedData()->knownPluginList.addType (description);
    auto* host = synth.synth.getEffectsHost();
    host->getSlot (0)->setPluginDescription (description, true);
    host->getSlot (1)->setPluginDescription (makeInternalPluginDescription (*findInternalPluginType (effectType)),
                                             true);
    EXPECT_TRUE (waitUntil (
        [&]
        {
            return host->getPluginInstance (0) != nullptr && host->getPluginInstance (1) != nullptr
                   && host->getPluginInstance (1)->getName() == findInternalPluginType (effectType)->ownName
                   && host->getEffect (0)->getNumParams() > 1;
        }));

    host->getEffect (0)->getParam (1)->setValue (faulty ? 1.0f : 0.0f);
    ProcessorRig::runMessageLoop (50ms);
    SynthRig::waitUntilIdle (synth.synth);

    synth.rig.noteOn (57, 0.6f);
    return synth.rig.render (2.5s);
}
} // namespace

class FaultyNeighbour : public ::testing::TestWithParam<int>
{
};

TEST_P (FaultyNeighbour, TheEffectInTheNextSlotRecoversWithinASecond)
{
    const auto faulty = playThroughChain (GetParam(), true);
    const auto clean = playThroughChain (GetParam(), false);

    for (int c = 0; c < faulty.getNumChannels(); ++c)
        for (int i = 0; i < faulty.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (faulty.buffer.getSample (c, i))) << "channel " << c << ", sample " << i;

    // The fault comes half a second in; from a second after it, the chain sounds as the clean one does.
    const auto after = faulty.section (1.5), cleanAfter = clean.section (1.5);
    ASSERT_GT (rmsDb (cleanAfter), -60.0) << "the clean chain plays the note";

    for (int c = 0; c < 2; ++c)
    {
        // The bit crusher's noise and the stereoizer's phases are drawn anew in each instance, some decibels
        // apart: through those the note only has to go on sounding.
        if (GetParam() == InternalPluginType::bitCrusher || GetParam() == InternalPluginType::stereoizer)
            EXPECT_GT (rmsDb (after, c), rmsDb (cleanAfter, c) - 20.0) << "channel " << c;
        else
            EXPECT_NEAR (rmsDb (after, c), rmsDb (cleanAfter, c), 1.0) << "channel " << c;

        EXPECT_NEAR (meanOf (after, c), meanOf (cleanAfter, c), 0.005) << "channel " << c;
    }
}

INSTANTIATE_TEST_SUITE_P (FactoryTypes, FaultyNeighbour, ::testing::ValuesIn (builtInEffects()),
                          [] (const ::testing::TestParamInfo<int>& type)
                          { return "Type" + std::to_string (type.param); });
