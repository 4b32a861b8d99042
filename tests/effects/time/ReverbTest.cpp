#include "effects/time/ReverbProcessor.h"

#include "MadeEffect.h"
#include "core/hosting/InternalPluginTypes.h"
#include "core/modulation/WaveGenMod.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace
{
std::unique_ptr<ReverbProcessor> makeReverb()
{
    return makeEffect<ReverbProcessor> (InternalPluginType::reverb);
}

/** Where the left tail of an impulse at 0.5 s begins, in samples after the impulse. */
int tailStart (ReverbProcessor& reverb, float preDelayMs, int blockSize)
{
    reverb.mix.setPlainValue (100.0f);
    reverb.size.setPlainValue (70.0f);
    reverb.preDelayMs.setPlainValue (preDelayMs);

    ProcessorRig rig { reverb, 48000.0, blockSize };
    rig.setInput (impulseAt (0.5, 1.0, 1.0f, 48000.0));
    const auto out = rig.render (Seconds (1.0));
    const int impulse = 24000;
    return firstSampleAbove (out, 0, impulse + 1, 1.0e-6f) - impulse;
}
} // namespace

TEST (Reverb, ListsItsParametersInOrderWithTheFilterBehind)
{
    auto reverb = makeReverb();
    ASSERT_NE (reverb, nullptr);
    EXPECT_EQ (reverb->getName(), "Reverb");
    EXPECT_EQ (reverb->getTypeId(), 10);

    const char* shown[] = {
        "Mix",  "PreDelay", "Size",        "Damping", "Width", "Freeze",          "Filter Enabled",  "Filter Mix",
        "Freq", "Q",        "Filter Gain", "LFO F",   "LFO %", "Filter LFO Skew", "Filter LFO Phase"
    };
    ASSERT_EQ (reverb->getNumParams(), 15);

    for (int i = 0; i < 15; ++i)
        EXPECT_EQ (reverb->getParam (i)->getName (30), shown[i]) << i;

    EXPECT_EQ (reverb->getParam (8)->getIdentifier().toString(), "FilterFreq");
    EXPECT_NEAR (reverb->preDelayMs.getPlainValue(), 50.0f, 1e-3f);
    EXPECT_NEAR (reverb->size.getPlainValue(), 50.0f, 1e-3f);
    EXPECT_EQ (reverb->getGroupName (7), "Filter");
    EXPECT_EQ (reverb->getGroupName (14), "Filter");

    // The filter proxies share the filter's values, and its LFO controls drive the reverb's own locked
    // modulator, whose sweep starts switched off at half depth on the cutoff.
    reverb->getParam (8)->setPlainValue (1234.0f);
    EXPECT_NEAR (reverb->filter.freq.getPlainValue(), 1234.0f, 1.0f);

    auto* lfo = dynamic_cast<WaveGenMod*> (reverb->getModulator (0).get());
    ASSERT_NE (lfo, nullptr);
    EXPECT_TRUE (lfo->locked);
    EXPECT_EQ (reverb->getParam (12)->getValueObject(), lfo->amp.getValueObject());
    EXPECT_NEAR (lfo->amp.getPlainValue(), 0.0f, 1e-6f);
    EXPECT_NEAR (reverb->getParam (8)->getValueObject()->getModScalar (0), 0.5f, 1e-6f);
}

TEST (Reverb, TailStartsAtTheFirstCombAfterThePreDelayAtAnyBlockSize)
{
    SharedRate rate { 48000.0 };

    // 1116 samples is the first comb of the reverb's fixed tuning; 100 ms adds 4800 at 48 kHz. A block
    // longer than the rest of the half-second ring must not overrun it.
    for (int blockSize : { 64, 512, 30000 })
    {
        auto reverb = makeReverb();
        EXPECT_NEAR (tailStart (*reverb, 0.0f, blockSize), 1116, 2) << blockSize;
        reverb = makeReverb();
        EXPECT_NEAR (tailStart (*reverb, 100.0f, blockSize), 5916, 2) << blockSize;
        EXPECT_GE (reverb->getPreDelayRingLength(), 9600 + blockSize);
    }
}

TEST (Reverb, MixAndPreDelayLeaveTheReverbsDefaultsAndAutomationReachesIt)
{
    SharedRate rate { 48000.0 };
    auto reverb = makeReverb();
    ProcessorRig rig { *reverb };

    // From the first block the reverb has all its settings, fully wet (not juce::Reverb's own 0.33 and 0.4, which
    // a restored reverb would lose); Mix and PreDelay leave them as they are.
    reverb->mix.setPlainValue (80.0f);
    reverb->preDelayMs.setPlainValue (20.0f);
    rig.renderSamples (512);
    EXPECT_NEAR (reverb->getReverbParameters().wetLevel, 1.0f, 1e-6f);
    EXPECT_NEAR (reverb->getReverbParameters().dryLevel, 0.0f, 1e-6f);
    EXPECT_NEAR (reverb->getReverbParameters().roomSize, 0.5f, 1e-4f);

    // Host automation notifies nobody, so the block compares the values itself.
    reverb->size.setValue (0.8f);
    rig.renderSamples (512);
    const auto& applied = reverb->getReverbParameters();
    EXPECT_NEAR (applied.roomSize, 0.8f, 1e-4f);
    EXPECT_NEAR (applied.wetLevel, 1.0f, 1e-6f);
    EXPECT_NEAR (applied.dryLevel, 0.0f, 1e-6f);

    reverb->width.setPlainValue (25.0f);
    reverb->freeze.setPlainValue (1.0f);
    rig.renderSamples (512);
    EXPECT_NEAR (applied.width, 0.25f, 1e-4f);
    EXPECT_NEAR (applied.freezeMode, 0.01f, 1e-6f); // read in hundredths: it never freezes
}

TEST (Reverb, AChangeOfTheFilterHandsTheReverbItsSettingsFullyWet)
{
    SharedRate rate { 48000.0 };

    for (int index : { (int) ReverbProcessor::filterFreqIndex, (int) ReverbProcessor::filterLfoAmpIndex })
    {
        auto reverb = makeReverb();
        ProcessorRig rig { *reverb };
        rig.renderSamples (512);
        ASSERT_NEAR (reverb->getReverbParameters().dryLevel, 0.0f, 1e-6f) << index;

        auto& param = *reverb->getParam (index);
        param.setValueNotifyingHost (param.getValue() > 0.5f ? 0.25f : 0.75f);
        rig.renderSamples (512);
        const auto& applied = reverb->getReverbParameters();
        EXPECT_NEAR (applied.wetLevel, 1.0f, 1e-6f) << index;
        EXPECT_NEAR (applied.dryLevel, 0.0f, 1e-6f) << index;
        EXPECT_NEAR (applied.roomSize, 0.5f, 1e-4f) << index;
    }
}

TEST (Reverb, AFilterChangeSurvivesSaveAndLoad)
{
    SharedRate rate { 48000.0 };
    auto reverb = makeReverb();
    reverb->filter.freq.setPlainValue (2500.0f);
    reverb->size.setPlainValue (30.0f);
    const auto saved = reverb->createStateTree (false);

    auto restored = makeReverb();
    applyState (*restored, saved);

    for (int i = 0; i < 100 && restored->filter.isBusy(); ++i)
        ProcessorRig::runMessageLoop (std::chrono::milliseconds (10));

    EXPECT_NEAR (restored->filter.freq.getPlainValue(), 2500.0f, 2.0f);
    EXPECT_NEAR (restored->size.getPlainValue(), 30.0f, 1e-3f);
}
