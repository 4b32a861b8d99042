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

    /** The same as `process` with numSamples equal rates, sample for sample, but cheaper: the filters stay in
        registers across the block instead of being fetched and stored for each output sample. */
    double processAtRate (float* output, const float* table, int tableLength, double start, float rate, int numSamples,
                          bool loop);

    /** Makes room to store one filtered lap of looped tables up to this length; call it before playing.

        A fast forward read of a looped table sends the same table through the same filters lap after lap.
        Once a lap ends in exactly the state it began with, every later lap repeats it to the bit, so the
        reader keeps what its filters gave over the last lap and reads that instead of filtering again.
        The caller keeps the table it read last alive and unchanged until it reads another, so that its
        address cannot pass to a different table; any other read, a reset or a taken state forgets the
        lap. Without room, every read filters. */
    void reserveLap (int maxTableLength);

    /** True while fast reads come from the stored lap rather than from the filters. */
    bool isReadingStoredLap() const { return lap.repeats; }

    /** True when this reader, given the same table, position and rates, would read exactly what other reads:
        the same held values, filter position and filter states, tuned alike. */
    bool readsAs (const TableReader& other) const;

    /** Takes over other's held values, filter position and filter states, as if it had read what other read. */
    void takeReadStateFrom (const TableReader& other);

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

    template <typename RateAt>
    double processEach (float* output, const float* table, int tableLength, double start, RateAt rateAt,
                        size_t numSamples, bool loop);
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

        bool operator== (const Smoother& other) const;

        float b0 = 1.0f, b1 = 0.0f, a1 = 0.0f, a2 = 0.0f, z1 = 0.0f, z2 = 0.0f;
    };

    std::array<Smoother, 2> smoothers;

    /** The filters' four state values after one source sample, compared bit for bit. */
    struct FilterState
    {
        std::array<float, 4> z {};
        bool operator== (const FilterState& other) const;
    };

    /** One lap of a looped table through the filters: each entry's filtered value and the state after it.
        count entries have been filled in a row since start; repeats once a lap closed in the same state. */
    struct Lap
    {
        const float* table = nullptr;
        int length = 0;
        double designedRate = 0.0;
        std::vector<float> values;
        std::vector<FilterState> states;
        int start = 0, count = 0;
        bool repeats = false;
    } lap;

    void forgetLap();
    static FilterState stateOf (const Smoother& first, const Smoother& second);
    bool continuesLap (const float* table, int tableLength);
    void snapAndCheckLap();
    void recordLapStep (int position, float value, const Smoother& first, const Smoother& second);
    double readStoredLap (float* output, int tableLength, double start, float rate, size_t numSamples);

    struct NoStep
    {
        void operator() (int, float, const Smoother&, const Smoother&) const noexcept {}
    };

    /** The catch-up on values held by the caller: moves position one index at a time towards target
        (wrapping when looping, stopping at the table's ends otherwise), passing each sample through both
        smoothers into current, the old current becoming previous; onStep sees each index, value and state. */
    template <typename OnStep = NoStep>
    static void filterTowards (const float* table, int tableLength, int target, bool forward, bool loop,
                               Smoother& first, Smoother& second, int& position, float& previous, float& current,
                               OnStep onStep = {});
};

} // namespace tarnwick
