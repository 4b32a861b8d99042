/*
 * Feeds an envelope follower input levels through a mod state and checks the value it settles at,
 * its hold, its freeze with a stopped host and its saved settings. The tests that process audio
 * set the shared sample rate first, then let runFor call process block by block on one state and
 * return the state's last value. The follower carries its envelope from run to run, so the order
 * of runs within a test matters.
 */
#include "core/modulation/EnvFollMod.h"
#include "ModulatorFixtures.h"
#include "support/TransportPlayHead.h"

#include <gtest/gtest.h>

namespace tarnwick
{
using namespace testing;

TEST (EnvFollMod, SettlesAtTheLevelsPlaceInItsRangeAtTheSharedRate)
{
    const SharedRate rate (88200.0);

    struct Case
    {
        float inputDb, expected;
    };

    // The value is linear in decibels: 0.5 at -30 dB and 0.25 at -45 dB put the default range at
    // -60 to 0 dB, as (-45 + 60) / 60 = 0.25. The last two cases lie outside it and must be
    // clamped.
    for (const auto& c : { Case { -30.0f, 0.5f }, Case { -45.0f, 0.25f }, Case { -70.0f, 0.0f }, Case { 6.0f, 1.0f } })
    {
        EnvFollMod follower;
        EXPECT_NEAR (runFor (follower, stateWithLevel (decibels (c.inputDb), 0), 2.0, 88200.0), c.expected, 0.01f)
            << c.inputDb << " dB";
    }
}

TEST (EnvFollMod, EqualBoundsFromAStateMakeAThresholdAndStayFinite)
{
    const SharedRate rate (88200.0);
    EnvFollMod follower;

    juce::ValueTree stored ("mod0");
    // The minimum lies above the maximum. Loading must pull it down to -40, which leaves a range
    // of zero width, so dividing by that width would give an infinity or a NaN.
    stored.setProperty ("envRange_min", -20.0, nullptr);
    stored.setProperty ("envRange_max", -40.0, nullptr);
    follower.loadState (stored);
    ASSERT_EQ (follower.rangeMinDb, -40.0f);
    ASSERT_EQ (follower.rangeMaxDb, -40.0f);
    follower.release.setPlainValue (100.0f); // the load gave every parameter its default

    auto state = stateWithLevel (decibels (-30.0f), 0);
    EXPECT_NEAR (runFor (follower, state, 2.0, 88200.0), 1.0f, 0.01f) << "above the threshold";

    // The second level is a linear zero, whose decibel value is minus infinity, hence the check
    // for a finite result.
    for (float level : { decibels (-50.0f), 0.0f })
    {
        state->inputLevel = level;
        const float value = runFor (follower, state, 5.0, 88200.0);
        EXPECT_TRUE (std::isfinite (value));
        EXPECT_NEAR (value, 0.0f, 0.01f) << "below the threshold";
    }
}

TEST (EnvFollMod, HoldsItsTargetForTheHoldTimeBeforeReleasing)
{
    const double sampleRate = 48000.0;
    const SharedRate rate (sampleRate);
    EnvFollMod follower;
    // Times are in milliseconds. The 40 ms run below ends inside the 50 ms hold; the 300 ms run
    // after it ends 290 ms past the hold, nearly three times the release. Blocks of 48 samples
    // advance the follower 1 ms at a time.
    follower.hold.setPlainValue (50.0f);
    follower.release.setPlainValue (100.0f);

    auto state = stateWithLevel (1.0f, 0);
    ASSERT_NEAR (runFor (follower, state, 1.0, sampleRate, 48), 1.0f, 0.01f);

    state->inputLevel = 0.0f;
    EXPECT_GT (runFor (follower, state, 0.040, sampleRate, 48), 0.99f) << "still held";
    EXPECT_LT (runFor (follower, state, 0.300, sampleRate, 48), 0.2f) << "released after the hold";
}

TEST (EnvFollMod, SyncedToAStoppedTransportKeepsItsValue)
{
    const SharedRate rate (48000.0);
    EnvFollMod follower;
    auto state = stateWithLevel (decibels (-30.0f), 0);
    ASSERT_NEAR (runFor (follower, state, 2.0, 48000.0), 0.5f, 0.01f);

    TransportPlayHead stopped;
    stopped.setPlaying (false);
    getSharedData()->sharedPlayHead.syncToHost (&stopped);
    follower.sync.setPlainValue (1.0f);

    // Full scale would take a running follower to 1.0, so a value still at 0.5 shows that the
    // envelope stands still.
    state->inputLevel = 1.0f;
    EXPECT_NEAR (runFor (follower, state, 1.0, 48000.0), 0.5f, 0.01f);
}

TEST (EnvFollMod, KeepsItsSettingsAndRangeInAState)
{
    EnvFollMod original;
    original.attack.setPlainValue (20.0f);
    original.release.setPlainValue (800.0f);
    original.attackSlope.setPlainValue (-50.0f);
    original.releaseSlope.setPlainValue (25.0f);
    original.hold.setPlainValue (10.0f);
    original.sync.setPlainValue (1.0f);
    // The bounds are plain members rather than parameters, so they are compared exactly at the
    // end.
    original.rangeMinDb = -48.0f;
    original.rangeMaxDb = -6.0f;

    juce::ValueTree saved ("mod0");
    original.saveState (saved);

    EnvFollMod restored;
    restored.loadState (saved);

    for (auto [a, b] : { std::pair { &original.attack, &restored.attack },
                         { &original.release, &restored.release },
                         { &original.attackSlope, &restored.attackSlope },
                         { &original.releaseSlope, &restored.releaseSlope },
                         { &original.hold, &restored.hold },
                         { &original.sync, &restored.sync },
                         { &original.range, &restored.range } })
        EXPECT_NEAR (b->getPlainValue(), a->getPlainValue(), 1.0e-3f) << a->getName (0);

    EXPECT_EQ (restored.rangeMinDb, -48.0f);
    EXPECT_EQ (restored.rangeMaxDb, -6.0f);
}

} // namespace tarnwick
