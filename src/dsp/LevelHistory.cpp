/*
 * Measures peak and RMS over the latest window of samples with a running sum and a queue of peak
 * candidates, instead of rescanning. The getters first call update, which drains the input queue
 * into a ring and passes the new samples in order to takeSample. Samples, squares and candidates
 * share one set of positions, so they are resized and reset together.
 */
#include "dsp/LevelHistory.h"

#include "dsp/NonFinite.h"

namespace tarnwick
{

LevelHistory::LevelHistory() : LevelHistory (1024) {}

LevelHistory::LevelHistory (int newWindow) : input (new LockFreeQueue())
{
    setSize (newWindow);
}

void LevelHistory::setSize (int newWindow)
{
    newWindow = juce::jmax (1, newWindow);
    const juce::ScopedLock sl (lock);

    if (newWindow == window)
        return;

    window = newWindow;
    // Up to a window of new samples can land in the ring before they are measured without
    // overwriting the previous window, whose samples the candidates still name.
    const int ringLength = 2 * window;
    samples.clearQuick();
    samples.insertMultiple (0, 0.0f, ringLength);
    squares.clearQuick();
    squares.insertMultiple (0, 0.0, ringLength);
    candidates.clearQuick();
    candidates.insertMultiple (0, 0, ringLength);
    input->setSize (ringLength);
    resetStatistics();
}

int LevelHistory::getWindow() const
{
    const juce::ScopedLock sl (lock);
    return window;
}

void LevelHistory::resetStatistics()
{
    // Old positions would point anywhere in the new ring, and old candidates at samples no longer there.
    writePos = 0;
    peakPos = -1;
    sumSquares = 0.0;
    rms = 0.0;
    clearCandidates();
}

void LevelHistory::update()
{
    const juce::ScopedLock sl (lock);
    const int ringLength = samples.size();
    const int first = writePos;
    const int taken = input->readIntoRing (samples, first);

    if (taken == 0)
        return;

    int toMeasure = taken;
    bool subtractLeaving = true;

    if (taken > window)
    {
        // More than a window arrived: the older surplus overwrote positions that candidates may name.
        sumSquares = 0.0;
        rms = 0.0;
        clearCandidates();
        // With a window of 4, 6 samples taken at position 0 restart the measurement at 2, so
        // positions 2 to 5 fill the emptied sum.
        writePos = (writePos + taken - window) % ringLength;
        toMeasure = window;
        subtractLeaving = false;
    }

    for (int i = 0; i < toMeasure; ++i)
        takeSample (writePos, subtractLeaving);

    // Rounding can leave the sum slightly below zero, where the square root would give NaN;
    // squares capped at 1 bound it by the window.
    sumSquares = juce::jlimit (0.0, (double) window, sumSquares);
    rms = std::sqrt (sumSquares / window);
}

void LevelHistory::takeSample (int position, bool subtractLeaving)
{
    const int ringLength = samples.size();
    float x = samples.getUnchecked (position);

    // One sample that is not a number would stay in the running sum for good: it counts as silence.
    if (isNonFinite (x))
    {
        x = 0.0f;
        samples.setUnchecked (position, x);
    }

    const double square = juce::jmin ((double) x * x, 1.0);
    // In a ring of two windows, one window ahead is also one window behind.
    const int leaving = (position + window) % ringLength;

    if (subtractLeaving)
        sumSquares -= squares.getUnchecked (leaving);

    sumSquares += square;
    squares.setUnchecked (position, square);

    if (candidateCount > 0 && candidateAt (0) == leaving)
        popFrontCandidate();

    // An older, quieter sample can no longer become the peak. After 0.5, 0.3, 0.4 the queue holds
    // 0.5 and 0.4, so 0.4 takes over when 0.5 leaves.
    while (candidateCount > 0 && std::abs (samples.getUnchecked (candidateAt (candidateCount - 1))) < std::abs (x))
        popBackCandidate();

    pushBackCandidate (position);
    peakPos = candidateAt (0);
    writePos = (position + 1) % ringLength;
}

void LevelHistory::popFrontCandidate()
{
    candidateFront = (candidateFront + 1) % candidates.size();
    --candidateCount;
}

void LevelHistory::pushBackCandidate (int position)
{
    // The window holds at most `window` + 1 positions, well within the ring's capacity of twice that.
    candidates.setUnchecked ((candidateFront + candidateCount) % candidates.size(), position);
    ++candidateCount;
}

// Bypasses the input queue and takes no lock, so no other thread may use the history meanwhile.
void LevelHistory::takeDirect (float sample, float& peak, float& rmsLevel)
{
    samples.setUnchecked (writePos, sample);
    takeSample (writePos, true);
    sumSquares = juce::jlimit (0.0, (double) window, sumSquares);
    rms = std::sqrt (sumSquares / window);
    peak = std::abs (samples.getUnchecked (peakPos));
    rmsLevel = (float) rms;
}

float LevelHistory::getPeak()
{
    const juce::ScopedLock sl (lock);
    update();
    // The position is -1 until a sample has been measured.
    return juce::isPositiveAndBelow (peakPos, samples.size()) ? std::abs (samples.getUnchecked (peakPos)) : 0.0f;
}

float LevelHistory::getRMS()
{
    const juce::ScopedLock sl (lock);
    update();
    return (float) rms;
}

} // namespace tarnwick
