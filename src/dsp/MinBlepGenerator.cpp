#include "dsp/MinBlepGenerator.h"

#include "dsp/TableReader.h"

#include <cmath>
#include <complex>

namespace tarnwick
{

namespace
{
constexpr int sharedOverSampling = 8;
constexpr int sharedZeroCrossings = 10;
constexpr int sharedLength = sharedZeroCrossings * 2 * sharedOverSampling + 1; // 161

using Spectrum = std::vector<std::complex<double>>;

/** A direct transform: the table is small and built once, so no FFT is needed. */
Spectrum transform (const Spectrum& input, bool inverse)
{
    const auto n = input.size();
    const auto sign = inverse ? 1.0 : -1.0;
    Spectrum output (n);

    for (size_t bin = 0; bin < n; ++bin)
    {
        std::complex<double> sum;

        for (size_t k = 0; k < n; ++k)
            sum +=
                input[k]
                * std::polar (1.0, sign * 2.0 * juce::MathConstants<double>::pi * (double) (bin * k % n) / (double) n);

        output[bin] = inverse ? sum / (double) n : sum;
    }

    return output;
}

std::vector<float> buildSharedTable()
{
    constexpr int n = sharedLength;
    const auto pi = juce::MathConstants<double>::pi;
    Spectrum signal (n);

    // A Blackman-windowed sinc over 0.9 of the zero crossings on each side.
    for (int k = 0; k < n; ++k)
    {
        const auto x = -9.0 + 18.0 * k / (n - 1);
        const auto s = juce::exactlyEqual (x, 0.0) ? 1.0 : std::sin (pi * x) / (pi * x);
        const auto window = 0.42 - 0.5 * std::cos (2.0 * pi * k / (n - 1)) + 0.08 * std::cos (4.0 * pi * k / (n - 1));
        signal[(size_t) k] = s * window;
    }

    // Real cepstrum.
    auto spectrum = transform (signal, false);

    for (auto& bin : spectrum)
        bin = std::log (std::max (std::abs (bin), 1.0e-30));

    auto cepstrum = transform (spectrum, true);

    // Folding the cepstrum onto its causal half gives the minimum-phase version.
    Spectrum folded (n);
    folded[0] = cepstrum[0].real();

    for (int k = 1; k < n / 2; ++k)
        folded[(size_t) k] = 2.0 * cepstrum[(size_t) k].real();

    if (n % 2 == 0)
        folded[n / 2] = cepstrum[n / 2].real();

    spectrum = transform (folded, false);

    for (auto& bin : spectrum)
        bin = std::exp (bin);

    const auto minimumPhase = transform (spectrum, true);

    // Integrating the band-limited impulse gives the step; the table holds what is left of it to go.
    std::vector<double> step (n);
    double sum = 0.0;

    for (int k = 0; k < n; ++k)
        step[(size_t) k] = sum += minimumPhase[(size_t) k].real();

    std::vector<float> table (n);

    for (int k = 0; k < n; ++k)
        table[(size_t) k] = (float) (1.0 + (step[0] - step[(size_t) k]) / sum);

    const auto taper = n / 10.0;

    for (int f = 0; f < taper; ++f)
        table[(size_t) (int) (n - taper + f)] *= (float) (1.0 - f / (taper - 1.0));

    return table;
}
} // namespace

const std::vector<float>& MinBlepGenerator::getSharedTable()
{
    static const std::vector<float> table = buildSharedTable();
    return table;
}

MinBlepGenerator::MinBlepGenerator()
{
    const auto& shared = getSharedTable();
    correction.setSize (1, (int) shared.size());
    std::copy (shared.begin(), shared.end(), correction.getWritePointer (0));
}

int MinBlepGenerator::expectedCorrectionLength() const
{
    return (int) ((float) getSharedTable().size() / (ratio * 0.5f * overSampling));
}

void MinBlepGenerator::setRatio (float newRatio)
{
    ratio = juce::jlimit (0.001f, 1.0f, newRatio);

    const auto& shared = getSharedTable();
    const auto length = expectedCorrectionLength();
    const auto rate = ratio * 0.5f * overSampling;

    std::vector<float> below (shared.size());

    for (size_t k = 0; k < shared.size(); ++k)
        below[k] = shared[k] - 1.0f;

    std::vector<float> rates ((size_t) length, rate);
    correction.setSize (1, length);
    auto* out = correction.getWritePointer (0);

    TableReader reader;
    reader.reset (0.0f);
    reader.process (out, below.data(), (int) below.size(), 0.0, rates, false);

    for (int i = 0; i < length; ++i)
        out[i] += 1.0f;

    if (std::isnan (correction.getRMSLevel (0, 0, length)))
        correction.clear();
}

void MinBlepGenerator::addStep (Step step)
{
    const juce::ScopedLock sl (stepLock);

    if ((int) steps.size() > maxQueuedSteps)
        return;

    step.rate = ratio * overSampling;
    steps.push_back (step);
}

void MinBlepGenerator::clearSteps()
{
    const juce::ScopedLock sl (stepLock);
    steps.clear();
}

bool MinBlepGenerator::hasNoSteps() const
{
    const juce::ScopedLock sl (stepLock);
    return steps.empty();
}

int MinBlepGenerator::getNumSteps() const
{
    const juce::ScopedLock sl (stepLock);
    return (int) steps.size();
}

void MinBlepGenerator::applySteps (float* table, int length)
{
    const juce::ScopedLock sl (stepLock);
    const auto correctionLength = correction.getNumSamples();

    if (correctionLength != expectedCorrectionLength())
        return;

    const auto* shape = correction.getReadPointer (0);

    for (auto s = (int) steps.size() - 1; s >= 0; --s)
    {
        auto& step = steps[(size_t) s];
        const auto end = step.position + (float) length;

        if (end >= 0.0f)
        {
            if (! juce::exactlyEqual (step.height, 0.0f))
            {
                for (int f = 0; f < length; ++f)
                {
                    const auto g = step.position + (float) f;

                    if (g < 0.0f)
                        continue;

                    if (g >= (float) correctionLength)
                        break;

                    const auto index = (int) g;
                    const auto fraction = g - (float) index;
                    const auto value = index + 1 < correctionLength
                                           ? shape[index] + fraction * (shape[index + 1] - shape[index])
                                           : shape[index];
                    table[f] += step.height * value;
                }
            }

            if (end > (float) correctionLength)
            {
                steps.erase (steps.begin() + s);
                continue;
            }
        }

        step.position = end;
    }
}

} // namespace tarnwick
