/*
 * Shapes a block at a raised sample rate and brings it back to its own length in place. The order
 * given to setOrder decides the oversampling factor, the polynomial and the low-pass, so they
 * change together under the lock, and process works only when it gets that lock. Filter state
 * carries over between blocks until the order is set again, interpolator state until the
 * oversampled length changes.
 */
#include "effects/time/HarmonicGenerator.h"

namespace tarnwick
{

namespace
{
constexpr double flushBelow = 9.99999993922529e-9;
}

HarmonicGenerator::HarmonicGenerator()
{
    setOrder (lowestOrder);
}

void HarmonicGenerator::setOrder (int newOrder)
{
    const juce::SpinLock::ScopedLockType sl (lock);
    order = newOrder;

    for (auto& channel : state)
        channel.fill (0.0);

    // A second-order Butterworth low-pass at the stage input's Nyquist frequency, as a fraction of the
    // oversampled rate.
    const double f = 1.0 / (4.0 * juce::jmax (1, order));
    // Order 2 gives f = 0.125 and k = 2.414, order 5 gives f = 0.05 and k = 6.314. The gain at 0
    // Hz is 1, because b0 + b1 + b2 equals 1 + a1 + a2.
    const double k = 1.0 / std::tan (juce::jmax (f, 0.001) * juce::MathConstants<double>::pi);
    const double g = 1.0 / (1.0 + std::sqrt (2.0) * k + k * k);
    b0 = g;
    b1 = 2.0 * g;
    b2 = g;
    a1 = 2.0 * g * (1.0 - k * k);
    a2 = g * (1.0 - std::sqrt (2.0) * k + k * k);
}

void HarmonicGenerator::reserve (int numChannels, int blockSize)
{
    const int length = oversampled.getNumSamples();
    oversampled.setSize (numChannels, 2 * highestOrder * blockSize, false, false, true);
    // Shrinking without reallocating keeps the larger storage, and with the old length back in
    // place process still notices a changed block length.
    oversampled.setSize (numChannels, length, false, false, true);
}

float HarmonicGenerator::shape (float x) const noexcept
{
    const float x2 = x * x;

    switch (order)
    {
        case 2: return 2.0f * x2;
        case 3: return 4.0f * x2 * x;
        case 4: return 8.0f * x2 * x2 - 8.0f * x2;
        case 5: return 16.0f * x2 * x2 * x - 20.0f * x2 * x;
        default: return x;
    }
}

void HarmonicGenerator::filter (float* samples, int numSamples, int channel)
{
    auto& [x1, x2, y1, y2] = state[(size_t) channel];

    for (int i = 0; i < numSamples; ++i)
    {
        const double x = samples[i];
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;

        // Outputs feed back through y1 and y2, so zeroing tiny ones keeps a decaying tail from
        // sinking into slow denormal numbers.
        if (std::abs (y) < flushBelow)
            y = 0.0;

        // The older samples move first, or x1 and y1 would be overwritten before x2 and y2 take
        // them.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        samples[i] = (float) y;
    }
}

void HarmonicGenerator::process (juce::AudioBuffer<float>& buffer)
{
    const juce::SpinLock::ScopedTryLockType sl (lock);

    if (! sl.isLocked() || order < lowestOrder || order > highestOrder)
        return;

    const int n = buffer.getNumSamples();
    const int channels = juce::jmin (2, buffer.getNumChannels());
    const int m = order * n * 2;

    // An empty block would make both speed ratios below 0 / 0.
    if (n <= 0)
        return;

    if (oversampled.getNumSamples() != m)
    {
        oversampled.setSize (buffer.getNumChannels(), m, false, false, true);
        oversampled.clear();

        for (auto* set : { &upsamplers, &downsamplers })
            for (auto& interpolator : *set)
                interpolator.reset();
    }

    for (int c = 0; c < channels; ++c)
    {
        auto* high = oversampled.getWritePointer (c);
        // With order 3 and 512 samples m is 3072, so the ratio is 1/6 here and 6 on the way down.
        upsamplers[(size_t) c].process ((double) n / m, buffer.getReadPointer (c), high, m);
        filter (high, m, c);

        for (int i = 0; i < m; ++i)
            high[i] = shape (high[i]);

        downsamplers[(size_t) c].process ((double) m / n, high, buffer.getWritePointer (c), n);
    }
}

} // namespace tarnwick
