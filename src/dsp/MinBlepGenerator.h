#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace tarnwick
{

/** Smooths the jumps of a rendered table with a minimum-phase band-limited step (minBLEP).

    Each jump is queued as a step whose correction is then added into the table, block by block, starting
    at the jump. The correction's length follows the ratio: shorter corrections leave more overtones.

    Threads: the step list has its own lock; everything else is used by one thread at a time (a renderer).
*/
class MinBlepGenerator
{
public:
    struct Step
    {
        float position = 0.0f; // in correction-table samples, relative to the start of the block being corrected
        float rate = 0.0f;
        float height = 0.0f;
    };

    static constexpr int maxQueuedSteps = 10;

    MinBlepGenerator();

    /** Sets the correction's shortness (0.001 .. 1, clamped) and rebuilds the correction table. */
    void setRatio (float newRatio);
    float getRatio() const { return ratio; }

    /** Queues a step; with more than `maxQueuedSteps` already queued it is dropped. */
    void addStep (Step step);
    void clearSteps();
    bool hasNoSteps() const;
    int getNumSteps() const;

    /** Adds the queued corrections into one block of length samples, moving each step on by the block. */
    void applySteps (float* table, int length);

    /** The unscaled correction: 1 at the jump, falling to about 0 at its end. Built once per process. */
    static const std::vector<float>& getSharedTable();

    /** The correction scaled to the present ratio. */
    const juce::AudioBuffer<float>& getCorrection() const { return correction; }

private:
    int expectedCorrectionLength() const;

    float overSampling = 8.0f;
    int zeroCrossings = 10;
    float ratio = 0.5f;
    juce::CriticalSection stepLock;
    std::vector<Step> steps;
    juce::AudioBuffer<float> correction;
};

} // namespace tarnwick
