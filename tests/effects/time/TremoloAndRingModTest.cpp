/*
 * Checks the tremolo's gain curve and the ring modulator's carrier, sections and saved state. Many
 * of the tests feed in a constant, so that the output is the gain or carrier itself, scaled, and
 * its extremes and sign changes can be read off directly. Tests that depend on the exact waveform
 * wait for the generator's tables between making the rig and rendering. The state test also has to
 * alternate rendering with the message loop until the loaded wave type arrives.
 */
#include "core/hosting/InternalPluginTypes.h"
#include "effects/time/RingModProcessor.h"
#include "effects/time/TremoloProcessor.h"

#include "TimeFixtures.h"
#include "support/StateDifference.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace
{
constexpr double rate = 48000.0;

Signal constant (float value, double seconds)
{
    Signal signal;
    signal.sampleRate = rate;
    signal.buffer.setSize (2, (int) (seconds * rate));

    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (signal.buffer.getWritePointer (c), value, signal.getNumSamples());

    return signal;
}

void switchToHz (MidiParam& freq, float hz)
{
    freq.setBeatQuantisation (ParameterValueObject::beatOff);
    freq.setPlainValue (hz);
}

// Zero counts as positive, so passing through it is one change, not two: -1, 0, 1 gives one, 1, 0,
// -1 gives one and 1, 0, 1 gives none.
int signChanges (const Signal& signal, int channel)
{
    int changes = 0;

    for (int i = 1; i < signal.getNumSamples(); ++i)
        if ((signal.buffer.getSample (channel, i - 1) < 0.0f) != (signal.buffer.getSample (channel, i) < 0.0f))
            ++changes;

    return changes;
}
} // namespace

TEST (Tremolo, TheGainSwingsBetweenHalfAndHalfLessTwiceTheDepth)
{
    SharedRate shared { rate };

    struct Case
    {
        float depth, lowest, highest;
    };

    // The lowest gain is 0.5 - depth / 100: a depth of 8 gives 0.42, 50 just reaches silence, and
    // 100 gives -0.5, where the signal comes out inverted. The highest stays at 0.5 whatever the
    // depth.
    for (const auto& c : { Case { 0.0f, 0.5f, 0.5f }, Case { 8.0f, 0.42f, 0.5f }, Case { 50.0f, 0.0f, 0.5f },
                           Case { 100.0f, -0.5f, 0.5f } })
    {
        auto tremolo = makeEffect<TremoloProcessor> (InternalPluginType::tremolo);
        ASSERT_NE (tremolo, nullptr);
        EXPECT_EQ (tremolo->getName(), "Tremolo");
        tremolo->depth.setPlainValue (c.depth);
        switchToHz (tremolo->freq, 4.0f);

        ProcessorRig rig { *tremolo, rate, 512 };
        tremolo->lfo.generator->waitForTables();
        rig.setInput (constant (1.0f, 1.5));
        // The second that is left holds four whole cycles at 4 Hz, so both extremes occur in it.
        const auto out = rig.render (Seconds (1.5)).section (0.5);

        const auto* left = out.buffer.getReadPointer (0);
        EXPECT_NEAR (juce::FloatVectorOperations::findMinimum (left, out.getNumSamples()), c.lowest, 0.005f) << c.depth;
        EXPECT_NEAR (juce::FloatVectorOperations::findMaximum (left, out.getNumSamples()), c.highest, 0.005f)
            << c.depth;
    }
}

TEST (Tremolo, TheEffectAndTheLfoItKeepsEachMeasureTheirLoad)
{
    SharedRate shared { rate };
    auto tremolo = makeEffect<TremoloProcessor> (InternalPluginType::tremolo);
    ProcessorRig rig { *tremolo, rate, 512 };
    tremolo->lfo.generator->waitForTables();
    rig.setInput (constant (1.0f, 0.1));
    rig.render (Seconds (0.1));

    // The load depends on the machine, so the checks ask for no more than a value above zero.
    EXPECT_GT (tremolo->getCpuLoad(), 0.0f);
    EXPECT_GT (tremolo->lfo.getCpuLoad(), 0.0f);
}

TEST (Tremolo, KeepsItsRateAtAnyBlockLength)
{
    SharedRate shared { rate };
    auto steady = makeEffect<TremoloProcessor> (InternalPluginType::tremolo);
    auto ragged = makeEffect<TremoloProcessor> (InternalPluginType::tremolo);

    for (auto* tremolo : { steady.get(), ragged.get() })
    {
        // The full depth is needed for the crossings counted below: up to a depth of 50 the gain
        // does not go below zero, and there would be no sign changes.
        tremolo->depth.setPlainValue (100.0f);
        switchToHz (tremolo->freq, 4.0f);
    }

    ProcessorRig steadyRig { *steady, rate, 2048 }, raggedRig { *ragged, rate, 2048 };
    steady->lfo.generator->waitForTables();
    ragged->lfo.generator->waitForTables();
    steadyRig.setInput (constant (1.0f, 2.0));
    raggedRig.setInput (constant (1.0f, 2.0));

    // Both rigs are prepared for 2048 samples, so the block length handed in is what differs.
    // 96000 is not a multiple of 2048, and the last reference block has 1792 samples.
    const auto reference = renderInBlocks (steadyRig, 96000, 2048);
    const auto pieces = renderInBlocks (raggedRig, 96000, 64);

    // A sine gain of 4 Hz crosses zero eight times a second, however the blocks fall.
    EXPECT_EQ (signChanges (reference.section (0.5), 0), signChanges (pieces.section (0.5), 0));
    // Eight crossings a second over the remaining 1.5 s make 12; the tolerance of one allows for a
    // crossing right at an edge of the section.
    EXPECT_NEAR (signChanges (pieces.section (0.5), 0), 12, 1);
    EXPECT_LT (largestDifference (reference.section (0.5), pieces.section (0.5)), 1e-4f);
}

TEST (RingMod, MultipliesByTwiceACarrierOfOneCycleAMeasureWithTheRightChannelInverted)
{
    SharedRate shared { rate };
    auto ring = makeEffect<RingModProcessor> (InternalPluginType::ringMod);
    ASSERT_NE (ring, nullptr);
    EXPECT_EQ (ring->getName(), "RingMod");
    ASSERT_EQ (ring->getNumParams(), 19);
    EXPECT_EQ (ring->getParam (RingModProcessor::enabledIndex)->getIdentifier().toString(), "intPlugEnabled");
    EXPECT_EQ (ring->getParam (RingModProcessor::flangerFreqIndex)->getName (20), "Flanger F");
    EXPECT_NEAR (ring->carrier.freq.getPlainValue(), 1.0f, 1e-4f); // kept when beat mode came on

    ProcessorRig rig { *ring, rate, 512 };
    ring->carrier.generator->waitForTables();
    // The input of 0.5 times two times a carrier peak of 1 gives the magnitude of 1.0 expected
    // below.
    rig.setInput (constant (0.5f, 4.5));
    const auto out = rig.render (Seconds (4.5)).section (0.5);

    // 120 bpm, 4/4: 0.5 Hz, so four seconds hold two cycles and four crossings.
    EXPECT_NEAR (out.buffer.getMagnitude (0, 0, out.getNumSamples()), 1.0f, 0.01f);
    EXPECT_NEAR (signChanges (out, 0), 4, 1);

    // 997 shares no factor with the block length of 512, so the samples checked fall at changing
    // places within the blocks.
    for (int i = 0; i < out.getNumSamples(); i += 997)
        EXPECT_NEAR (out.buffer.getSample (1, i), -out.buffer.getSample (0, i), 1e-5f) << i;

    // The scope takes one sample in sixteen; its queue holds 511.
    EXPECT_EQ (ring->scopeQueue->getNumReady(), 511);
}

TEST (RingMod, KeepsItsCarriersOvertoneDepthWhileItPlays)
{
    SharedRate shared { rate };
    auto ring = makeEffect<RingModProcessor> (InternalPluginType::ringMod);
    ASSERT_NE (ring, nullptr);
    // A ValueTree is a handle to shared data. The copy fixes the state as it is now, so that later
    // changes to the effect cannot reach it and hide a difference.
    const auto before = ring->createStateTree (false).createCopy();

    ProcessorRig rig { *ring, rate, 512 };
    rig.setInput (constant (0.5f, 1.0));
    rig.render (Seconds (1.0));
    // Changes that playing has queued for the message thread get their chance to land before the
    // state is compared.
    ProcessorRig::runMessageLoop (std::chrono::milliseconds (100));

    EXPECT_FLOAT_EQ (ring->carrier.generator->blepOvertoneDepth.load(), 8.0f);
    EXPECT_FLOAT_EQ (ring->getParam (RingModProcessor::toneDepthIndex)->getPlainValue(), 8.0f);
    EXPECT_EQ (differenceBetween (before, ring->createStateTree (false).createCopy()), juce::String());
}

TEST (RingMod, RunsItsSectionsInOrderEachWithItsOwnMix)
{
    SharedRate shared { rate };

    // A 3 kHz tone times a slow carrier stays near 3 kHz; a 200 Hz low-pass section takes most of it away,
    // and its mix at 0 brings it back.
    auto levelWith = [] (bool filterOn, float filterMix)
    {
        // Each call builds a new effect, so no filter or delay contents carry over from one
        // measurement to the next. The chorus and flanger are on in all of them; what varies is
        // the filter's switch and mix.
        auto ring = makeEffect<RingModProcessor> (InternalPluginType::ringMod);
        ring->getParam (RingModProcessor::chorusEnableIndex)->setPlainValue (1.0f);
        ring->getParam (RingModProcessor::flangerEnableIndex)->setPlainValue (1.0f);
        ring->getParam (RingModProcessor::filterEnableIndex)->setPlainValue (filterOn ? 1.0f : 0.0f);
        ring->getParam (RingModProcessor::filterMixIndex)->setPlainValue (filterMix);
        ring->getParam (RingModProcessor::filterFreqIndex)->setPlainValue (200.0f);
        // At 1 Hz the last second, which is the part measured, holds one whole carrier cycle, so
        // the level does not depend on where in the cycle the section starts.
        switchToHz (ring->carrier.freq, 1.0f);

        ProcessorRig rig { *ring, rate, 512 };
        rig.setInput (Signal::sine (3000.0, 0.5, 2.0, rate, 2));
        return rmsDb (rig.render (Seconds (2.0)).section (1.0), 0);
    };

    const double open = levelWith (false, 100.0f);
    EXPECT_GT (open, -20.0);
    // 3 kHz lies almost four octaves above the 200 Hz cutoff. A drop of 20 dB means that less than
    // a tenth of the amplitude is left.
    EXPECT_LT (levelWith (true, 100.0f), open - 20.0);
    EXPECT_NEAR (levelWith (true, 0.0f), open, 1.0);
}

TEST (RingMod, ComesBackFromItsStateWithItsSwitchesAndLinkedValues)
{
    SharedRate shared { rate };
    auto saved = makeEffect<RingModProcessor> (InternalPluginType::ringMod);
    saved->getParam (RingModProcessor::chorusEnableIndex)->setPlainValue (1.0f);
    saved->getParam (RingModProcessor::flangerFeedbackIndex)->setPlainValue (30.0f);
    saved->carrier.generator->waveType = WaveGenerator::triangle;
    saved->flanger.depthMs.setNormalisedValue (0.5f, true, 0.0); // not linked here, so not kept

    const auto tree = saved->createStateTree (true); // as a slot saves it
    EXPECT_TRUE (tree.getChildWithName ("LFO").isValid());

    auto loaded = makeEffect<RingModProcessor> (InternalPluginType::ringMod);
    ProcessorRig rig { *loaded, rate, 512 };
    applyState (*loaded, tree);
    ASSERT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());

    // Rendering and the message loop take turns, so work waiting for either can go on. The loop
    // ends as soon as the triangle arrives; after 200 rounds it gives up, and the last check below
    // reports the failure.
    for (int i = 0; i < 200 && loaded->carrier.generator->waveType.load() != WaveGenerator::triangle; ++i)
    {
        rig.render (Seconds (0.01));
        ProcessorRig::runMessageLoop (std::chrono::milliseconds (10));
    }

    EXPECT_FLOAT_EQ (loaded->chorus.enabledParam.getPlainValue(), 1.0f);
    // The flanger's feedback was changed but its switch was not, so the one must come back without
    // turning on the other.
    EXPECT_FLOAT_EQ (loaded->flanger.enabledParam.getPlainValue(), 0.0f);
    EXPECT_NEAR (loaded->flanger.feedback.getPlainValue(), 30.0f, 1e-3f);
    // 0.03 is the value of an effect whose depth was not touched; the 0.5 set on the saved one
    // must not turn up here.
    EXPECT_NEAR (loaded->flanger.depthMs.getNormalisedValue(), 0.03f, 1e-4f);
    EXPECT_EQ (loaded->carrier.generator->waveType.load(), (int) WaveGenerator::triangle);
}
