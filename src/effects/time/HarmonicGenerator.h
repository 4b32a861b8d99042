#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace tarnwick
{

/** One oversampled shaping stage of the overdrive: it upsamples by twice its order, low-passes at the input's
    Nyquist frequency, shapes by the Chebyshev polynomial of its order without its lowest term (2: 2x^2,
    3: 4x^3, 4: 8x^4 - 8x^2, 5: 16x^5 - 20x^3) and downsamples again, so it adds its harmonic on top.

    Threads: process runs on the audio thread; setOrder at construction. Both take the stage's lock, which
    process only tries: a block that meets a change of order in progress passes unchanged.
*/
class HarmonicGenerator
{
public:
    static constexpr int lowestOrder = 2, highestOrder = 5;

    HarmonicGenerator();

    /** Stores the order, zeroes the filter state and designs the low-pass for it. */
    void setOrder (int newOrder);
    int getOrder() const noexcept { return order; }

    /** Makes room for blocks of up to this length, so that only a change of block length resets the stage. */
    void reserve (int numChannels, int blockSize);

    /** Replaces each channel of the block (at most two) with the stage's output. */
    void process (juce::AudioBuffer<float>& buffer);

    /** Nothing that the stage depends on: it works in ratios of the rate only. */
    void prepare (double) {}

private:
    using Interpolator = juce::Interpolators::Lagrange; // five-point Lagrange

    void filter (float* samples, int numSamples, int channel);
    float shape (float x) const noexcept;

    int order = lowestOrder;
    juce::AudioBuffer<float> oversampled { 2, 0 };
    std::array<Interpolator, 2> upsamplers, downsamplers;
    double b0 = 0.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    std::array<std::array<double, 4>, 2> state {}; // x1, x2, y1, y2 per channel
    juce::SpinLock lock;
};

} // namespace tarnwick
