#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <span>
#include <vector>

namespace tarnwick
{

/** Reads stereo buffers at fixed or per-sample rates with a first-order anti-alias low-pass, for the delay-line
    effects; also holds shelving filters that its owners use.

    Threads: one thread at a time (its owner's audio thread, or a worker for `resampleBuffer`). Allocates only
    in `prepare` and when the jump list grows.
*/
class ResampleReader
{
public:
    ResampleReader();

    /** Designs the shelves for the rate and resets the reader; a rate of 0 only rewinds it. */
    void prepare (int newSampleRate);

    /** Re-tunes the anti-alias low-pass for reading at ratio source samples per output sample. */
    void setRate (float newRatio);

    void reset();

    /** Resamples the whole source into the destination's length; low-passes the source in place first when
        that shortens it. */
    void resampleBuffer (juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& destination);

    /** Reads every channel of the ring into destination: sample i from start plus the rates 0 to i - 1,
        wrapped into the ring. A rate above 64 in magnitude is a jump: it is recorded, and the output fades
        in again from silence over 1000 samples. Returns the fraction of the final position. */
    float readModulated (const juce::AudioBuffer<float>& ring, juce::AudioBuffer<float>& destination,
                         const float* rates, float start, int count);

    /** Adds the source read at the per-sample rates from start into destination, low-passed against
        aliasing; returns the final position. Callers keep the positions inside the source. */
    float readWithRates (const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& destination,
                         std::span<const float> rates, float start);

    /** The jumps recorded by the last `readModulated`, as sample indices. */
    std::span<const float> getJumps() const { return { jumps.data(), (size_t) jumpCount }; }

    float getRatio() const { return ratio; }
    float getLastInput() const { return lastInput; }

    static constexpr std::array<float, 3> shelfFrequencies { 50.0f, 500.0f, 2122.0f };
    static int shelfIndex (int frequency, int channel) { return frequency * 2 + channel; }

    /** A work buffer for the owner; it has no samples until the owner sizes it. */
    juce::AudioBuffer<float> work { 2, 0 };

    bool antiAlias = true;

    /** Shelving filters at the three shelf frequencies for each channel, indexed by `shelfIndex`. */
    std::array<juce::dsp::IIR::Filter<float>, 6> lowShelves, highShelves;

private:
    static constexpr float fastRate = 1.0001f;

    int position = 0;
    float fraction = 0.0f;
    float ratio = 1.0f;
    float sampleRate = 0.0f;
    float fadeGain = 0.0f;
    std::vector<float> jumps;
    int jumpCount = 0;
    float currentRate = 0.0f;
    std::array<float, 2> previous {}, current {};
    juce::dsp::IIR::Coefficients<float>::Ptr antiAliasCoefficients;
    std::array<juce::dsp::IIR::Filter<float>, 2> antiAliasFilters;
    float lastInput = 0.0f;
};

} // namespace tarnwick
