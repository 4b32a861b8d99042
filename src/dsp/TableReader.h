#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <span>
#include <vector>

namespace tarnwick
{

/** Reads a wavetable or sample at per-sample, signed playback rates with linear interpolation, low-passing
    what it reads when the rate is high enough to alias; and resamples a whole periodic table to another
    length.

    The read position is fractional and the caller carries it from block to block: `process` returns the
    exact advance, so a player that adds it to its position stays in tune at any block size.

    Threads: one thread at a time (the audio thread for `process`, a renderer for `resampleTable`); only
    `antiAlias` may be switched from another thread.
*/
class TableReader
{
public:
    TableReader();

    /** Re-tunes the read filters for a new playback rate. Moves of less than 5 % of the mean of the old and
        new rate change nothing, so calling this for every sample is cheap. */
    void setRate (float rate);

    /** Writes one sample per rate into output, reading from position start; returns the sum of the rates. */
    double process (float* output, const float* table, int tableLength, double start, std::span<const float> rates,
                    bool loop);

    /** Forgets what the filters have seen: both interpolated samples and the filter states become value. */
    void reset (float value);

    /** Fills destination (sized by the caller) with one period of the periodic source, resampled to the
        destination's length, with its mean removed. Does nothing when the source is empty. */
    void resampleTable (std::vector<float>& destination, const std::vector<float>& source);

    /** The playback rate the read filters are tuned for. */
    double getDesignedRate() const { return designedRate; }

    std::atomic<bool> antiAlias { true };

private:
    static constexpr double designRate = 48000.0;
    static double cutoffFor (double rate);

    void designCascade (double rate);
    float smooth (float sample);
    void catchUp (const float* table, int tableLength, int target, bool forward, bool loop);
    void interpolateBandLimited (std::span<const float> source, std::span<float> destination, double step);

    double designedRate = 0.0;
    int filteredPosition = 0;
    std::vector<float> tripledSource, resampled;
    int previousIndex = 0;
    float previousValue = 0.0f;
    int currentIndex = 0;
    float currentValue = 0.0f;

    double cascadeRate = -1.0;
    juce::ReferenceCountedArray<juce::dsp::IIR::Coefficients<float>> cascadeCoefficients;
    juce::OwnedArray<juce::dsp::IIR::Filter<float>> cascade;
    /** A second-order Butterworth low-pass, the bilinear transform with pre-warping that a state-variable
        TPT low-pass with Q 0.7071 also is, in transposed direct form: its per-sample recurrence is short,
        which matters when a fast read filters several source samples for each output sample. */
    struct Smoother
    {
        void setCutoff (double normalisedFrequency);
        void reset (float value);
        void snapToZero();

        float process (float x) noexcept
        {
            const auto y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b0 * x - a2 * y;
            return y;
        }

        float b0 = 1.0f, b1 = 0.0f, a1 = 0.0f, a2 = 0.0f, z1 = 0.0f, z2 = 0.0f;
    };

    std::array<Smoother, 2> smoothers;
};

} // namespace tarnwick
