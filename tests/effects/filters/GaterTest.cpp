#include "effects/filters/GaterProcessor.h"

#include "FilterFixtures.h"
#include "core/hosting/InternalPluginTypes.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 480; // 10 ms; a sixteenth at 120 bpm is 125 ms

/** Puts the shared transport at a position in quarter notes, playing in 4/4. */
void moveTransportTo (double ppq, double bpm = 120.0)
{
    TransportPlayHead host { bpm };
    host.setSampleRate (rate);
    host.setPositionInSamples ((juce::int64) std::llround (ppq * rate * 60.0 / bpm));
    getSharedData()->sharedPlayHead.syncToHost (&host);
}

struct GateRun
{
    int attacks = 0;
    std::vector<float> peaks; // of each block
};

/** Plays blocks of a steady level from a position on, moving the transport with them, and counts the
    restarted attacks. */
GateRun play (GaterProcessor& gate, double fromPpq, int numBlocks, float level = 0.0f, double bpm = 120.0)
{
    GateRun run;

    for (int i = 0; i < numBlocks; ++i)
    {
        moveTransportTo (fromPpq + i * blockSize * bpm / 60.0 / rate, bpm);
        const float before = gate.envelope.getCurrentState()->value;
        juce::AudioBuffer<float> block (2, blockSize);

        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (block.getWritePointer (c), level, blockSize);

        runOwnStep (gate, block);

        const auto state = gate.envelope.getCurrentState();
        if (state->stage == ADSRMod::attackStage && state->value < before)
            ++run.attacks;

        run.peaks.push_back (block.getMagnitude (0, 0, blockSize));
    }

    return run;
}

std::unique_ptr<GaterProcessor> makeGate (float probability)
{
    auto gate = makeEffect<GaterProcessor> (InternalPluginType::chanceGate);
    gate->prepareToPlay (rate, blockSize);

    for (auto& p : gate->sequence.probabilities)
        p = probability;

    return gate;
}
} // namespace

TEST (ChanceGate, ReattacksOnEverySixteenthWhenEveryStepIsCertain)
{
    SharedRate shared { rate };
    auto gate = makeGate (1.0f);
    EXPECT_EQ (gate->getName(), "Chance Gate");
    EXPECT_EQ (gate->getTypeId(), 32);
    EXPECT_EQ (gate->getNumParams(), 2);
    EXPECT_EQ (gate->getParam (0)->getIdentifier().toString(), "Attack");
    EXPECT_EQ (gate->getParam (1)->getIdentifier().toString(), "Release");
    EXPECT_FALSE (gate->envelope.decayEnabled.load());

    // Two seconds cross fifteen step boundaries after the first; the envelope rises each time from nothing.
    gate->envelope.getCurrentState()->value = 0.5f;
    const auto run = play (*gate, 0.01, 200);
    EXPECT_EQ (run.attacks, 15);
    EXPECT_EQ (gate->mixParam.getValue(), 1.0f);
}

TEST (ChanceGate, ImpossibleStepsAndPositionsBeforeZeroCloseTheGate)
{
    SharedRate shared { rate };

    for (double start : { 0.01, -3.0 })
    {
        auto gate = makeGate (start < 0.0 ? 1.0f : 0.0f);
        gate->envelope.noteOn (true);
        play (*gate, start, 20); // before zero, steps are negative and have no probability
        const int stage = gate->envelope.getCurrentState()->stage;
        EXPECT_TRUE (stage == ADSRMod::releaseStage || stage == ADSRMod::idle) << start;
        EXPECT_EQ (gate->sequence.currentStep.load(), -1) << start;
    }
}

TEST (ChanceGate, DecidesOncePerBlockAndNotAfterAJumpOfABar)
{
    SharedRate shared { rate };
    auto gate = makeGate (1.0f);
    play (*gate, 0.3, 1); // step 1
    EXPECT_EQ (gate->sequence.currentStep.load(), 1);

    // A block spanning steps 2 and 3 decides for the step it starts in.
    moveTransportTo (0.55);
    juce::AudioBuffer<float> longBlock (2, 24000);
    longBlock.clear();
    gate->prepareToPlay (rate, 24000);
    runOwnStep (*gate, longBlock);
    EXPECT_EQ (gate->sequence.currentStep.load(), 2);

    // Exactly one bar on is the same step again: no new decision.
    gate->sequence.currentStep = -5;
    gate->envelope.noteOff (true);
    play (*gate, 4.55, 1);
    EXPECT_EQ (gate->sequence.currentStep.load(), -5);
    EXPECT_EQ (gate->envelope.getCurrentState()->stage, ADSRMod::releaseStage);
}

TEST (ChanceGate, KeepsItsProbabilitiesAndReadsDamagedOnesSafely)
{
    SharedRate shared { rate };
    auto saved = makeGate (0.0f);

    for (int i = 0; i < 16; ++i)
        saved->sequence.probabilities[(size_t) i] = (float) i / 16.0f;

    auto tree = saved->createStateTree (false);
    auto loaded = makeGate (1.0f);
    applyState (*loaded, tree);

    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ (loaded->sequence.probabilities[(size_t) i].load(), (float) i / 16.0f) << i;

    // Absent steps never open; numbers out of range or not numbers at all are held within 0..1 or dropped.
    auto damaged = loaded->createStateTree (false);

    for (int i = 0; i < 16; ++i)
        damaged.removeProperty ("prob" + juce::String (i), nullptr);

    damaged.setProperty ("prob3", 7.5, nullptr);
    damaged.setProperty ("prob4", "nonsense", nullptr);
    damaged.setProperty ("prob5", std::numeric_limits<double>::quiet_NaN(), nullptr);
    applyState (*loaded, damaged);

    EXPECT_EQ (loaded->sequence.probabilities[0].load(), 0.0f);
    EXPECT_EQ (loaded->sequence.probabilities[3].load(), 1.0f);
    EXPECT_EQ (loaded->sequence.probabilities[4].load(), 0.0f);
    EXPECT_EQ (loaded->sequence.probabilities[5].load(), 0.0f);
}

TEST (ChanceGate, AnOpenGateRisesToItsSustainAndAClosedOneFallsTowardsSilence)
{
    SharedRate shared { rate };
    auto gate = makeGate (1.0f);
    gate->attack.setPlainValue (1000.0f);
    ProcessorRig::dispatchPendingMessages(); // the envelope takes its new stage lengths

    // At 10 bpm a step lasts 1.5 s. The attack rises towards the top of the strip's range, +6 dB, which the
    // strip's own 100 ms ramp and the block-by-block level only approach; then the envelope holds at its -12 dB
    // sustain, which the strip's skewed range makes about -26 dB.
    const auto open = play (*gate, 0.24, 155, 0.1f, 10.0);
    const auto loudest = toDb (*std::max_element (open.peaks.begin(), open.peaks.end()) / 0.1);
    EXPECT_GT (loudest, 3.0);
    EXPECT_LE (loudest, 6.01);
    EXPECT_NEAR (toDb (open.peaks.back() / 0.1), -26.15, 0.2);

    for (auto& p : gate->sequence.probabilities)
        p = 0.0f;

    const auto closed = play (*gate, 2.01, 300, 0.1f);
    // Each closing step releases afresh from where the level is, so it falls towards the strip's -80 dB floor.
    EXPECT_LT (toDb (closed.peaks.back() / 0.1), -70.0);
}
