/*
 * Reads a table by linear interpolation at a varying or constant rate, with low-pass filters
 * against aliasing, and resamples whole tables to another length. In fast reads, processEach and
 * processAtRate run the table samples they pass through two smoothers and interpolate between the
 * last two results; in slower reads the output is smoothed instead. The filters, held values and
 * filteredPosition carry over between calls, so consecutive blocks continue one another. Once a
 * constant-rate forward loop repeats exactly, processAtRate plays its filtered lap from storage.
 * resampleTable uses a separate filter cascade and a windowed-sinc interpolator.
 */
#include "dsp/TableReader.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace tarnwick
{

namespace
{
constexpr double fastRate = 1.0001; // above this, every source sample passed is filtered
// Twice kernelTaps: the taps from -100 to 99 reach back as far as 199 places before the newest
// sample.
constexpr int historyLength = 200;
constexpr int kernelTaps = 100;
constexpr int kernelOversampling = 100;

double sinc (double x)
{
    if (juce::exactlyEqual (x, 0.0))
        return 1.0;

    const auto px = juce::MathConstants<double>::pi * x;
    return std::sin (px) / px;
}

/** The two table entries that a read at position p interpolates between, and the weight of the second. */
struct ReadPoint
{
    int i0, i1;
    float weight;
};

// The second index always lies ahead in the direction of reading. Position 5.25 gives indices 5
// and 6 with weight 0.25 going forward, but 6 and 5 with weight 0.75 going backward. The table
// must not be empty, and p must fit an int.
forcedinline ReadPoint readPointAt (double p, bool forward, int tableLength, bool loop) noexcept
{
    // floor and ceil by truncation, which costs less than a library call
    auto m = (int) p;

    if (forward && (double) m > p)
        --m;
    else if (! forward && (double) m < p)
        ++m;

    const auto weight = (float) (forward ? p - m : m - p);

    if (loop)
    {
        const auto i0 = m >= 0 && m < tableLength ? m : ((m % tableLength) + tableLength) % tableLength;
        return { i0, forward ? (i0 + 1 == tableLength ? 0 : i0 + 1) : (i0 == 0 ? tableLength - 1 : i0 - 1), weight };
    }

    // Without looping, both indices stop at the table's ends, so an unfiltered read beyond an end
    // holds the end sample.
    return { juce::jlimit (0, tableLength - 1, m), juce::jlimit (0, tableLength - 1, forward ? m + 1 : m - 1), weight };
}

/** A looping position brought back into the table: subtracting one length is exact; fmod only for leaps of
    more than a table. */
forcedinline double wrapPosition (double p, double length) noexcept
{
    if (p >= length && p < 2.0 * length)
        return p - length;

    if (p <= -length || p >= length)
        return std::fmod (p, length);

    // A position between -length and 0 stays negative here; readPointAt wraps the indices it
    // derives from it.
    return p;
}

/** A Hann-windowed sinc sampled 100 times per source sample, zero from 99 samples out. */
const std::vector<float>& interpolationKernel()
{
    static const std::vector<float> kernel = []
    {
        // interpolateBandLimited looks up distances below 100, so its index goes up to 9999 and it
        // also reads the entry after that. The entries from 9900 on stay zero.
        std::vector<float> k (10001, 0.0f);

        for (int i = 0; i < 9900; ++i)
            k[(size_t) i] =
                (float) (sinc (i / 99.0) * (0.5 + 0.5 * std::cos (juce::MathConstants<double>::pi * i / 9900.0)));

        return k;
    }();

    return kernel;
}
} // namespace

TableReader::TableReader()
{
    for (auto& smoother : smoothers)
        smoother.setCutoff (cutoffFor (1.0));
}

// Designs a second-order Butterworth low-pass by the bilinear transform, with the frequency as a
// fraction of the sample rate. It must stay below 0.5, where the tangent has its pole. z1 and z2
// are left alone, so the filter can be re-tuned while it runs.
void TableReader::Smoother::setCutoff (double normalisedFrequency)
{
    const auto g = std::tan (juce::MathConstants<double>::pi * normalisedFrequency);
    const auto r2 = std::sqrt (2.0);
    const auto a0 = 1.0 + r2 * g + g * g;
    b0 = (float) (g * g / a0);
    b1 = 2.0f * b0;
    a1 = (float) (2.0 * (g * g - 1.0) / a0);
    a2 = (float) ((1.0 - r2 * g + g * g) / a0);
}

bool TableReader::Smoother::operator== (const Smoother& other) const
{
    const auto same = [] (float a, float b) { return juce::exactlyEqual (a, b); };
    return same (b0, other.b0) && same (b1, other.b1) && same (a1, other.a1) && same (a2, other.a2)
           && same (z1, other.z1) && same (z2, other.z2);
}

// Uses b0 and a2, so the cutoff has to be set first: the state is steady only for the coefficients
// in force.
void TableReader::Smoother::reset (float value)
{
    // The state that a steady input of value leaves (the gain at 0 Hz is 1).
    z1 = value - b0 * value;
    z2 = b0 * value - a2 * value;
}

void TableReader::Smoother::snapToZero()
{
    // Written as a negated test so that a NaN is cleared too, along with the tiny remains of a
    // decaying signal that would otherwise become slow denormal numbers.
    for (auto* state : { &z1, &z2 })
        if (! (*state < -1.0e-8f || *state > 1.0e-8f))
            *state = 0.0f;
}

// Gives the cutoff as a fraction of the rate at which the filter runs: the table's for fast reads,
// the output's for slow ones. Rates 2 and 0.5 both give 0.25. Rate 1 would give 0.5 and is limited
// to 0.45, and rate 100 would give 0.005 and is raised to 0.025.
double TableReader::cutoffFor (double rate)
{
    if (rate < 0.0001)
        return 0.00005;

    const auto r = std::min (rate, 10000.0);
    return juce::jlimit (0.025, 0.45, r > 1.0 ? 0.5 / r : 0.5 * r);
}

void TableReader::setRate (float rate)
{
    const auto mean = (designedRate + rate) * 0.5;

    // Skips the design for changes under 5 percent of the mean. From 1.0, a rate of 1.04 is
    // ignored (0.04 against 0.051) and 1.06 is taken (0.06 against 0.0515). The comparison is with
    // the rate last designed for, so a slow glide still triggers a new design once it has gone far
    // enough.
    if (mean < 0.01 || std::abs (designedRate - rate) < 0.05 * mean)
        return;

    designedRate = rate;

    for (auto& smoother : smoothers)
        smoother.setCutoff (cutoffFor (rate));
}

void TableReader::designCascade (double rate)
{
    const auto mean = (cascadeRate + rate) * 0.5;

    // A negative cascadeRate means that nothing is designed yet, so the first call gets past this
    // test whatever its rate.
    if (cascadeRate >= 0.0 && (mean < 0.01 || std::abs (cascadeRate - rate) < 0.05 * mean))
        return;

    cascadeRate = rate;
    // The cutoff is multiplied by designRate and divided by it again inside the design, so only
    // the fraction from cutoffFor shapes the filter. The design allocates.
    cascadeCoefficients = juce::dsp::FilterDesign<float>::designIIRLowpassHighOrderEllipticMethod (
        (float) (cutoffFor (rate) * designRate), designRate, 0.025f, -1.0f, -48.0f);

    for (int i = 0; i < cascadeCoefficients.size(); ++i)
    {
        if (i == cascade.size())
            cascade.add (new juce::dsp::IIR::Filter<float>());

        cascade[i]->coefficients = cascadeCoefficients[i];
    }

    // The second argument is a count, which removeRange cuts off at the end of the array: all
    // stages beyond the new design are deleted.
    cascade.removeRange (cascadeCoefficients.size(), cascade.size());
}

float TableReader::smooth (float sample)
{
    return smoothers[1].process (smoothers[0].process (sample));
}

// Covers what decides the next samples of a read: the switch, the filters with their state, and
// the held values with their indices. The lap is left out because it changes the cost of a read,
// not its result.
bool TableReader::readsAs (const TableReader& other) const
{
    return antiAlias.load() == other.antiAlias.load() && juce::exactlyEqual (designedRate, other.designedRate)
           && filteredPosition == other.filteredPosition && previousIndex == other.previousIndex
           && currentIndex == other.currentIndex && juce::exactlyEqual (previousValue, other.previousValue)
           && juce::exactlyEqual (currentValue, other.currentValue) && smoothers == other.smoothers;
}

// Keeps the storage, so it neither allocates nor frees. The null table makes the next continuesLap
// start a new lap.
void TableReader::forgetLap()
{
    lap.table = nullptr;
    lap.count = 0;
    lap.repeats = false;
}

// designedRate and the smoothers have to travel together: with the rate alone, setRate could skip
// a design that the old coefficients still need. The lap is dropped because it was recorded from
// this reader's former filter states.
void TableReader::takeReadStateFrom (const TableReader& other)
{
    forgetLap();
    designedRate = other.designedRate;
    filteredPosition = other.filteredPosition;
    previousIndex = other.previousIndex;
    currentIndex = other.currentIndex;
    previousValue = other.previousValue;
    currentValue = other.currentValue;
    smoothers = other.smoothers;
}

void TableReader::reset (float value)
{
    forgetLap();
    previousIndex = currentIndex = 0;
    previousValue = currentValue = value;
    filteredPosition = 0;

    for (auto* stage : cascade)
        stage->reset (value);

    for (auto& smoother : smoothers)
        smoother.reset (value);
}

template <typename OnStep>
forcedinline void TableReader::filterTowards (const float* table, int tableLength, int target, bool forward, bool loop,
                                              Smoother& first, Smoother& second, int& position, float& previous,
                                              float& current, OnStep onStep)
{
    if (loop && (position < 0 || position >= tableLength))
        position = ((position % tableLength) + tableLength) % tableLength;

    // At most one lap: a target outside the table is never reached.
    const auto step = forward ? 1 : -1;

    // In a looping table of 100 samples, going forward from 98 to 2 filters 99, 0, 1 and 2. If the
    // position is already at the target, nothing is filtered and the held values stay valid.
    for (int left = tableLength + 1; position != target && left > 0; --left)
    {
        position += step;

        if (position >= tableLength || position < 0)
        {
            if (! loop)
            {
                // Steps back onto the last sample filtered, so that later calls at the end of the
                // table do not filter anything twice.
                position -= step;
                break;
            }

            position = forward ? 0 : tableLength - 1;
        }

        previous = current;
        current = second.process (first.process (table[position]));
        onStep (position, current, first, second);
    }
}

void TableReader::catchUp (const float* table, int tableLength, int target, bool forward, bool loop)
{
    // Local copies, so that the state stays in registers.
    auto first = smoothers[0], second = smoothers[1];
    auto position = filteredPosition;
    auto previous = previousValue, current = currentValue;
    filterTowards (table, tableLength, target, forward, loop, first, second, position, previous, current);
    smoothers = { first, second };
    filteredPosition = position;
    previousValue = previous;
    currentValue = current;
}

// Returns the sum of the rates, not the wrapped position, so the caller can follow the distance
// travelled. Without a table the output is silent, but that distance is still counted. The lap is
// dropped first because the steps taken here are not recorded in it.
template <typename RateAt>
double TableReader::processEach (float* output, const float* table, int tableLength, double start, RateAt rateAt,
                                 size_t numSamples, bool loop)
{
    forgetLap();
    double advance = 0.0;

    if (table == nullptr || tableLength <= 0)
    {
        for (size_t i = 0; i < numSamples; ++i)
        {
            output[i] = 0.0f;
            advance += rateAt (i);
        }

        return advance;
    }

    const bool filtering = antiAlias.load (std::memory_order_relaxed);
    const auto length = (double) tableLength;
    auto p = start;
    float lastRate = 0.0f;

    for (size_t i = 0; i < numSamples; ++i)
    {
        const auto g = rateAt (i);
        const auto speed = std::abs (g);
        const bool forward = g >= 0.0f;
        const auto [i0, i1, weight] = readPointAt (p, forward, tableLength, loop);

        setRate (speed);

        if (filtering && speed > fastRate)
        {
            catchUp (table, tableLength, i1, forward, loop);
            previousIndex = -1; // the values held are filtered ones: read afresh when slowing down
        }
        else
        {
            // Keeps the filter position beside the read position, so that a change to fast reading
            // starts filtering from here and not from where the last fast read ended.
            filteredPosition = (int) p;

            if (i0 != previousIndex || i1 != currentIndex)
            {
                previousIndex = i0;
                currentIndex = i1;
                previousValue = table[i0];
                currentValue = table[i1];
            }
        }

        auto v = previousValue + weight * (currentValue - previousValue);

        // Fades the output as the reading slows to a stop: a speed of 0.005 halves it and a speed
        // of 0 gives silence, where the plain read would hold a constant value. It comes before
        // smooth, which rounds off the change.
        if (speed < 0.01f)
            v *= speed / 0.01f;

        p += g;
        advance += g;

        if (loop)
            p = wrapPosition (p, length);

        if (filtering && speed <= fastRate)
            v = smooth (v);

        output[i] = v;
        lastRate = g;
    }

    // Filters up to the next position within this block. Going forward, p = 10.5 gives 11, the
    // sample that the next read needs as its second; p = 10 gives 10 and leaves that read one more
    // step.
    if (filtering && std::abs (lastRate) > fastRate)
    {
        const bool forward = lastRate >= 0.0f;
        auto target = (int) (forward ? std::ceil (p) : std::floor (p));

        if (loop)
            target = ((target % tableLength) + tableLength) % tableLength;

        if (target != filteredPosition)
            catchUp (table, tableLength, target, forward, loop);
    }

    for (auto& smoother : smoothers)
        smoother.snapToZero();

    return advance;
}

double TableReader::process (float* output, const float* table, int tableLength, double start,
                             std::span<const float> rates, bool loop)
{
    return processEach (
        output, table, tableLength, start, [&rates] (size_t i) { return rates[i]; }, rates.size(), loop);
}

double TableReader::processAtRate (float* output, const float* table, int tableLength, double start, float rate,
                                   int numSamples, bool loop)
{
    // A negative count has to become 0 before the conversion, which would turn it into a huge
    // unsigned number.
    const auto count = (size_t) juce::jmax (0, numSamples);
    const auto speed = std::abs (rate);

    if (table == nullptr || tableLength <= 0 || count == 0 || ! antiAlias.load (std::memory_order_relaxed)
        || ! (speed > fastRate))
        return processEach (
            output, table, tableLength, start, [rate] (size_t) { return rate; }, count, loop);

    // Every step below is the one that processEach takes for a filtered fast read, in the same order, so the
    // result is the same to the bit; only the filters and the held values live in locals for the block.
    setRate (speed); // at one rate, the first call is the only one that can change anything

    const bool forward = rate >= 0.0f;
    // continuesLap changes the lap, so it runs only for forward loops, and after setRate because
    // it compares designedRate. Other reads move the filters without recording, which is why they
    // forget the lap below.
    const bool lapped = forward && loop && continuesLap (table, tableLength);

    if (! lapped)
        forgetLap();

    if (lapped && lap.repeats)
        return readStoredLap (output, tableLength, start, rate, count);

    const auto record = [this, lapped] (int k, float value, const Smoother& a, const Smoother& b)
    {
        if (lapped)
            recordLapStep (k, value, a, b);
    };

    const auto length = (double) tableLength;
    auto first = smoothers[0], second = smoothers[1];
    auto position = filteredPosition;
    auto previous = previousValue, current = currentValue;
    auto p = start;
    double advance = 0.0;

    for (size_t i = 0; i < count; ++i)
    {
        const auto point = readPointAt (p, forward, tableLength, loop);
        filterTowards (table, tableLength, point.i1, forward, loop, first, second, position, previous, current, record);
        const auto v = previous + point.weight * (current - previous);

        p += rate;
        advance += rate;

        if (loop)
            p = wrapPosition (p, length);

        output[i] = v;
    }

    previousIndex = -1;

    auto target = (int) (forward ? std::ceil (p) : std::floor (p));

    if (loop)
        target = ((target % tableLength) + tableLength) % tableLength;

    if (target != position)
        filterTowards (table, tableLength, target, forward, loop, first, second, position, previous, current, record);

    smoothers = { first, second };
    filteredPosition = position;
    previousValue = previous;
    currentValue = current;
    snapAndCheckLap();
    return advance;
}

// Allocates here so that recording during a read does not have to. A table longer than this, or
// any table before the first call, is still read, but filtered afresh on each lap.
void TableReader::reserveLap (int maxTableLength)
{
    const auto size = (size_t) juce::jmax (0, maxTableLength);
    lap = {};
    lap.values.resize (size);
    lap.states.resize (size);
}

bool TableReader::FilterState::operator== (const FilterState& other) const
{
    // Compares bits, because the stored lap must reproduce the filters exactly: a float comparison
    // would take 0 and -0 as equal and a NaN as different from itself.
    for (size_t i = 0; i < z.size(); ++i)
        if (std::bit_cast<std::uint32_t> (z[i]) != std::bit_cast<std::uint32_t> (other.z[i]))
            return false;

    return true;
}

// Returns whether the coming steps may be recorded, not whether the lap already repeats; that is
// lap.repeats.
bool TableReader::continuesLap (const float* table, int tableLength)
{
    if ((size_t) tableLength > lap.values.size())
        return false;

    // The table is recognised by its address and length, not its contents. If its samples change
    // in place, the lap has to be forgotten, as reset does, or the stored one plays on.
    if (table != lap.table || tableLength != lap.length || ! juce::exactlyEqual (designedRate, lap.designedRate))
    {
        forgetLap();
        lap.table = table;
        lap.length = tableLength;
        lap.designedRate = designedRate;
        return true;
    }

    // The filters must stand where the stored lap has them after this entry; otherwise the lap starts again.
    const auto k = filteredPosition;
    // At least two entries are needed because both held values are checked, the one at k and the
    // one before it.
    const bool stored = lap.count >= 2 && k >= 0 && k < tableLength
                        && lap.states[(size_t) k] == stateOf (smoothers[0], smoothers[1])
                        && juce::exactlyEqual (lap.values[(size_t) k], currentValue)
                        && juce::exactlyEqual (lap.values[(size_t) (k == 0 ? tableLength - 1 : k - 1)], previousValue);

    if (! stored)
    {
        lap.count = 0;
        lap.repeats = false;
    }

    return true;
}

void TableReader::recordLapStep (int k, float value, const Smoother& first, const Smoother& second)
{
    const auto state = stateOf (first, second);
    auto& stored = lap.states[(size_t) k];

    // A lap that ends in the state it began with repeats for ever; one that does not starts again here.
    if (lap.count >= lap.length && k == lap.start && ! lap.repeats)
    {
        if (state == stored)
            lap.repeats = true;
        else
            lap.count = 0;
    }

    if (lap.count == 0)
        lap.start = k;

    lap.values[(size_t) k] = value;
    stored = state;
    lap.count = juce::jmin (lap.count + 1, lap.length);
}

TableReader::FilterState TableReader::stateOf (const Smoother& first, const Smoother& second)
{
    return { { first.z1, first.z2, second.z1, second.z2 } };
}

// Needs lap.repeats, which means that every entry is filled. The cost per sample no longer grows
// with the rate, as no table samples are filtered.
double TableReader::readStoredLap (float* output, int tableLength, double start, float rate, size_t numSamples)
{
    // What the forward catch-up would do, read from the lap: stepping to index i1 leaves the filtered values
    // of i1 - 1 and i1 as previous and current, and the state after i1.
    const auto* values = lap.values.data();
    const auto length = (double) tableLength;
    auto position = filteredPosition;
    auto p = start;
    double advance = 0.0;

    for (size_t i = 0; i < numSamples; ++i)
    {
        const auto point = readPointAt (p, true, tableLength, true);
        position = point.i1;
        const auto previous = values[point.i0], current = values[point.i1];
        output[i] = previous + point.weight * (current - previous);

        p += rate;
        advance += rate;
        p = wrapPosition (p, length);
    }

    previousIndex = -1;
    const auto target = ((int) std::ceil (p) % tableLength + tableLength) % tableLength;

    if (target != position)
        position = target;

    // Puts the filters and held values where real filtering would have left them, so that the next
    // block can change rate or direction without a break.
    const auto& state = lap.states[(size_t) position];
    smoothers[0].z1 = state.z[0];
    smoothers[0].z2 = state.z[1];
    smoothers[1].z1 = state.z[2];
    smoothers[1].z2 = state.z[3];
    filteredPosition = position;
    currentValue = values[position];
    previousValue = values[position == 0 ? tableLength - 1 : position - 1];
    snapAndCheckLap();
    return advance;
}

// Call it after the locals are written back, since it works on the members. Both ways of reading
// at a constant rate end here, as the states have to be flushed at the same points for their
// results to agree.
void TableReader::snapAndCheckLap()
{
    const auto before = stateOf (smoothers[0], smoothers[1]);

    for (auto& smoother : smoothers)
        smoother.snapToZero();

    // A flush that changed the filters leaves the stored lap behind.
    if (! (stateOf (smoothers[0], smoothers[1]) == before))
    {
        lap.count = 0;
        lap.repeats = false;
    }
}

void TableReader::interpolateBandLimited (std::span<const float> source, std::span<float> destination, double step)
{
    const auto& kernel = interpolationKernel();
    std::array<float, historyLength> history {};
    int writeIndex = 0;
    // Starting at 1 makes the loop below fetch source[0] before the first output. Past the end of
    // the source it fetches zeros.
    double fraction = 1.0;
    size_t next = 0;

    struct Tap
    {
        enum Kind
        {
            unused,
            unit,
            weighted
        } kind;
        double weight;
    };

    std::array<Tap, 2 * kernelTaps + 1> taps {};
    double weightsFraction = -1.0; // the fraction lies in [0, 1) when the weights are needed

    for (size_t i = 0; i < destination.size(); ++i)
    {
        // A renderer asked to stop gives up; what it leaves is thrown away.
        if (i % 1024 == 0 && juce::Thread::currentThreadShouldExit())
            return;

        auto& out = destination[i];

        while (fraction >= 1.0)
        {
            history[(size_t) writeIndex] = next < source.size() ? source[next] : 0.0f;
            ++next;
            writeIndex = (writeIndex + 1) % historyLength;
            fraction -= 1.0;
        }

        // Tap j holds the sample 99 - j places before the newest, at distance d from the output point. The
        // taps' weights depend only on the fraction, which a whole-numbered step never changes: they are
        // worked out again only when it moves.
        if (! juce::exactlyEqual (fraction, weightsFraction))
        {
            weightsFraction = fraction;

            for (int j = -kernelTaps; j <= kernelTaps; ++j)
            {
                // At fraction 0, tap -1 has distance 0 and passes the sample 100 places before the
                // newest unchanged. At 0.25 the distances are 0.75 + j, so taps -1 and 0 lie
                // nearest, at -0.25 and 0.75.
                const auto d = 1.0 - fraction + j;
                auto& tap = taps[(size_t) (j + kernelTaps)];
                tap = { Tap::unused, 0.0 };

                if (juce::exactlyEqual (d, 0.0))
                {
                    tap.kind = Tap::unit;
                }
                else if (std::abs (d) < kernelTaps)
                {
                    const auto k = std::abs (d) * kernelOversampling;
                    const auto index = (size_t) k;
                    const auto f = k - (double) index;
                    tap = { Tap::weighted, kernel[index] + f * (kernel[index + 1] - kernel[index]) };
                }
            }
        }

        double sum = 0.0;

        for (int j = -kernelTaps; j <= kernelTaps; ++j)
        {
            const auto& tap = taps[(size_t) (j + kernelTaps)];
            const auto x = history[(size_t) ((writeIndex - kernelTaps + j + 2 * historyLength) % historyLength)];

            if (tap.kind == Tap::unit)
                sum += x;
            else if (tap.kind == Tap::weighted)
                sum += x * tap.weight;
        }

        out = (float) sum;
        fraction += step;
    }
}

// The caller sets the new length by sizing destination; if either table is empty, nothing is
// changed. tripledSource and resampled are shared work buffers that may grow, so calls on one
// reader must not overlap.
void TableReader::resampleTable (std::vector<float>& destination, const std::vector<float>& source)
{
    if (source.empty() || destination.empty())
        return;

    const auto sourceLength = source.size();
    const auto length = destination.size();
    const auto rate = (double) sourceLength / (double) length;
    const bool filtering = antiAlias.load (std::memory_order_relaxed);

    tripledSource.resize (3 * sourceLength);

    // Three copies in a row give the filters and the kernel a periodic signal to run on. Taking
    // off source[0] makes it begin at 0, so the filters, which are reset to 0, meet no step at the
    // start.
    for (size_t k = 0; k < tripledSource.size(); ++k)
        tripledSource[k] = source[k % sourceLength] - source[0];

    setRate ((float) rate);
    designCascade (rate);

    auto runCascade = [this] (std::vector<float>& samples)
    {
        for (auto* stage : cascade)
        {
            stage->reset();

            for (auto& s : samples)
                s = stage->processSample (s);

            stage->snapToZero();
        }
    };

    // Filtering runs on the side with the higher sample rate: before interpolation when the table
    // gets shorter, after it when the table gets longer. 2048 to 1024 samples is rate 2 and
    // filters the source; 1024 to 2048 is rate 0.5 and filters the result.
    if (filtering && rate > fastRate)
        runCascade (tripledSource);

    resampled.resize (3 * length);
    interpolateBandLimited (tripledSource, resampled, rate);

    if (filtering && rate <= fastRate)
        runCascade (resampled);

    double mean = 0.0;

    for (size_t i = 0; i < length; ++i)
    {
        // Takes one length out of the three, beginning half a length in: for 8 samples, entries 4
        // to 11.
        destination[i] = resampled[length / 2 + i];
        mean += destination[i];
    }

    // Removing the mean leaves a table without a constant offset, which also makes the earlier
    // subtraction of source[0] irrelevant to the result.
    mean /= (double) length;

    for (auto& d : destination)
        d = (float) (d - mean);
}

} // namespace tarnwick
