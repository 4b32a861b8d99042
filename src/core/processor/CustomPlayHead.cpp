/*
 * Holds one transport position behind a spin lock and changes it in two ways: advance adds a
 * block's length at the tempo held, while syncToHost takes over what another play head reports.
 * The query methods work on a copy from snapshot and derive beat, bar and fraction from its
 * quarter-note position. previousPpq bridges host updates that carry no position.
 */
#include "core/processor/CustomPlayHead.h"

#include <cmath>

namespace tarnwick
{
namespace
{
constexpr double defaultBpm = 120.0;
constexpr int defaultNumerator = 4;

/** Truncates toward zero; a value that is not finite gives 0 and one beyond an int's range its limit. */
int truncateToInt (double value)
{
    // Converting NaN, infinity or an out-of-range double to int is undefined in C++, so both cases
    // are dealt with before the cast.
    if (! std::isfinite (value))
        return 0;

    return (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(),
                               std::trunc (value));
}

bool isUsableTempo (const juce::Optional<double>& bpm)
{
    return bpm.hasValue() && std::isfinite (*bpm) && *bpm > 0.0;
}
} // namespace

CustomPlayHead::CustomPlayHead()
{
    position.setTimeSignature (juce::AudioPlayHead::TimeSignature { defaultNumerator, 4 });
    position.setFrameRate (juce::AudioPlayHead::FrameRate().withBaseRate (30));
    position.setPpqPosition (0.0);
    position.setPpqPositionOfLastBarStart (0.0);
    position.setBpm (defaultBpm);
    position.setIsPlaying (true);
}

juce::AudioPlayHead::PositionInfo CustomPlayHead::snapshot() const
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return position;
}

void CustomPlayHead::advance (int numSamples, float sampleRate)
{
    const juce::SpinLock::ScopedLockType sl (lock);
    position.setIsPlaying (true);

    // Counts from 0 when the last synced position carried no sample time.
    const auto samples = position.getTimeInSamples().orFallback (0) + numSamples;
    position.setTimeInSamples (samples);

    previousPpq = position.getPpqPosition().orFallback (0.0);
    const auto bpm = position.getBpm().orFallback (defaultBpm);

    if (sampleRate > 0.0f)
    {
        // Quarter notes per second times the block's seconds: at 120 bpm, 480 samples at 48000 Hz
        // add 2 * 0.01 = 0.02.
        position.setPpqPosition (previousPpq + bpm / 60.0 * numSamples / (double) sampleRate);
        // Derived from the total count rather than summed per block, so rounding errors do not
        // build up.
        position.setTimeInSeconds ((double) samples / (double) sampleRate);
    }
    else
    {
        position.setPpqPosition (previousPpq);
    }
}

void CustomPlayHead::syncToHost (juce::AudioPlayHead* source)
{
    if (source == nullptr)
        return;

    // Asked for before the lock is taken, so that readers do not spin while the other play head
    // answers.
    const auto host = source->getPosition();

    if (! host.hasValue())
        return;

    const juce::SpinLock::ScopedLockType sl (lock);

    if (const auto signature = host->getTimeSignature(); signature.hasValue() && signature->numerator > 0)
        position.setTimeSignature (signature);

    // An unusable tempo leaves the one already held in place; 120 bpm comes in only when there is
    // none.
    if (isUsableTempo (host->getBpm()))
        position.setBpm (host->getBpm());
    else if (! position.getBpm().hasValue())
        position.setBpm (defaultBpm);

    position.setIsPlaying (host->getIsPlaying());
    position.setIsRecording (host->getIsRecording());
    position.setIsLooping (host->getIsLooping());

    // A host that reports no position leaves the transport at the last one remembered instead of
    // sending it back to 0.
    previousPpq = host->getPpqPosition().orFallback (previousPpq);
    position.setPpqPosition (previousPpq);
    position.setPpqPositionOfLastBarStart (host->getPpqPositionOfLastBarStart().orFallback (0.0));

    position.setFrameRate (host->getFrameRate());
    position.setTimeInSeconds (host->getTimeInSeconds());
    position.setTimeInSamples (host->getTimeInSamples());
}

void CustomPlayHead::setBpm (float bpm)
{
    const juce::SpinLock::ScopedLockType sl (lock);
    position.setBpm ((double) bpm);
}

double CustomPlayHead::getBpm() const
{
    return snapshot().getBpm().orFallback (defaultBpm);
}

int CustomPlayHead::getTimeSigNumerator() const
{
    const auto signature = snapshot().getTimeSignature();
    return signature.hasValue() ? signature->numerator : defaultNumerator;
}

int CustomPlayHead::getBeatInBar() const
{
    // Narrowing to float first rounds a position a hair below a beat, such as 3.99999999, up to 4,
    // so it counts as on the beat. In 4/4, 5.3 quarters give 5 % 4 + 1 = beat 2.
    const int quarters = truncateToInt ((double) (float) ppq());
    const int numerator = getTimeSigNumerator();
    return numerator == 0 ? 1 : quarters % numerator + 1;
}

int CustomPlayHead::getBarNumber() const
{
    const int numerator = getTimeSigNumerator();
    // Counted from 0, unlike the beat: 9.5 quarters in 4/4 give 2.375, hence bar 2.
    return numerator == 0 ? 0 : truncateToInt (ppq() / numerator);
}

float CustomPlayHead::getBarFraction() const
{
    float wholeBars = 0.0f;
    // 6 quarters are 1.5 groups of four, so the result is 0.5.
    return std::modf ((float) ppq() * 0.25f, &wholeBars);
}

} // namespace tarnwick
