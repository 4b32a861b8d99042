/*
 * Checks what the modulator base class gives to its kinds: parameters, remembered states, a
 * transport of its own, a history of outputs and a colour. A kind's process starts the block,
 * writes its output, makes the state current and pushes the value to the history. Used by itself,
 * the base class is an empty slot that outputs and stores nothing.
 */
#include "core/modulation/AutoMod.h"
#include "core/shared/MySharedData.h"
#include "core/shared/Theme.h"

#include <gtest/gtest.h>

namespace tarnwick
{
namespace
{

/** The smallest kind: it starts each block as every kind does and outputs a constant. */
class SteadyMod final : public AutoMod
{
public:
    // The list of states and the play head are not touched directly here. The base-class calls
    // have to keep them, and the transport test below relies on that.
    void process (const ModState::Ptr& state) override
    {
        beginBlock (state);
        state->value = 0.25f;
        setCurrentState (state);
        history.pushSample (state->value);
    }
};

AutoMod::ModState::Ptr blockOf (int numSamples)
{
    AutoMod::ModState::Ptr state (new AutoMod::ModState());
    state->numSamples = numSamples;
    return state;
}

} // namespace

TEST (AutoMod, StartsAsAnEmptySlotWithSyncOffAndBipolarRange)
{
    AutoMod::Ptr modulator = makeModulator (AutoMod::plainType);
    ASSERT_NE (modulator, nullptr);
    EXPECT_EQ (modulator->modType, AutoMod::plainType);
    EXPECT_EQ (modulator->sync.getPlainValue(), 0.0f);
    EXPECT_EQ (modulator->range.getPlainValue(), 1.0f);
    EXPECT_TRUE (modulator->sync.getValueObject()->integerValues);
    EXPECT_EQ (modulator->history.getNumReady(), 0);
    EXPECT_EQ (modulator->getValue(), 0.0f);
    EXPECT_EQ (modulator->getCurrentState(), nullptr);
    EXPECT_TRUE (modulator->enabled);
    EXPECT_FALSE (modulator->locked || modulator->removed);

    modulator->process (blockOf (64));
    EXPECT_EQ (modulator->getValue(), 0.0f) << "the empty slot outputs nothing";
    EXPECT_EQ (modulator->states.size(), 0);

    // The number of types is one past the last valid type. Such a type yields null, so a caller
    // has to check the result.
    for (int type : { -1, (int) AutoMod::numberOfTypes })
        EXPECT_EQ (makeModulator (type), nullptr) << type;
}

TEST (AutoMod, EachNewModulatorTakesTheNextHue)
{
    AutoMod first, second, third;
    // Hue wraps at 1, so one is added before the remainder is taken: from 0.95 to 0.05 the
    // difference is -0.9, which becomes 0.1. Only steps are compared, because the first hue
    // depends on how many modulators were made earlier.
    const auto step = [] (const AutoMod& a, const AutoMod& b)
    { return std::fmod (b.colour.load().getHue() - a.colour.load().getHue() + 1.0f, 1.0f); };

    EXPECT_NEAR (step (first, second), 0.1f, 0.01f);
    EXPECT_NEAR (step (second, third), 0.1f, 0.01f);
    const juce::Colour colour = third.colour;
    EXPECT_NEAR (colour.getSaturation(), 0.9f, 0.01f);
    EXPECT_NEAR (colour.getBrightness(), 0.9f, 0.01f);
    EXPECT_EQ (colour.getAlpha(), 255);
}

TEST (AutoMod, ShowsTheIconOfItsTypeAndNoneForAnUnknownOne)
{
    AutoMod modulator;
    EXPECT_EQ (modulator.getIcon().toString(), theme::getIconPath (theme::IconId::plus).toString());

    modulator.modType = 6;
    EXPECT_TRUE (modulator.getIcon().isEmpty());
    modulator.modType = -1;
    EXPECT_TRUE (modulator.getIcon().isEmpty());
}

TEST (AutoMod, KeepsItsLastHundredOutputsOldestFirst)
{
    AutoMod modulator;
    auto history = modulator.getHistory();
    ASSERT_EQ (history.size(), AutoMod::historyLength);
    EXPECT_EQ (history.getLast(), 0.0f);

    for (int i = 1; i <= 60; ++i)
        modulator.history.pushSample ((float) i);

    history = modulator.getHistory();
    // The list keeps its full length of 100 and is filled from the end: 60 values take places 40
    // to 99, and zeros remain before them.
    EXPECT_EQ (history[39], 0.0f);
    EXPECT_EQ (history[40], 1.0f);
    EXPECT_EQ (history.getLast(), 60.0f);

    for (int i = 61; i <= 140; ++i)
        modulator.history.pushSample ((float) i);

    history = modulator.getHistory();
    // After 140 values the oldest 40 have dropped out, which leaves 41 to 140.
    EXPECT_EQ (history.getFirst(), 41.0f);
    EXPECT_EQ (history.getLast(), 140.0f);

    // Reading the history is what moves waiting values into the list, and it leaves them waiting
    // while there are only two. The third lets all of them through.
    modulator.history.pushSample (141.0f);
    modulator.history.pushSample (142.0f);
    EXPECT_EQ (modulator.getHistory().getLast(), 140.0f) << "two waiting values wait for more";
    modulator.history.pushSample (143.0f);
    EXPECT_EQ (modulator.getHistory().getLast(), 143.0f);
}

TEST (AutoMod, AKindRemembersItsStatesAndRunsItsOwnTransport)
{
    auto shared = getSharedData();
    const double rate = shared->deviceSetup.sampleRate;
    SteadyMod modulator;
    // Half a second per block, so the two calls below add up to one second, or two quarter notes
    // at 120 bpm. Passing the same state twice must not enter it twice.
    auto state = blockOf ((int) rate / 2);

    modulator.process (state);
    modulator.process (state);
    EXPECT_EQ (modulator.states.size(), 1);
    EXPECT_EQ (modulator.getValue(), 0.25f);
    EXPECT_NEAR (*modulator.playHead.getPosition()->getPpqPosition(), 2.0, 1e-6) << "one second at 120 bpm";

    shared->sharedPlayHead.setBpm (90.0f);
    // Four seconds at 90 bpm move the shared play head on by 6 quarter notes, away from the
    // modulator's own position.
    shared->sharedPlayHead.advance ((int) rate * 4, (float) rate);
    modulator.sync.setNormalisedValue (1.0f, false, 0.0);
    modulator.process (blockOf (64));

    EXPECT_EQ (modulator.states.size(), 2);
    EXPECT_EQ (modulator.playHead.getBpm(), 90.0f);
    // With sync on, the modulator takes over the shared position as it stands; the 64 samples of
    // this block must not be added to it.
    EXPECT_DOUBLE_EQ (*modulator.playHead.getPosition()->getPpqPosition(),
                      *shared->sharedPlayHead.getPosition()->getPpqPosition());
}

TEST (AutoMod, TheEmptySlotStoresNothingOfItsOwn)
{
    AutoMod modulator;
    juce::ValueTree saved ("mod0");
    modulator.saveState (saved);
    EXPECT_EQ (saved.getNumChildren() + saved.getNumProperties(), 0);

    juce::ValueTree stored ("mod0");
    // The stored 0 differs from the default of 1, so the check below would notice if the empty
    // slot applied it.
    stored.getOrCreateChildWithName ("Range", nullptr).setProperty ("value", 0.0, nullptr);
    modulator.loadState (stored);
    EXPECT_EQ (modulator.range.getPlainValue(), 1.0f);
    EXPECT_EQ (modulator.modType, AutoMod::plainType);
}

} // namespace tarnwick
