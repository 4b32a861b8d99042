/*
 * Drives a limiter and its control strip against each other and checks what passes between them.
 * Settings go in through a state tree or through the sliders and button, and come out as slider
 * positions, atomics of the limiter or a saved tree. The strip works in decibels and milliseconds
 * while the limiter stores samples, so tests of that conversion hold a shared rate of 48 kHz.
 * Clicks are delivered asynchronously, which is why the message loop runs before their effect is
 * read.
 */
#include "ui/graphs/LimiterControl.h"
#include "core/shared/MySharedData.h"
#include "dsp/SimpleLimiter.h"
#include "support/SharedRate.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace
{

// Serves both as the input of a load and as the expected result of a save, so the two can be
// compared as whole trees.
juce::ValueTree limiterState (bool on, double thresholdDb, double attackSamples, double releaseSamples)
{
    juce::ValueTree state ("state");
    state.setProperty ("useLimiter", on, nullptr);
    state.setProperty ("limThreshold", thresholdDb, nullptr);
    state.setProperty ("limAtt", attackSamples, nullptr);
    state.setProperty ("limRel", releaseSamples, nullptr);
    return state;
}

void deliverMessages()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

} // namespace

TEST (LimiterControl, ShowingLoadedSettingsOutsideItsRangesWritesNothingBack)
{
    SharedRate rate { 48000.0 };
    SimpleLimiter limiter;
    LimiterControl strip (&limiter);
    strip.setSize (60, 300);

    // -20 dB lies below the fader, 1 sample (0.02 ms) below the attack range, 48 samples (1 ms) below release.
    limiter.loadState (limiterState (false, -20.0, 1.0, 48.0));
    // The strip was built before the load, so it has to take up the new settings by itself while
    // messages run.
    deliverMessages();

    EXPECT_DOUBLE_EQ (strip.getThresholdSlider().getValue(), -12.0);
    EXPECT_DOUBLE_EQ (strip.getAttackSlider().getValue(), 0.1);
    EXPECT_DOUBLE_EQ (strip.getReleaseSlider().getValue(), 5.0);
    EXPECT_FALSE (strip.getEnableButton().getToggleState());

    strip.refreshFromLimiter();
    deliverMessages();

    juce::ValueTree saved ("state");
    limiter.saveState (saved);
    // Had the clamped positions been written back, the tree would hold -12 dB, 4.8 samples (0.1 ms
    // x 48) and 240 samples (5 ms x 48).
    EXPECT_TRUE (saved.isEquivalentTo (limiterState (false, -20.0, 1.0, 48.0))) << saved.toXmlString();
}

TEST (LimiterControl, UserMovesReachTheLimiterInSamplesOfTheSharedRate)
{
    SharedRate rate { 48000.0 };
    SimpleLimiter limiter;
    LimiterControl strip (&limiter);
    strip.refreshFromLimiter();

    strip.getThresholdSlider().setValue (-9.0, juce::sendNotificationSync);
    strip.getAttackSlider().setValue (2.0, juce::sendNotificationSync);
    strip.getReleaseSlider().setValue (100.0, juce::sendNotificationSync);

    EXPECT_FLOAT_EQ (limiter.thresholdDb.load(), -9.0f);
    // 2 ms x 48 samples per ms gives 96, and 100 ms gives 4800.
    EXPECT_FLOAT_EQ (limiter.attackSamples.load(), 96.0f);
    EXPECT_FLOAT_EQ (limiter.releaseSamples.load(), 4800.0f);
    EXPECT_EQ (limiter.holdLength.load(), 48);

    // The click toggles, so the check after it means something only if the limiter starts enabled.
    ASSERT_TRUE (limiter.enabled.load());
    strip.getEnableButton().triggerClick();
    deliverMessages();
    EXPECT_FALSE (limiter.enabled.load());

    // Refreshing only shows the flag: it never runs the click handler.
    limiter.enabled = true;
    strip.refreshFromLimiter();
    deliverMessages();
    EXPECT_TRUE (strip.getEnableButton().getToggleState());
    EXPECT_TRUE (limiter.enabled.load());
}

TEST (LimiterControl, TheReductionBarGrowsDownwardsToFillTheFaderAt24dB)
{
    const float fader = 200.0f;

    // The bar takes fader x reduction / 24 dB, so 12 dB on 200 px gives 100. It stops 4 px short
    // of the full fader, and a gain above 1 counts as no reduction.
    for (auto [gain, height] : { std::pair { 1.0f, 0.0f },
                                 { 2.0f, 0.0f },
                                 { juce::Decibels::decibelsToGain (-12.0f), 100.0f },
                                 { juce::Decibels::decibelsToGain (-24.0f), 196.0f },
                                 { juce::Decibels::decibelsToGain (-40.0f), 196.0f },
                                 { 0.0f, 196.0f } })
        EXPECT_NEAR (LimiterControl::reductionBarHeight (gain, fader), height, 1.0f) << gain;

    EXPECT_FLOAT_EQ (LimiterControl::reductionBarHeight (0.0f, 3.0f), 0.0f); // no negative bar on a tiny fader
}

TEST (LimiterControl, NarrowStripsShowOnlyTheButtonAndFader)
{
    SimpleLimiter limiter;

    // 50 and 51 px sit on either side of the width at which the knobs appear.
    for (auto [width, knobsShown] : { std::pair { 50, false }, { 51, true }, { 60, true } })
    {
        LimiterControl strip (&limiter);
        strip.setSize (width, 300);
        EXPECT_EQ (strip.getEnableButton().getBounds(), juce::Rectangle<int> (0, 0, 20, 20));
        EXPECT_EQ (strip.getThresholdSlider().getBounds(), juce::Rectangle<int> (0, 70, 20, 226));
        EXPECT_EQ (! strip.getAttackSlider().getBounds().isEmpty(), knobsShown) << width;
        EXPECT_EQ (! strip.getReleaseSlider().getBounds().isEmpty(), knobsShown) << width;

        if (knobsShown)
        {
            // The knobs hang from the right edge: x = width - 37 with a size of 33 leaves a 4 px
            // margin.
            EXPECT_EQ (strip.getAttackSlider().getBounds(), juce::Rectangle<int> (width - 37, 83, 33, 33));
            EXPECT_EQ (strip.getReleaseSlider().getBounds(), juce::Rectangle<int> (width - 37, 193, 33, 33));
        }
    }
}
