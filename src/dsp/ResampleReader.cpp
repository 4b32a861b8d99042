#include "dsp/ResampleReader.h"

#include <cmath>

namespace tarnwick
{

ResampleReader::ResampleReader() : antiAliasCoefficients (new juce::dsp::IIR::Coefficients<float> (1, 0, 1, 0))
{
    jumps.reserve (64);

    for (auto& f : antiAliasFilters)
        f.coefficients = antiAliasCoefficients;
}

void ResampleReader::prepare (int newSampleRate)
{
    position = 0;
    fraction = 0.0f;

    if (newSampleRate == 0)
        return;

    if (! juce::exactlyEqual ((float) newSampleRate, sampleRate))
    {
        sampleRate = (float) newSampleRate;
        using Coefficients = juce::dsp::IIR::Coefficients<float>;

        for (int f = 0; f < (int) shelfFrequencies.size(); ++f)
            for (int c = 0; c < 2; ++c)
            {
                const auto i = (size_t) shelfIndex (f, c);
                lowShelves[i].coefficients =
                    Coefficients::makeLowShelf (sampleRate, shelfFrequencies[(size_t) f], 0.70710677f, 0.5f);
                highShelves[i].coefficients =
                    Coefficients::makeHighShelf (sampleRate, shelfFrequencies[(size_t) f], 0.70710677f, 0.5f);
                lowShelves[i].reset();
                highShelves[i].reset();
            }
    }

    setRate (1.0f);
    reset();
}

void ResampleReader::setRate (float newRatio)
{
    if (juce::exactlyEqual (newRatio, ratio))
        return;

    ratio = currentRate = newRatio;

    if (sampleRate <= 0.0f)
        return;

    // A first-order Butterworth low-pass at the output's Nyquist frequency, in source samples; kept just
    // below the source's own Nyquist frequency, where the design has no solution.
    const auto cutoff = sampleRate * (newRatio > 1.0f ? 0.5f / newRatio : 0.5f * newRatio);
    *antiAliasCoefficients = juce::dsp::IIR::ArrayCoefficients<float>::makeFirstOrderLowPass (
        sampleRate, juce::jlimit (1.0f, sampleRate * 0.499f, cutoff));
}

void ResampleReader::reset()
{
    fraction = 0.0f;
    previous = {};
    current = {};

    for (auto& f : antiAliasFilters)
        f.reset();

    for (int f = 0; f < 2; ++f)
        for (int c = 0; c < 2; ++c)
        {
            lowShelves[(size_t) shelfIndex (f, c)].reset();
            highShelves[(size_t) shelfIndex (f, c)].reset();
        }
}

void ResampleReader::resampleBuffer (juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& destination)
{
    const auto sourceLength = source.getNumSamples();
    const auto length = destination.getNumSamples();

    if (length == 0 || sourceLength == 0)
        return;

    const auto step = (float) (sourceLength - 1) / (float) length;
    setRate (step);
    reset();

    const auto channels = std::min ({ 2, source.getNumChannels(), destination.getNumChannels() });

    auto lowPass = [this] (juce::AudioBuffer<float>& buffer)
    {
        for (int c = 0; c < std::min (2, buffer.getNumChannels()); ++c)
        {
            auto& filter = antiAliasFilters[(size_t) c];
            auto* samples = buffer.getWritePointer (c);

            for (int i = 0; i < buffer.getNumSamples(); ++i)
                samples[i] = filter.processSample (samples[i]);

            filter.snapToZero();
        }
    };

    if (antiAlias && step > fastRate)
        lowPass (source);

    for (int c = 0; c < channels; ++c)
    {
        const auto* in = source.getReadPointer (c);
        auto* out = destination.getWritePointer (c);

        for (int j = 0; j < length; ++j)
        {
            if (juce::Thread::currentThreadShouldExit())
                return;

            const auto x = (double) j * step;
            const auto above = (int) std::ceil (x);

            if (above >= sourceLength)
                break;

            const auto below = (int) x;
            out[j] = in[below] + (float) (x - below) * (in[above] - in[below]);
        }
    }

    if (antiAlias && step <= fastRate)
        lowPass (destination);
}

float ResampleReader::readModulated (const juce::AudioBuffer<float>& ring, juce::AudioBuffer<float>& destination,
                                     const float* rates, float start, int count)
{
    const auto ringLength = ring.getNumSamples();
    const auto channels = std::min ({ 2, ring.getNumChannels(), destination.getNumChannels() });
    count = std::min (count, destination.getNumSamples());
    jumpCount = 0;
    double readPosition = start;

    for (int e = 0; e < count; ++e)
    {
        const auto rate = rates[e];

        if (std::abs (rate) > 64.0f)
        {
            fadeGain = 0.0f;

            if (jumpCount < (int) jumps.size())
                jumps[(size_t) jumpCount] = (float) e;
            else
                jumps.push_back ((float) e);

            ++jumpCount;
        }
        else if (fadeGain < 1.0f)
        {
            fadeGain += 0.001f;
        }

        if (readPosition >= 0.0 && readPosition < ringLength)
        {
            const auto index = (int) readPosition;
            const auto f = (float) (readPosition - index);

            for (int c = 0; c < channels; ++c)
            {
                const auto* in = ring.getReadPointer (c);
                auto s = in[index];

                if (! juce::exactlyEqual (f, 0.0f))
                {
                    const auto neighbour =
                        rate > 0.0f ? (index + 1) % ringLength : (index - 1 + ringLength) % ringLength;
                    s += (rate > 0.0f ? f : 1.0f - f) * (in[neighbour] - s);
                }

                destination.setSample (c, e, s * fadeGain);
            }
        }

        readPosition += rate;

        if (readPosition < 0.0)
            readPosition += ringLength;

        readPosition = std::fmod (readPosition, (double) std::max (1, ringLength));
    }

    return (float) (readPosition - std::floor (readPosition));
}

float ResampleReader::readWithRates (const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& destination,
                                     std::span<const float> rates, float start)
{
    const juce::ScopedNoDenormals noDenormals;

    if (rates.empty())
        return start;

    const auto sourceLength = source.getNumSamples();
    const auto channels = std::min ({ 2, source.getNumChannels(), destination.getNumChannels() });
    const auto count = std::min ((int) rates.size(), destination.getNumSamples());
    double p = start;
    auto filtered = (int) (rates[0] < 0.0f ? std::floor (start) : std::ceil (start));

    // Passes the source samples from the filtered index up to target through the anti-alias filters.
    auto catchUp = [&] (int target, int direction)
    {
        auto q = filtered;

        for (int c = 0; c < channels; ++c)
        {
            const auto* in = source.getReadPointer (c);
            q = filtered;

            for (; direction > 0 ? q <= target : q >= target; q += direction)
            {
                if (q < 0 || q >= sourceLength)
                    break;

                if (c == 0)
                    lastInput = in[q];

                previous[(size_t) c] = current[(size_t) c];
                current[(size_t) c] = antiAliasFilters[(size_t) c].processSample (in[q]);
            }
        }

        filtered = q;
    };

    for (int k = 0; k < count; ++k)
    {
        const auto g = rates[(size_t) k];

        if (std::abs (ratio - g) >= 0.005f && std::abs (g) >= 0.01f)
            setRate (std::abs (g));

        const bool forward = g >= 0.0f;
        const auto direction = forward ? 1 : -1;
        const auto ahead = forward ? (int) std::floor (p) + 1 : (int) std::ceil (p) - 1;
        const auto behind = ahead - direction;
        const auto weight = (float) (forward ? p - std::floor (p) : std::ceil (p) - p);
        const bool downsampling = ratio > fastRate;

        if (downsampling)
            catchUp (ahead, direction);

        for (int c = 0; c < channels; ++c)
        {
            if (! downsampling)
            {
                if (ahead < 0 || ahead >= sourceLength)
                    continue;

                const auto* in = source.getReadPointer (c);
                previous[(size_t) c] = in[juce::jlimit (0, sourceLength - 1, behind)];
                current[(size_t) c] = in[ahead];

                if (c == 0)
                    lastInput = in[ahead];
            }

            auto y = previous[(size_t) c] + weight * (current[(size_t) c] - previous[(size_t) c]);

            if (std::abs (y) > 100.0f)
                y = 0.0f;

            if (antiAlias && ! downsampling)
            {
                y = antiAliasFilters[(size_t) c].processSample (y);
                current[(size_t) c] = y;

                if (std::abs (y) > 100.0f)
                {
                    reset();
                    y = 0.0f;
                }
            }

            destination.addSample (c, k, y);
        }

        p += g;
    }

    const auto last = rates[(size_t) count - 1];

    if (ratio > fastRate && ! juce::exactlyEqual (last, 0.0f))
    {
        const bool whole = juce::exactlyEqual (p, std::floor (p));
        const auto target =
            last > 0.0f ? (int) std::floor (p) - (whole ? 1 : 0) : (int) std::ceil (p) + (whole ? 1 : 0);
        catchUp (target, last > 0.0f ? 1 : -1);
    }

    return (float) p;
}

} // namespace tarnwick
