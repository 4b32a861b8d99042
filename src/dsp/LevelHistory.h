#pragma once

#include "dsp/LockFreeQueue.h"

namespace tarnwick
{

/** A level meter: peak magnitude and RMS over the latest `window` samples.

    Threads: the audio thread only calls `push`, which is lock-free. The reader (a meter widget on the message
    thread, or a dynamics effect on the audio thread) drains the samples under the meter's lock, which
    `setSize` takes too. A sample beyond full scale counts as 1 for RMS but shows its whole magnitude as peak.
*/
class LevelHistory
{
public:
    LevelHistory();
    explicit LevelHistory (int window);

    void push (float sample) { input->pushSample (sample); }
    void push (const float* source, int count) { input->push (source, count); }

    /** Starts afresh with a new window length; peak and RMS read 0 until samples arrive. */
    void setSize (int window);
    int getWindow() const;

    /** Takes the samples that arrived since the last read into the window. */
    void update();

    float getPeak();
    float getRMS();

    /** For a meter that the audio thread both feeds and reads, sample by sample (a dynamics detector): takes
        the sample straight into the window, without the queue or the lock, and gives the new peak and RMS. */
    void takeDirect (float sample, float& peak, float& rmsLevel);

private:
    void resetStatistics();
    void takeSample (int position, bool subtractLeaving);

    // Positions of decreasing magnitude in the window, front = peak; a ring of fixed capacity, so that
    // reading on the audio thread allocates nothing.
    void clearCandidates() { candidateFront = candidateCount = 0; }
    int candidateAt (int index) const { return candidates[(candidateFront + index) % candidates.size()]; }
    void popFrontCandidate();
    void popBackCandidate() { --candidateCount; }
    void pushBackCandidate (int position);

    juce::CriticalSection lock;
    juce::Array<float> samples;
    juce::Array<double> squares;
    juce::Array<int> candidates;
    int candidateFront = 0, candidateCount = 0;
    int writePos = 0;
    int window = 0;
    double sumSquares = 0.0;
    int peakPos = -1;
    double rms = 0.0;
    LockFreeQueue::Ptr input;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelHistory)
};

} // namespace tarnwick
