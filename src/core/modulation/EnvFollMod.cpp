/*
 * Turns a processor's input level into a control value between 0 and 1 that rises, holds and falls
 * with it. For each sample the level goes to decibels, then to a 0 to 1 target within the range
 * bounds, and a smoothed accumulator bent by a slope exponent chases that target. The running
 * figures live in the state passed to `process`, not in the modulator, so each state continues its
 * own envelope from block to block.
 */
#include "core/modulation/EnvFollMod.h"

#include "core/modulation/ModulatorSupport.h"
#include "core/shared/MySharedData.h"
#include "dsp/StoredValue.h"

#include <cmath>

namespace tarnwick
{

namespace
{
const juce::Identifier rangeMinKey ("envRange_min"), rangeMaxKey ("envRange_max");

constexpr float floorDb = -100.0f;
constexpr float peakFallPerSample = 0.975f;
constexpr float audibleValue = 0.001f;
constexpr float audibleLevelDb = -50.0f;

float levelToDb (float level)
{
    // Silence takes the floor, since the logarithm of 0 is minus infinity; a level of 0.1 gives
    // -20 dB.
    return level > 0.0f ? juce::jmax (floorDb, 20.0f * std::log10 (level)) : floorDb;
}
} // namespace

EnvFollMod::EnvFollMod()
{
    modType = envelopeFollowerType;

    ParameterSetup (attack).displayName ("A").units ("ms").defaultNormalised (0.05f).startNormalised (0.3f);
    ParameterSetup (release).displayName ("R").units ("ms").defaultNormalised (0.3f).startPlain (500.0f);
    ParameterSetup (attackSlope).displayName ("slope").units ("%").defaultNormalised (0.3f).startNormalised (0.5f);
    ParameterSetup (releaseSlope).displayName ("slope").units ("%").defaultNormalised (0.7f).startNormalised (0.5f);
    ParameterSetup (hold).displayName ("hold").units ("ms").defaultNormalised (0.05f).startNormalised (0.3f);

    setCurrentState (new ModState());
}

EnvFollMod::~EnvFollMod()
{
    // Weak references must turn null here, before the members they lead to are destroyed.
    masterReference.clear();
}

// Opposite slopes give reciprocal exponents: 100 % gives 2, -100 % gives 0.5 and 0 % a straight 1.
float EnvFollMod::slopeExponent (float slopePercent)
{
    if (slopePercent > 0.0f)
        return 1.0f + slopePercent / 100.0f;

    if (slopePercent < 0.0f)
        return 1.0f / (1.0f - slopePercent / 100.0f);

    return 1.0f;
}

float EnvFollMod::targetFor (float levelDb) const
{
    const float low = rangeMinDb, high = rangeMaxDb;

    // Loading can leave both bounds equal; the range then acts as a threshold instead of dividing by zero.
    if (! (high > low))
        return levelDb > low ? 1.0f : 0.0f;

    // With bounds of -60 and 0 dB, a level of -30 dB gives 0.5.
    return (juce::jlimit (low, high, levelDb) - low) / (high - low);
}

void EnvFollMod::process (const ModState::Ptr& state)
{
    beginBlock (state);

    if (! playHead.getPosition()->getIsPlaying())
        return;

    const float sampleRate = sharedSampleRateOr44100 (sharedData->deviceSetup.sampleRate);
    // At 44100 Hz, 10 ms make 441 samples. The minimum of 1 keeps the division below from stepping
    // past the target.
    const float attackSamples = juce::jmax (1.0f, attack.getPlainValue() * sampleRate / 1000.0f);
    const float releaseSamples = juce::jmax (1.0f, release.getPlainValue() * sampleRate / 1000.0f);
    const float holdSamples = hold.getPlainValue() * sampleRate / 1000.0f;
    const float attackExponent = slopeExponent (attackSlope.getPlainValue());
    const float releaseExponent = slopeExponent (releaseSlope.getPlainValue());
    const bool attackIsStraight = juce::exactlyEqual (attackSlope.getPlainValue(), 0.0f);
    const float low = juce::jmin (rangeMinDb.load(), rangeMaxDb.load());
    const float high = juce::jmax (rangeMinDb.load(), rangeMaxDb.load());

    float c = state->value;
    float peak = state->peak;
    bool attacking = state->attacking > 0.5f;
    float lastTarget = state->lastTarget;
    float holdLeft = state->holdCount;
    float acc = state->curve;
    float target = lastTarget;
    float clampedDb = low;

    const int numLevels = state->inputLevels.size();
    const float* levels = state->inputLevels.begin();

    for (int i = 0; i < state->numSamples; ++i)
    {
        float x = numLevels > 0 ? (i < numLevels ? levels[i] : 0.0f) : state->inputLevel;

        // NaN and infinity count as silence, because they would otherwise stay in the peak and
        // accumulator for later blocks.
        if (! (std::isfinite (x) && x > 0.0f))
            x = 0.0f;

        const float levelDb = levelToDb (x);
        clampedDb = juce::jlimit (low, high, levelDb);
        target = targetFor (levelDb);

        if (lastTarget <= target)
        {
            // A steady or rising target refills the hold.
            holdLeft = holdSamples;
        }
        else
        {
            holdLeft = juce::jmax (0.0f, holdLeft - 1.0f);

            // While the hold lasts, the old target stands in for the lower one. A hold of 3
            // samples keeps it for two falling samples and lets go on the third.
            if (holdLeft > 0.0f)
                target = lastTarget;
        }

        peak = juce::jmax (x, peak * peakFallPerSample);
        float stageSamples = releaseSamples;

        if (c < target)
        {
            if (! attacking)
            {
                // The accumulator is set to the value whose power is the present output, so
                // changing exponents causes no jump: an output of 0.25 with exponent 2 restarts
                // from 0.5.
                acc = (juce::exactlyEqual (c, 0.0f) || attackIsStraight) ? c : std::pow (c, 1.0f / attackExponent);
                attacking = true;
            }

            stageSamples = attackSamples;
        }
        else if (attacking)
        {
            acc = std::pow (c, 1.0f / releaseExponent);
            attacking = false;
        }

        acc += (target - acc) / stageSamples;
        // Limiting the base to 0 or more keeps the power from yielding NaN.
        c = std::pow (juce::jlimit (0.0f, 1.0f, acc), attacking ? attackExponent : releaseExponent);
        lastTarget = target;
    }

    state->value = c;
    state->peak = peak;
    state->levelNorm = target;
    state->attacking = attacking ? 1.0f : 0.0f;
    state->lastTarget = target;
    state->holdCount = holdLeft;
    state->curve = acc;

    // A silent state doesn't take over, so the editors keep showing the last one that was heard.
    if (c > audibleValue || clampedDb > audibleLevelDb)
        setCurrentState (state);
}

std::array<float, 3> EnvFollMod::getDisplayLevels() const
{
    if (auto state = getCurrentState())
        return { state->peak, state->value.load(), state->levelNorm };

    return {};
}

void EnvFollMod::saveState (juce::ValueTree tree)
{
    saveParameters (tree, { &attack, &release, &attackSlope, &releaseSlope, &hold, &range, &sync });
    tree.setProperty (rangeMinKey, (double) rangeMinDb.load(), nullptr);
    tree.setProperty (rangeMaxKey, (double) rangeMaxDb.load(), nullptr);
}

void EnvFollMod::loadState (juce::ValueTree tree)
{
    loadParameters (tree, { &attack, &release, &attackSlope, &releaseSlope, &hold, &range, &sync });

    // Each bound moves the other out of its way, so the minimum never lies above the maximum.
    rangeMinDb = readNumber (tree, rangeMinKey, -60.0f);

    if (rangeMaxDb < rangeMinDb)
        rangeMaxDb = rangeMinDb.load();

    // The maximum is applied last and wins: a saved minimum of -20 with a maximum of -40 leaves
    // both at -40.
    rangeMaxDb = readNumber (tree, rangeMaxKey, 0.0f);

    if (rangeMinDb > rangeMaxDb)
        rangeMinDb = rangeMaxDb.load();
}

} // namespace tarnwick
