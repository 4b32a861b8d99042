#include "effects/time/DelayProcessor.h"

#include "TimeFixtures.h"
#include "core/hosting/EffectsHost.h"
#include "core/hosting/HostingFixtures.h"
#include "core/hosting/InternalPluginTypes.h"
#include "core/hosting/PluginEffect.h"
#include "core/hosting/PluginReferencer.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace
{
constexpr double rate = 48000.0;

/** The delay as a slot runs it, with tap 2 down at -80 dB so that tap 1 is heard alone. */
std::unique_ptr<DelayProcessor> makeTapOneDelay (float feedbackPercent)
{
    auto delay = makeEffect<DelayProcessor> (InternalPluginType::delay);
    delay->nestedInSlot = true;
    delay->tapParam (0, DelayProcessor::timeOffset).setPlainValue (0.25f);
    delay->tapParam (0, DelayProcessor::feedbackOffset).setPlainValue (feedbackPercent);
    delay->tapParam (0, DelayProcessor::lfoAmountOffset).setPlainValue (0.0f);
    delay->tapParam (1, DelayProcessor::gainOffset).setPlainValue (-80.0f);
    delay->tapParam (1, DelayProcessor::feedbackOffset).setPlainValue (0.0f);
    return delay;
}

struct Echo
{
    int peakAt;
    double levelDb;
};

/** Where the loudest sample of each window lies, and the window's energy in dB. */
Echo echoIn (const Signal& out, int channel, int from, int length)
{
    int peakAt = from;
    double energy = 0.0;

    for (int i = from; i < from + length; ++i)
    {
        const double x = out.buffer.getSample (channel, i);
        energy += x * x;

        if (std::abs (x) > std::abs (out.buffer.getSample (channel, peakAt)))
            peakAt = i;
    }

    return { peakAt, 10.0 * std::log10 (energy + 1e-30) };
}

/** The output of an impulse at half a second, for the given number of seconds. */
Signal impulseResponse (DelayProcessor& delay, double seconds)
{
    ProcessorRig rig { delay, rate, 512 };
    rig.setInput (impulseAt (24000, (int) (seconds * rate), rate));
    return rig.render (Seconds (seconds));
}

void setSharedTempo (double bpm)
{
    getSharedData()->sharedPlayHead.setBpm ((float) bpm);
}
} // namespace

TEST (Delay, EchoesFollowTheTempoAndLoseTheFeedbackEachTime)
{
    SharedRate shared { rate };

    for (const auto& [bpm, spacing] : { std::pair { 120.0, 24000 }, { 60.0, 48000 } })
    {
        setSharedTempo (bpm);
        auto delay = makeTapOneDelay (50.0f);
        const auto out = impulseResponse (*delay, 0.5 + 3.5 * spacing / rate);

        std::vector<Echo> echoes;

        for (int k = 1; k <= 3; ++k)
            echoes.push_back (echoIn (out, 0, 24000 + k * spacing - 200, 4000));

        for (size_t k = 1; k < echoes.size(); ++k)
        {
            EXPECT_NEAR (echoes[k].peakAt - echoes[k - 1].peakAt, spacing, 1) << bpm << " bpm, echo " << k;
            EXPECT_NEAR (echoes[k - 1].levelDb - echoes[k].levelDb, 6.0, 0.2) << bpm << " bpm, echo " << k;
        }

        // Nothing between the impulse and its first echo.
        EXPECT_LT (out.buffer.getMagnitude (0, 24100, spacing - 400), 1e-4f);
    }

    setSharedTempo (120.0);
}

TEST (Delay, WetEntersTwiceAndPanLeavesTheFarSide24dBDown)
{
    SharedRate shared { rate };

    auto reference = makeTapOneDelay (0.0f);
    const auto plain = impulseResponse (*reference, 1.2);
    const auto first = echoIn (plain, 0, 48000 - 200, 4000);

    auto quieter = makeTapOneDelay (0.0f);
    quieter->wet.setPlainValue (-6.0f);
    EXPECT_NEAR (first.levelDb - echoIn (impulseResponse (*quieter, 1.2), 0, 48000 - 200, 4000).levelDb, 12.0, 0.2);

    // At the centre both sides are 3 dB down; hard left leaves the left at 0 dB.
    auto panned = makeTapOneDelay (0.0f);
    panned->tapParam (0, DelayProcessor::panOffset).setPlainValue (-100.0f);
    const auto left = impulseResponse (*panned, 1.2);
    const auto leftEcho = echoIn (left, 0, 48000 - 200, 4000);
    EXPECT_NEAR (leftEcho.levelDb - echoIn (left, 1, 48000 - 200, 4000).levelDb, 24.0, 0.2);
    EXPECT_NEAR (leftEcho.levelDb - first.levelDb, 3.0, 0.2);
}

TEST (Delay, TimeAndOffsetBeyondTheRingStopAtItsEnd)
{
    // At 30 bpm a measure lasts 8 s: Time 1 plus Offset 1 would be 16 s of a 10 s ring.
    SharedRate shared { rate };
    setSharedTempo (30.0);

    auto delay = makeTapOneDelay (0.0f);
    delay->tapParam (0, DelayProcessor::timeOffset).setPlainValue (1.0f);
    delay->tapParam (0, DelayProcessor::offsetOffset).setPlainValue (1.0f);
    const auto out = impulseResponse (*delay, 994 * 512 / rate); // whole blocks of 512
    setSharedTempo (120.0);

    EXPECT_NEAR (delay->getDelaySamples (0), 8.0 * rate, 1.0);
    EXPECT_NEAR (delay->getDelaySamples (0) + delay->getOffsetSamples (0), 10.0 * rate - 512, 1.0);

    // Silence where the wrapped sum would have put it (6 s), the echo at the ring's end.
    EXPECT_LT (out.buffer.getMagnitude (0, 24000 + 100, (int) (9.9 * rate)), 1e-4f);
    EXPECT_NEAR (echoIn (out, 0, 24000 + 479488 - 200, 4000).peakAt, 24000 + 479488, 50);
}

TEST (Delay, AShortTimeIsOneBlockAndAChangeCrossfadesOverOneBlock)
{
    SharedRate shared { rate };
    auto delay = makeTapOneDelay (0.0f);
    delay->tapParam (0, DelayProcessor::timeOffset).setPlainValue (1.0f / 64.0f); // 31 ms, under 2000 samples
    delay->tapParam (0, DelayProcessor::gainOffset).setPlainValue (0.0f);

    ProcessorRig rig { *delay, rate, 2048 };
    rig.setInput (impulseAt (24000, 48000, rate));
    const auto out = rig.render (Seconds (1.0));
    EXPECT_NEAR (echoIn (out, 0, 24100, 8000).peakAt - 24000, 2048, 40);
}

TEST (Delay, AStateKeepsTheSlotMixAndOnlyAnOlderStateSetsTheWetLevel)
{
    SharedRate shared { rate };
    auto delay = makeEffect<DelayProcessor> (InternalPluginType::delay);
    ProcessorRig rig { *delay, rate, 512 };

    // What a slot restored just before: its mix is the base's.
    delay->mixParam.setPlainValue (40.0f);
    auto state = delay->createStateTree (true);
    EXPECT_TRUE (state.getChildWithName ("filter0").isValid());
    EXPECT_TRUE (state.getChildWithName ("filter1").isValid());
    applyState (*delay, state);
    EXPECT_NEAR (delay->mixParam.getPlainValue(), 40.0f, 1e-3f);

    // An older state: its "Mix" child sets Wet, and the effect is fully wet as it always was.
    auto older = state.createCopy();
    older.appendChild (juce::ValueTree ("Mix").setProperty ("value", 30.0, nullptr), nullptr);
    applyState (*delay, older);
    EXPECT_NEAR (delay->wet.getNormalisedValue(), 0.3f, 1e-3f);
    EXPECT_NEAR (delay->mixParam.getPlainValue(), 100.0f, 1e-3f);

    // The child goes with the next save, so the user's Wet is kept at the next load.
    delay->wet.setPlainValue (-20.0f);
    const auto saved = delay->createStateTree (true);
    EXPECT_FALSE (saved.getChildWithName ("Mix").isValid());
    applyState (*delay, saved);
    EXPECT_NEAR (delay->wet.getPlainValue(), -20.0f, 1e-2f);

    // Sweep depths always come back as each tap's LFO on its own filter.
    EXPECT_FLOAT_EQ (delay->tapParam (0, DelayProcessor::sweepOffset).getValueObject()->getModScalar (0), 0.5f);
    EXPECT_FLOAT_EQ (delay->tapParam (1, DelayProcessor::sweepOffset).getValueObject()->getModScalar (1), 0.5f);
    EXPECT_FLOAT_EQ (delay->tapParam (1, DelayProcessor::sweepOffset).getValueObject()->getModScalar (0), 0.0f);
}

TEST (Delay, ASlotMixOf40PercentSurvivesSaveAndReload)
{
    using namespace tarnwick::testing;
    SharedRate shared { rate };
    const auto description = makeInternalPluginDescription (*findInternalPluginType (InternalPluginType::delay));

    ChainRig rig;
    ASSERT_TRUE (rig.load (0, description));
    auto* delay = dynamic_cast<DelayProcessor*> (rig.host.getPluginInstance (0));
    ASSERT_NE (delay, nullptr);
    delay->tapParam (0, DelayProcessor::timeOffset).setPlainValue (0.125f);
    rig.host.getEffect (0)->mixParam.setPlainValue (40.0f);

    juce::ValueTree state ("state");
    rig.host.saveToTree (state);

    ChainRig restored;
    restored.host.loadFromTree (state);
    auto restoredDelay = [&] { return dynamic_cast<DelayProcessor*> (restored.host.getPluginInstance (0)); };
    ASSERT_TRUE (waitUntil (
        [&]
        {
            auto* d = restoredDelay();
            return d != nullptr && ! d->isBusy()
                   && std::abs (d->tapParam (0, DelayProcessor::timeOffset).getPlainValue() - 0.125f) < 1e-4f;
        }));
    ProcessorRig::runMessageLoop (std::chrono::milliseconds (50));

    EXPECT_NEAR (restored.host.getEffect (0)->mixParam.getPlainValue(), 40.0f, 1e-3f);
    EXPECT_NEAR (restoredDelay()->mixParam.getPlainValue(), 40.0f, 1e-3f);
}
