/*
 * Measures the pitch, level and spectrum of a signal. Pitch takes two steps: comparing the signal
 * with its delayed self gives a rough period, which much longer delays then sharpen. Levels go
 * through toDb, whose floor stands for silence. A spectrum averages the power of overlapping
 * windowed frames, scaled so that its bins add up to about the mean square, which lets any range
 * of bins be read as an RMS level.
 */
#include "Measures.h"

#include <juce_dsp/juce_dsp.h>

namespace tarnwick
{

double toDb (double gain)
{
    return gain > 0.0 ? std::max (silenceDb, 20.0 * std::log10 (gain)) : silenceDb;
}

double centsFrom (double referenceHz, double hz)
{
    // An octave up, 880 Hz from 440 Hz, gives 1200 * log2 (2) = 1200; lower pitches come out
    // negative.
    return 1200.0 * std::log2 (hz / referenceHz);
}

namespace
{

/** Sum of squared differences between the signal and itself delayed by lag, over length samples. */
double differenceAt (const float* x, int lag, int length)
{
    double sum = 0.0;

    // Reads as far as x[lag + length - 1], which the caller must keep inside the signal.
    for (int i = 0; i < length; ++i)
    {
        const double d = (double) x[i] - x[i + lag];
        sum += d * d;
    }

    return sum;
}

/** Offset of a parabola's vertex from the middle of three equally spaced points. */
double vertexOffset (double before, double at, double after)
{
    const auto curvature = before - 2.0 * at + after;
    // Only a dip has a usable vertex, so flat or arched points give 0. Points 4, 1, 2 have
    // curvature 4 and give 0.5 * 2 / 4 = 0.25, towards the later point.
    return curvature > 0.0 ? juce::jlimit (-0.5, 0.5, 0.5 * (before - after) / curvature) : 0.0;
}

/** A first period, to the nearest fraction of a sample, from the cumulative-mean-normalised
    difference: the first dip below a threshold, which picks the fundamental over its octaves. */
double coarsePeriod (const float* x, int numSamples, int minLag, int maxLag)
{
    // The longest lag compared is maxLag + 1, which limits the samples left to sum. With 48000
    // samples and a maxLag of 2400 the window is 4800.
    const auto window = std::min (numSamples - maxLag - 1, std::max (2 * maxLag, 4096));
    std::vector<double> difference ((size_t) maxLag + 2, 0.0);

    for (int lag = 1; lag <= maxLag + 1; ++lag)
        difference[(size_t) lag] = differenceAt (x, lag, window);

    std::vector<double> normalised (difference.size(), 1.0);
    double runningSum = 0.0;

    for (size_t lag = 1; lag < difference.size(); ++lag)
    {
        runningSum += difference[lag];
        // Divides each difference by the mean of those up to its lag, so that very short lags,
        // where a signal resembles itself anyway, do not pass as dips. Differences 2, 4, 0 become
        // 1, 1.33, 0.
        normalised[lag] = runningSum > 0.0 ? difference[lag] * (double) lag / runningSum : 1.0;
    }

    constexpr double dipThreshold = 0.15, unpitched = 0.5;
    int best = -1;

    for (int lag = minLag; lag <= maxLag; ++lag)
    {
        if (normalised[(size_t) lag] < dipThreshold)
        {
            // The threshold is crossed on the way down, so this goes on to the bottom of the dip.
            while (lag < maxLag && normalised[(size_t) lag + 1] < normalised[(size_t) lag])
                ++lag;

            best = lag;
            break;
        }
    }

    if (best < 0)
    {
        // No clear dip: the lowest point is taken instead, unless even that is too high to call
        // the signal pitched.
        best = minLag;

        for (int lag = minLag; lag <= maxLag; ++lag)
            if (normalised[(size_t) lag] < normalised[(size_t) best])
                best = lag;

        if (normalised[(size_t) best] > unpitched)
            return 0.0;
    }

    // Uses the plain differences, as the normalising divisor changes with the lag and would shift
    // the vertex. The extra lag measured above serves a dip at maxLag.
    return best
           + vertexOffset (difference[(size_t) best - 1], difference[(size_t) best], difference[(size_t) best + 1]);
}

/** Sharpens a period by finding the same dip at twice, four times, ... the lag: an error of a
    hundredth of a sample over thousands of samples is a small fraction of a cent. */
double refinedPeriod (const float* x, int numSamples, double period)
{
    // The search stays within about a quarter of a period either side, so it cannot slip to a
    // neighbouring cycle.
    const auto reach = juce::jlimit (1, 3, (int) (period / 4.0));

    for (int multiple = 2;; multiple *= 2)
    {
        const auto centre = (int) std::round (period * multiple);
        const auto length = numSamples - centre - reach - 1;

        // The only way out: the lag roughly doubles each round until too little of the signal
        // overlaps its delayed self.
        if (length < std::max (256.0, 2.0 * period))
            return period;

        std::vector<double> difference ((size_t) (2 * reach + 1));

        for (int k = -reach; k <= reach; ++k)
            difference[(size_t) (k + reach)] = differenceAt (x, centre + k, length);

        // Both ends are left out so that the minimum has a neighbour on each side for the
        // parabola.
        auto best = (int) (std::min_element (difference.begin() + 1, difference.end() - 1) - difference.begin());
        const auto offset =
            vertexOffset (difference[(size_t) best - 1], difference[(size_t) best], difference[(size_t) best + 1]);
        // For a period of 100.2 and multiple 4, centre is 401; best 2 with reach 3 means lag 400,
        // and an offset of 0.4 gives 400.4 / 4 = 100.1.
        period = (centre + best - reach + offset) / multiple;
    }
}

double meanSquare (const Signal& signal, int channel)
{
    // A negative channel means all of them, averaged rather than added, so two equal channels
    // measure the same as one.
    const auto first = channel < 0 ? 0 : channel;
    const auto last = channel < 0 ? signal.getNumChannels() : channel + 1;
    double sum = 0.0;

    for (int c = first; c < last; ++c)
    {
        const auto* x = signal.buffer.getReadPointer (c);

        for (int i = 0; i < signal.getNumSamples(); ++i)
            sum += (double) x[i] * x[i];
    }

    const auto count = (double) (last - first) * signal.getNumSamples();
    return count > 0.0 ? sum / count : 0.0;
}

} // namespace

double pitchOf (const Signal& signal, int channel, double lowestHz, double highestHz)
{
    const auto numSamples = signal.getNumSamples();
    const auto minLag = std::max (2, (int) std::floor (signal.sampleRate / highestHz));
    // At 48 kHz, 50 to 1000 Hz means lags 48 to 960. A short signal raises the lowest pitch that
    // can be found, as the lag stops at a third of its length.
    const auto maxLag = std::min ((int) std::ceil (signal.sampleRate / lowestHz), numSamples / 3);

    if (channel >= signal.getNumChannels() || maxLag <= minLag + 1 || meanSquare (signal, channel) < 1.0e-12)
        return 0.0;

    const auto* x = signal.buffer.getReadPointer (channel);
    const auto period = coarsePeriod (x, numSamples, minLag, maxLag);

    return period > 0.0 ? signal.sampleRate / refinedPeriod (x, numSamples, period) : 0.0;
}

double rmsDb (const Signal& signal, int channel)
{
    return toDb (std::sqrt (meanSquare (signal, channel)));
}

double peakDb (const Signal& signal, int channel)
{
    const auto first = channel < 0 ? 0 : channel;
    const auto last = channel < 0 ? signal.getNumChannels() : channel + 1;
    float peak = 0.0f;

    for (int c = first; c < last; ++c)
        peak = std::max (peak, signal.buffer.getMagnitude (c, 0, signal.getNumSamples()));

    return toDb (peak);
}

Spectrum Spectrum::of (const Signal& signal, int channel, int fftOrder)
{
    const auto numSamples = signal.getNumSamples();

    // Shrinks the transform to fit the signal, but not below 16 points: 1000 samples bring it down
    // to order 9, 512 points.
    while (fftOrder > 4 && (1 << fftOrder) > numSamples)
        --fftOrder;

    const auto size = 1 << fftOrder;
    juce::dsp::FFT fft (fftOrder);
    std::vector<float> window ((size_t) size), frame (2 * (size_t) size);
    juce::dsp::WindowingFunction<float>::fillWindowingTables (window.data(), (size_t) size,
                                                              juce::dsp::WindowingFunction<float>::hann, false);
    double windowEnergy = 0.0;

    for (auto w : window)
        windowEnergy += (double) w * w;

    Spectrum spectrum;
    spectrum.binHz = signal.sampleRate / size;
    spectrum.power.assign ((size_t) size / 2 + 1, 0.0);

    if (channel >= signal.getNumChannels() || numSamples == 0)
        return spectrum;

    const auto* x = signal.buffer.getReadPointer (channel);
    int numFrames = 0;

    // The first frame runs even when the signal is shorter, padded with zeros; later ones must fit
    // whole, so a remainder at the end is not measured.
    for (int start = 0; numFrames == 0 || start + size <= numSamples; start += size / 2, ++numFrames)
    {
        std::fill (frame.begin(), frame.end(), 0.0f);

        for (int i = 0; i < size && start + i < numSamples; ++i)
            frame[(size_t) i] = x[start + i] * window[(size_t) i];

        fft.performFrequencyOnlyForwardTransform (frame.data(), true);

        for (size_t bin = 0; bin < spectrum.power.size(); ++bin)
        {
            // One-sided: every bin but 0 Hz and half the rate stands for its mirror image too.
            const auto sides = (bin == 0 || bin == spectrum.power.size() - 1) ? 1.0 : 2.0;
            // Dividing by size and window energy undoes the gain of both, so a sine of amplitude 1
            // adds up to about 0.5.
            spectrum.power[bin] += sides * (double) frame[bin] * frame[bin] / (size * windowEnergy);
        }
    }

    for (auto& p : spectrum.power)
        p /= numFrames;

    return spectrum;
}

double Spectrum::sumOfBins (int first, int last) const
{
    // Ranges beyond the spectrum are cut to it, and one wholly outside sums to 0.
    first = std::max (0, first);
    last = std::min ((int) power.size() - 1, last);
    double sum = 0.0;

    for (int bin = first; bin <= last; ++bin)
        sum += power[(size_t) bin];

    return sum;
}

double Spectrum::levelDbAt (double hz) const
{
    // A Hann window spreads a sine over its bin and the two either side of it.
    const auto centre = (int) std::round (hz / binHz);
    return toDb (std::sqrt (sumOfBins (centre - 2, centre + 2)));
}

double Spectrum::bandLevelDb (double lowHz, double highHz) const
{
    // Counts the bins centred inside the band: with bins 10 Hz apart, 95 to 125 Hz takes bins 10
    // to 12.
    return toDb (std::sqrt (sumOfBins ((int) std::ceil (lowHz / binHz), (int) std::floor (highHz / binHz))));
}

double Spectrum::peakHz (double lowHz, double highHz) const
{
    const auto first = std::max (0, (int) std::ceil (lowHz / binHz));
    const auto last = std::min ((int) power.size() - 1, (int) std::floor (highHz / binHz));

    if (first > last)
        return 0.0;

    const auto strongest = std::max_element (power.begin() + first, power.begin() + last + 1);
    // The answer is a bin's centre, so it is no finer than binHz.
    return (double) (strongest - power.begin()) * binHz;
}

} // namespace tarnwick
