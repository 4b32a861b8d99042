#pragma once

#include "core/parameters/MidiParam.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

namespace tarnwick
{

/** One filter shape repeated as a cascade of up to eight identical second-order sections per channel, run in
    double precision, whose coefficients glide to new targets over 10 ms instead of jumping. Beside it runs an
    all-pass cascade of the same frequency and Q, which owners use to keep a dry signal in phase.

    A new band outputs silence until its first coefficient update has glided every coefficient up from 0.

    Threads: process and processAllpass run on the audio thread without a lock. setParameters and the owners'
    coefficient and response updates take `lock`, from the audio thread (glides) and the message thread
    (editors).
*/
class FilterBand
{
public:
    enum Type : int
    {
        lowPass = 1,
        highPass = 2,
        bandPass = 3,
        notch = 4,
        lowShelf = 5,
        highShelf = 6,
        peak = 7,
        peakToo = 8
    };

    /** A type read from a file or given by a caller: one outside 1..8 has no design, and a band of it would
        stay silent, so it reads as the fallback. */
    static int knownType (int type, int fallback) noexcept
    {
        return type >= lowPass && type <= peakToo ? type : fallback;
    }

    static constexpr int maxStages = 8;
    static constexpr int numCoefficients = 6; // room for a second-order set; one holds five once normalised
    static constexpr double lowestHz = 20.0;
    static constexpr double highestHz = 20000.0;

    FilterBand();

    /** Sets every coefficient ramp to 10 ms at this rate, keeping where each is and where it heads. */
    void prepare (double sampleRate);

    /** Places and enables the band and glides it to the design for these values. Does nothing at a rate of 0;
        a frequency or Q of 0 leaves the coefficients as they are. */
    void setParameters (double sampleRate, float frequencyHz, float q, float gainFactor);

    void process (juce::AudioBuffer<float>& buffer);
    void processAllpass (juce::AudioBuffer<float>& buffer);

    /** Sets the Q parameter's full range: 0.1 .. 12 / order for low- and high-pass, else 0.1 .. 12. */
    void updateQRange();

    using Coefficients = std::array<double, numCoefficients>;

    /** The normalised coefficients (b0 b1 b2 a1 a2) of a type's main and all-pass design, or false for a
        type outside 1..8. The frequency is clamped to 20 .. 20000 Hz; gain is per section. */
    static bool design (int type, double sampleRate, double frequencyHz, double q, double stageGain, Coefficients& main,
                        Coefficients& allpass);

    /** Gives every stage's ramps these targets (JUCE's setTargetValue: an unchanged target is ignored) and
        marks the response dirty. Call under `lock`. */
    void setTargets (const Coefficients& main, const Coefficients& allpass);

    /** Ends every coefficient glide at its target at once. Audio thread, or while no audio runs. */
    void jumpToTargets();

    /** The magnitude at hz of one section with these coefficients. */
    static double magnitudeOf (const Coefficients& section, double hz, double sampleRate);

    juce::CriticalSection lock;

    // Written by owners (state loads, editors) while the audio thread reads them.
    std::atomic<int> type { peakToo };
    std::atomic<int> order { 1 };
    std::atomic<bool> enabled { false };
    std::atomic<bool> set { false };
    std::atomic<bool> useLeft { true };
    std::atomic<bool> useRight { true };

    juce::WeakReference<MidiParam> frequencyParam, gainParam, qParam;

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> frequency { 0.0f }, gain { 0.0f }, q { 0.0f };

    std::atomic<bool> responseDirty { true };
    juce::Array<double> response;
    juce::Path responsePath;
    juce::Colour colour { juce::Colours::orange };

private:
    using Ramp = juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear>;
    using StageRamps = std::array<Ramp, numCoefficients>;
    static constexpr int usedCoefficients = 5; // b0 b1 b2 a1 a2

    /** The sections in transposed direct form II: per stage one coefficient set for both channels and the
        two state values of each channel. All-zero coefficients are silent, which is where a band starts. */
    struct Cascade
    {
        std::array<std::array<double, usedCoefficients>, maxStages> coefficients {};
        std::array<std::array<std::array<double, 2>, 2>, maxStages> state {}; // [stage][channel]
        StageRamps ramps[maxStages];
    };

    void runCascade (Cascade& cascade, juce::AudioBuffer<float>& buffer);
    void runCascadePiece (Cascade& cascade, juce::AudioBuffer<float>& piece);
    bool isGliding (const Cascade& cascade, int stage) const;
    void runStage (Cascade& cascade, int stage, int numChannels, int numSamples);
    void filterSegment (Cascade& cascade, int stage, int numChannels, int start, int length);
    template <size_t stages>
    void filterSettled (Cascade& cascade, int numChannels, int numSamples);
    bool isChannelUsed (int channel) const;

    static constexpr int workLength = 4096; // samples of the work buffer; longer blocks run in pieces

    Cascade main, allpass;
    juce::AudioBuffer<double> work;

    JUCE_DECLARE_NON_COPYABLE (FilterBand)
};

} // namespace tarnwick
