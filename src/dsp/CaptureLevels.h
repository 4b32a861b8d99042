#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

namespace tarnwick
{

/** What an editor may see of a recording ring: the mean square of each of a fixed number of cells along the
    ring, for up to two channels, with the ring's length and write position. The ring itself may be resized
    and reallocated by its owner at any block; this picture never is, so a reader can never touch freed
    memory.

    Threads: one writer, the audio thread that records the ring; any number of readers. Values are relaxed
    atomics: a read that races with a write only affects one frame of a picture.
*/
class CaptureLevels
{
public:
    static constexpr int numCells = 2048;

    /** The ring now holds this many samples, all silent; the write position goes to 0. Audio thread. */
    void reset (int ringLength) noexcept;

    /** The block was copied into the ring from `position` on, wrapping at its end. Audio thread. */
    void record (const juce::AudioBuffer<float>& block, int position) noexcept;

    /** Where the ring's next block goes. Audio thread. */
    void setWritePosition (int position) noexcept { writePosition.store (position, std::memory_order_relaxed); }

    int getLength() const noexcept { return length.load (std::memory_order_relaxed); }
    int getWritePosition() const noexcept { return writePosition.load (std::memory_order_relaxed); }

    /** The RMS of one channel over `numSamples` ring samples from `firstSample` on, to the resolution of the
        cells; 0 for an empty range, a channel outside the two, or a ring without samples. Any thread. */
    float rmsOf (int channel, int firstSample, int numSamples) const noexcept;

private:
    /** A ring shorter than the cells gives each sample a cell of its own. */
    static int cellsFor (int ringLength) noexcept { return juce::jmin (numCells, ringLength); }

    static int cellOf (juce::int64 sample, int ringLength) noexcept
    {
        return (int) (sample * cellsFor (ringLength) / ringLength);
    }

    std::array<std::array<std::atomic<float>, numCells>, 2> meanSquares {};
    std::atomic<int> length { 0 }, writePosition { 0 };

    // The cell being filled, on the writer's side only.
    int openCell = -1;
    std::array<double, 2> openSums {};
    int openCount = 0;
};

} // namespace tarnwick
