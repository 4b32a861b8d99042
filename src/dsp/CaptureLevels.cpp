/*
 * Reduces a recorded ring to one mean square per cell, so a reader averages cells instead of
 * samples. The writer calls reset before record, which ignores blocks while the length is 0 and
 * carries the open cell's sums from block to block. Recording does not move the published write
 * position, which has its own setter.
 */
#include "dsp/CaptureLevels.h"

namespace tarnwick
{

void CaptureLevels::reset (int ringLength) noexcept
{
    for (auto& channel : meanSquares)
        for (auto& cell : channel)
            cell.store (0.0f, std::memory_order_relaxed);

    length.store (juce::jmax (0, ringLength), std::memory_order_relaxed);
    writePosition.store (0, std::memory_order_relaxed);
    // No cell has index -1, so the next record starts its sums afresh.
    openCell = -1;
}

void CaptureLevels::record (const juce::AudioBuffer<float>& block, int position) noexcept
{
    const int ringLength = getLength();
    const int n = block.getNumSamples();
    const int channels = juce::jmin (2, block.getNumChannels());

    if (ringLength <= 0 || n <= 0 || channels <= 0)
        return;

    position = ((position % ringLength) + ringLength) % ringLength;

    for (int done = 0; done < n;)
    {
        const int cell = cellOf (position, ringLength);
        // The first ring sample of the next cell, so each run stays inside one cell and one lap of the ring.
        const int cells = cellsFor (ringLength);
        // Rounded up to invert cellOf: with 5000 samples in 2048 cells, cell 1 starts at (5000 +
        // 2047) / 2048 = 3, and cellOf gives 0 for sample 2 but 1 for sample 3.
        const auto nextCellStart = ((juce::int64) (cell + 1) * ringLength + cells - 1) / cells;
        const int run = (int) juce::jmin ((juce::int64) (n - done), nextCellStart - position,
                                          (juce::int64) (ringLength - position));

        // A cell entered anew drops its old level at once: its mean covers just the samples
        // written since.
        if (cell != openCell)
        {
            openCell = cell;
            openSums = {};
            openCount = 0;
        }

        for (int c = 0; c < 2; ++c)
        {
            // A mono block fills both channels.
            const auto* samples = block.getReadPointer (juce::jmin (c, channels - 1), done);
            double sum = 0.0;

            for (int i = 0; i < run; ++i)
                sum += (double) samples[i] * samples[i];

            openSums[(size_t) c] += sum;
        }

        openCount += juce::jmax (1, run);

        for (int c = 0; c < 2; ++c)
            meanSquares[(size_t) c][(size_t) cell].store ((float) (openSums[(size_t) c] / openCount),
                                                          std::memory_order_relaxed);

        done += run;
        position = (position + run) % ringLength;
    }
}

float CaptureLevels::rmsOf (int channel, int firstSample, int numSamples) const noexcept
{
    const int ringLength = getLength();

    if (ringLength <= 0 || numSamples <= 0 || channel < 0 || channel > 1)
        return 0.0f;

    firstSample = juce::jlimit (0, ringLength - 1, firstSample);
    // A range past the ring's end is cut there, not wrapped.
    const int last = juce::jmin (ringLength - 1, firstSample + numSamples - 1);
    const int first = cellOf (firstSample, ringLength), end = cellOf (last, ringLength);
    double sum = 0.0;

    for (int cell = first; cell <= end; ++cell)
        sum += meanSquares[(size_t) channel][(size_t) cell].load (std::memory_order_relaxed);

    // Cells weigh the same even when the range covers them only in part.
    return (float) std::sqrt (sum / (end - first + 1));
}

} // namespace tarnwick
