/*
 * Designs second-order sections and runs them through two cascades, a main one and an all-pass,
 * which share one double-precision work buffer. setParameters hands a design to the coefficient
 * ramps as targets. The ramps move on only while audio runs through their own cascade, and their
 * values are copied into the coefficients that the filter loops read. Each run passes through the
 * work buffer in pieces, takes a faster path once no active stage glides, and ends with a check of
 * the result for non-finite values.
 */
#include "effects/filters/FilterBand.h"

#include "dsp/NonFinite.h"

namespace tarnwick
{

namespace
{
constexpr int shortestGlidingSegment = 10;

// The stage count indexes fixed arrays of eight, so every reader of `order` goes through this
// clamp: 0 runs as 1 stage and 20 as 8.
int stagesOf (int order)
{
    return juce::jlimit (1, FilterBand::maxStages, order);
}

/** JUCE's designs give b0 b1 b2 a0 a1 a2; a filter holds them divided by a0, without a0. */
FilterBand::Coefficients normalise (const std::array<double, 6>& raw)
{
    const double a0 = raw[3];
    // An a0 of 0 gives the all-zero set, which is silent, instead of a division by zero. The sixth
    // slot is only padding and stays 0.
    const double inverse = juce::approximatelyEqual (a0, 0.0) ? 0.0 : 1.0 / a0;
    return { raw[0] * inverse, raw[1] * inverse, raw[2] * inverse, raw[4] * inverse, raw[5] * inverse, 0.0 };
}
} // namespace

FilterBand::FilterBand()
{
    // The cascades start from the all-zero set, which is silent, until the first design glides in.
    prepare (44100.0);
}

void FilterBand::prepare (double sampleRate)
{
    // The glide length in samples: 441 steps at 44100 Hz, 480 at 48000 Hz.
    const int steps = (int) (sampleRate / 100.0);

    for (auto* cascade : { &main, &allpass })
    {
        for (auto& stage : cascade->ramps)
        {
            for (auto& ramp : stage)
            {
                // Both values are read before reset, because reset makes the ramp jump to its
                // target. Setting the target again afterwards starts a full new glide from where
                // the old one stood.
                const auto from = (double) (float) ramp.getCurrentValue();
                const auto to = (double) (float) ramp.getTargetValue();
                ramp.reset (steps);
                ramp.setCurrentAndTargetValue (from);
                ramp.setTargetValue (to);
            }
        }
    }

    // Processing leaves the work buffer with the size of its last piece, so a later prepare
    // restores the full two channels by 4096 samples here.
    if (work.getNumChannels() != 2 || work.getNumSamples() != workLength)
        work.setSize (2, workLength);
}

// For an unknown type both output sets stay untouched, so callers must test the result before
// using them. The stage gain matters only to the shelves and peaks.
bool FilterBand::design (int filterType, double sampleRate, double frequencyHz, double quality, double stageGain,
                         Coefficients& mainSet, Coefficients& allpassSet)
{
    using Design = juce::dsp::IIR::ArrayCoefficients<double>;
    const double f = juce::jlimit (lowestHz, highestHz, frequencyHz);

    switch (filterType)
    {
        case lowPass: mainSet = normalise (Design::makeLowPass (sampleRate, f, quality)); break;
        case highPass: mainSet = normalise (Design::makeHighPass (sampleRate, f, quality)); break;
        case bandPass: mainSet = normalise (Design::makeBandPass (sampleRate, f, quality)); break;
        case notch: mainSet = normalise (Design::makeNotch (sampleRate, f, quality)); break;
        case lowShelf: mainSet = normalise (Design::makeLowShelf (sampleRate, f, quality, stageGain)); break;
        case highShelf: mainSet = normalise (Design::makeHighShelf (sampleRate, f, quality, stageGain)); break;
        case peak:
        case peakToo: mainSet = normalise (Design::makePeakFilter (sampleRate, f, quality, stageGain)); break;
        default: return false;
    }

    allpassSet = normalise (Design::makeAllPass (sampleRate, f, quality));
    return true;
}

// The gain is split evenly over the stages by taking its root: a factor of 4 at order 2 gives 2
// per section, and 2 * 2 is 4 again. The three plain values are stored without a glide; only the
// coefficients move gradually.
void FilterBand::setParameters (double sampleRate, float frequencyHz, float quality, float gainFactor)
{
    if (juce::exactlyEqual (sampleRate, 0.0))
        return;

    enabled = true;
    set = true;
    frequency.setCurrentAndTargetValue (frequencyHz);
    q.setCurrentAndTargetValue (quality);
    gain.setCurrentAndTargetValue (gainFactor);

    // The band is already marked as set and enabled here, so with a zero frequency or Q it runs on
    // with its earlier coefficients.
    if (juce::exactlyEqual (frequencyHz, 0.0f) || juce::exactlyEqual (quality, 0.0f))
        return;

    const juce::ScopedLock sl (lock);
    // Designed in double precision: single-precision sections near 20 Hz turn unstable at 176.4 and 192 kHz.
    const double stageGain = std::pow ((double) gainFactor, 1.0 / stagesOf (order.load()));
    Coefficients mainSet {}, allpassSet {};

    if (design (type, sampleRate, frequencyHz, quality, stageGain, mainSet, allpassSet))
        setTargets (mainSet, allpassSet);
}

void FilterBand::setTargets (const Coefficients& mainSet, const Coefficients& allpassSet)
{
    // Stages beyond the current order get the targets too. Their ramps stand still until the order
    // rises and they first run, and then they glide to the latest design.
    for (int s = 0; s < maxStages; ++s)
    {
        for (int c = 0; c < usedCoefficients; ++c)
        {
            main.ramps[s][(size_t) c].setTargetValue (mainSet[(size_t) c]);
            allpass.ramps[s][(size_t) c].setTargetValue (allpassSet[(size_t) c]);
        }
    }

    responseDirty = true;
}

// Only the ramps jump here. The coefficients in use differ from the new targets until the next
// run, where isGliding notices the difference and runStage takes the targets over on the first
// sample.
void FilterBand::jumpToTargets()
{
    for (auto* cascade : { &main, &allpass })
        for (auto& stage : cascade->ramps)
            for (auto& ramp : stage)
                ramp.setCurrentAndTargetValue (ramp.getTargetValue());
}

double FilterBand::magnitudeOf (const Coefficients& c, double hz, double sampleRate)
{
    // The section's transfer function is evaluated on the unit circle, with z1 as a delay of one
    // sample and z2 of two. At 0 Hz both are 1, which leaves (b0 + b1 + b2) / (1 + a1 + a2).
    const double w = juce::MathConstants<double>::twoPi * hz / sampleRate;
    const std::complex<double> z1 = std::polar (1.0, -w), z2 = z1 * z1;
    const auto numerator = c[0] + c[1] * z1 + c[2] * z2;
    const auto denominator = 1.0 + c[3] * z1 + c[4] * z2;
    return std::abs (denominator) > 0.0 ? std::abs (numerator) / std::abs (denominator) : 0.0;
}

void FilterBand::process (juce::AudioBuffer<float>& buffer)
{
    runCascade (main, buffer);
}

// This borrows the same work buffer as process, so the two must never overlap in time. Filter
// states and ramps are separate: the all-pass glides only advance when this is called.
void FilterBand::processAllpass (juce::AudioBuffer<float>& buffer)
{
    runCascade (allpass, buffer);
}

namespace
{
/** One sample through one section, transposed direct form II. */
inline double filterSample (double input, const std::array<double, 5>& k, std::array<double, 2>& state) noexcept
{
    // The order matters: the first state takes the old second state before that one is
    // overwritten.
    const double output = (input * k[0]) + state[0];
    state[0] = (input * k[1]) - (output * k[3]) + state[1];
    state[1] = (input * k[2]) - (output * k[4]);
    return output;
}

/** State values of denormal size become 0 after each run, so a decaying filter never turns slow. */
inline void snapStateToZero (std::array<double, 2>& state) noexcept
{
    for (auto& value : state)
        juce::dsp::util::snapToZero (value);
}
} // namespace

bool FilterBand::isChannelUsed (int channel) const
{
    // A channel switched off is skipped by the filter loops, but still copied into the work buffer
    // and back, so it passes through unfiltered.
    return channel == 0 ? useLeft.load() : channel == 1 ? useRight.load() : true;
}

void FilterBand::runCascade (Cascade& cascade, juce::AudioBuffer<float>& buffer)
{
    // A band that is off or was never set leaves the audio as it is, and its ramps and states
    // stand still.
    if (! set || ! enabled)
        return;

    const int numSamples = buffer.getNumSamples();
    const int numChannels = juce::jmin (2, buffer.getNumChannels());

    if (numSamples == 0 || numChannels == 0)
        return;

    // A block longer than the work buffer made in prepare runs in pieces of its length, so that no block,
    // however long, resizes it on the audio thread.
    for (int start = 0; start < numSamples; start += workLength)
    {
        // With 10000 samples the pieces are 4096, 4096 and 1808 long. Each is a view onto the
        // caller's memory, so writing to it writes the caller's buffer.
        const int length = juce::jmin (workLength, numSamples - start);
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), numChannels, start, length);
        runCascadePiece (cascade, piece);
    }
}

void FilterBand::runCascadePiece (Cascade& cascade, juce::AudioBuffer<float>& buffer)
{
    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();

    work.makeCopyOf (buffer, true);
    const int stages = stagesOf (order.load());
    bool anyGliding = false;

    // Only the active stages are asked; a pending glide in a stage beyond the order does not hold
    // up the fast path.
    for (int s = 0; s < stages && ! anyGliding; ++s)
        anyGliding = isGliding (cascade, s);

    if (anyGliding)
    {
        for (int s = 0; s < stages; ++s)
            runStage (cascade, s, numChannels, numSamples);
    }
    else
    {
        // Settled, every stage runs in one pass per channel: the same arithmetic as stage after stage, in a
        // fraction of the time, because the stages' sums no longer wait for each other.
        switch (stages)
        {
            case 1: filterSettled<1> (cascade, numChannels, numSamples); break;
            case 2: filterSettled<2> (cascade, numChannels, numSamples); break;
            case 3: filterSettled<3> (cascade, numChannels, numSamples); break;
            case 4: filterSettled<4> (cascade, numChannels, numSamples); break;
            case 5: filterSettled<5> (cascade, numChannels, numSamples); break;
            case 6: filterSettled<6> (cascade, numChannels, numSamples); break;
            case 7: filterSettled<7> (cascade, numChannels, numSamples); break;
            default: filterSettled<maxStages> (cascade, numChannels, numSamples); break;
        }
    }

    // The piece has the same size as the work buffer, so this copy converts back to float in
    // place. With a different size the view would be given storage of its own and the caller would
    // not get the result.
    buffer.makeCopyOf (work, true);

    // A resonance that ran past the float range would ring on in the state for good: the band starts afresh.
    if (holdsNonFinite (buffer, numSamples))
    {
        // The states of every stage and both channels are dropped and this whole piece is
        // silenced, even if one channel alone overflowed. Coefficients and ramps stay, so the next
        // piece filters normally.
        cascade.state = {};
        buffer.clear();
    }
}

bool FilterBand::isGliding (const Cascade& cascade, int stage) const
{
    const auto& ramps = cascade.ramps[stage];
    const auto& coefficients = cascade.coefficients[(size_t) stage];

    // A ramp at rest is not enough: after a jump or a prepare the coefficient in use can still
    // differ from the target, and runStage has to run once to copy it over.
    for (int c = 0; c < usedCoefficients; ++c)
        if (ramps[(size_t) c].isSmoothing()
            || ! juce::exactlyEqual (coefficients[(size_t) c], ramps[(size_t) c].getTargetValue()))
            return true;

    return false;
}

namespace
{
/** Every stage of the cascade, sample by sample, for one or two channels at once. */
template <size_t stages, int lanes>
void filterLanes (double* const* x, std::array<std::array<double, 2>, stages>* laneStates,
                  const std::array<std::array<double, 5>, FilterBand::maxStages>& k, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
    {
        // The lanes are independent, so taking them in turn at each sample gives the same result
        // as one whole channel after the other.
        for (int lane = 0; lane < lanes; ++lane)
        {
            double v = x[lane][i];

            for (size_t s = 0; s < stages; ++s)
                v = filterSample (v, k[s], laneStates[lane][s]);

            x[lane][i] = v;
        }
    }
}
} // namespace

template <size_t stages>
void FilterBand::filterSettled (Cascade& cascade, int numChannels, int numSamples)
{
    double* x[2] {};
    int channelOf[2] {};
    int lanes = 0;

    // The channels in use are packed together: with the left one switched off, lane 0 is channel
    // 1. channelOf remembers this for reading and writing the states. With no channel in use
    // nothing is filtered.
    for (int ch = 0; ch < numChannels; ++ch)
    {
        if (isChannelUsed (ch))
        {
            x[lanes] = work.getWritePointer (ch);
            channelOf[lanes++] = ch;
        }
    }

    std::array<std::array<double, 2>, stages> laneStates[2];

    for (int lane = 0; lane < lanes; ++lane)
        for (size_t s = 0; s < stages; ++s)
            laneStates[lane][s] = cascade.state[s][(size_t) channelOf[lane]];

    if (lanes == 2)
        filterLanes<stages, 2> (x, laneStates, cascade.coefficients, numSamples);
    else if (lanes == 1)
        filterLanes<stages, 1> (x, laneStates, cascade.coefficients, numSamples);

    // The loops worked on copies of the states, so they must go back to their channels, or the
    // next block would start from old values and click.
    for (int lane = 0; lane < lanes; ++lane)
    {
        for (size_t s = 0; s < stages; ++s)
        {
            snapStateToZero (laneStates[lane][s]);
            cascade.state[s][(size_t) channelOf[lane]] = laneStates[lane][s];
        }
    }
}

void FilterBand::runStage (Cascade& cascade, int stage, int numChannels, int numSamples)
{
    auto& ramps = cascade.ramps[stage];
    auto& coefficients = cascade.coefficients[(size_t) stage]; // shared by both channels

    if (! isGliding (cascade, stage))
    {
        filterSegment (cascade, stage, numChannels, 0, numSamples);
        return;
    }

    // While the coefficients glide the stage runs in pieces of at least ten samples, each with the
    // coefficients reached at its end.
    int segmentStart = 0;

    // The ramps advance once per sample for both channels together. In a block of 512 samples a
    // fresh 441-step glide gives 44 pieces of ten samples; the last 72 samples then run as one
    // piece with the final coefficients.
    for (int k = 0; k < numSamples; ++k)
    {
        bool changed = false;

        for (int c = 0; c < usedCoefficients; ++c)
        {
            auto& ramp = ramps[(size_t) c];

            if (ramp.isSmoothing() || ! juce::exactlyEqual (coefficients[(size_t) c], ramp.getTargetValue()))
            {
                coefficients[(size_t) c] = ramp.getNextValue();
                changed = true;
            }
        }

        const int length = k + 1 - segmentStart;

        // The end of the block always closes the open piece, however short, so no sample stays
        // unfiltered.
        if ((changed && length >= shortestGlidingSegment) || k == numSamples - 1)
        {
            filterSegment (cascade, stage, numChannels, segmentStart, length);
            segmentStart = k + 1;
        }
    }
}

void FilterBand::filterSegment (Cascade& cascade, int stage, int numChannels, int start, int length)
{
    auto* const* channels = work.getArrayOfWritePointers();
    const auto& k = cascade.coefficients[(size_t) stage];

    for (int ch = 0; ch < numChannels; ++ch)
    {
        if (! isChannelUsed (ch))
            continue;

        // The state carries over from one piece to the next, so cutting a block into pieces leaves
        // no gap in the filter's memory.
        auto& state = cascade.state[(size_t) stage][(size_t) ch];
        double* x = channels[ch] + start;

        for (int i = 0; i < length; ++i)
            x[i] = filterSample (x[i], k, state);

        snapStateToZero (state);
    }
}

void FilterBand::updateQRange()
{
    auto* param = qParam.get();

    if (param == nullptr)
        return;

    const bool steep = type == lowPass || type == highPass;
    // The limit shrinks with the stage count, as every section has the same Q: order 4 allows up
    // to 3 and order 8 up to 1.5.
    param->setRange (0.1f, steep ? 12.0f / (float) stagesOf (order.load()) : 12.0f);
}

} // namespace tarnwick
