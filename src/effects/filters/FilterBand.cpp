#include "effects/filters/FilterBand.h"

namespace tarnwick
{

namespace
{
constexpr int shortestGlidingSegment = 10;

int stagesOf (int order)
{
    return juce::jlimit (1, FilterBand::maxStages, order);
}

/** JUCE's designs give b0 b1 b2 a0 a1 a2; a filter holds them divided by a0, without a0. */
FilterBand::Coefficients normalise (const std::array<double, 6>& raw)
{
    const double a0 = raw[3];
    const double inverse = juce::approximatelyEqual (a0, 0.0) ? 0.0 : 1.0 / a0;
    return { raw[0] * inverse, raw[1] * inverse, raw[2] * inverse, raw[4] * inverse, raw[5] * inverse, 0.0 };
}
} // namespace

FilterBand::FilterBand()
{
    for (auto* cascade : { &main, &allpass })
    {
        for (auto& stage : cascade->filters)
        {
            // A default filter passes its input; a band starts from the all-zero set, which is silent.
            juce::dsp::IIR::Coefficients<double>::Ptr silent (new juce::dsp::IIR::Coefficients<double>());

            for (auto& filter : stage)
            {
                filter.coefficients = silent;
                filter.reset();
            }
        }
    }

    usedCoefficients = juce::jmin (numCoefficients, (int) main.filters[0][0].coefficients->coefficients.size());
    prepare (44100.0);
}

void FilterBand::prepare (double sampleRate)
{
    const int steps = (int) (sampleRate / 100.0);

    for (auto* cascade : { &main, &allpass })
    {
        for (auto& stage : cascade->ramps)
        {
            for (auto& ramp : stage)
            {
                const auto from = (double) (float) ramp.getCurrentValue();
                const auto to = (double) (float) ramp.getTargetValue();
                ramp.reset (steps);
                ramp.setCurrentAndTargetValue (from);
                ramp.setTargetValue (to);
            }
        }
    }

    if (work.getNumChannels() != 2 || work.getNumSamples() != 4096)
        work.setSize (2, 4096);
}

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

void FilterBand::setParameters (double sampleRate, float frequencyHz, float quality, float gainFactor)
{
    if (juce::exactlyEqual (sampleRate, 0.0))
        return;

    enabled = true;
    set = true;
    frequency.setCurrentAndTargetValue (frequencyHz);
    q.setCurrentAndTargetValue (quality);
    gain.setCurrentAndTargetValue (gainFactor);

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

double FilterBand::magnitudeOf (const Coefficients& c, double hz, double sampleRate)
{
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

void FilterBand::processAllpass (juce::AudioBuffer<float>& buffer)
{
    runCascade (allpass, buffer);
}

void FilterBand::runCascade (Cascade& cascade, juce::AudioBuffer<float>& buffer)
{
    if (! set || ! enabled)
        return;

    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();

    if (numSamples == 0 || numChannels == 0)
        return;

    work.makeCopyOf (buffer, true);

    for (int s = 0; s < stagesOf (order.load()); ++s)
        runStage (cascade, s, juce::jmin (2, numChannels), numSamples);

    buffer.makeCopyOf (work, true);
}

void FilterBand::runStage (Cascade& cascade, int stage, int numChannels, int numSamples)
{
    auto& ramps = cascade.ramps[stage];
    auto* coefficients = cascade.filters[stage][0].coefficients->getRawCoefficients(); // shared by both channels

    bool moving = false;

    for (int c = 0; c < usedCoefficients && ! moving; ++c)
        moving = ramps[(size_t) c].isSmoothing()
                 || ! juce::exactlyEqual (coefficients[c], ramps[(size_t) c].getTargetValue());

    if (! moving)
    {
        filterSegment (cascade, stage, numChannels, 0, numSamples);
        return;
    }

    // While the coefficients glide the stage runs in pieces of at least ten samples, each with the
    // coefficients reached at its end.
    int segmentStart = 0;

    for (int k = 0; k < numSamples; ++k)
    {
        bool changed = false;

        for (int c = 0; c < usedCoefficients; ++c)
        {
            auto& ramp = ramps[(size_t) c];

            if (ramp.isSmoothing() || ! juce::exactlyEqual (coefficients[c], ramp.getTargetValue()))
            {
                coefficients[c] = ramp.getNextValue();
                changed = true;
            }
        }

        const int length = k + 1 - segmentStart;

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

    for (int ch = 0; ch < numChannels; ++ch)
    {
        if ((ch == 0 && ! useLeft) || (ch == 1 && ! useRight))
            continue;

        // The filter zeroes state values of denormal size after each call.
        juce::dsp::AudioBlock<double> block (channels + ch, 1, (size_t) start, (size_t) length);
        cascade.filters[stage][ch].process (juce::dsp::ProcessContextReplacing<double> (block));
    }
}

void FilterBand::updateQRange()
{
    auto* param = qParam.get();

    if (param == nullptr)
        return;

    const bool steep = type == lowPass || type == highPass;
    param->setRange (0.1f, steep ? 12.0f / (float) stagesOf (order.load()) : 12.0f);
}

} // namespace tarnwick
