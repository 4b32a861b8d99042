#include "core/shared/ProgramConstants.h"

namespace tarnwick
{

float computeSpectrumMelSkew()
{
    const auto ratio = ((float) melMid - (float) melMin) / ((float) melMax - (float) melMin);
    return (float) (std::log (0.5) / (double) std::log (ratio));
}

float convertSpectrumFullRange_Mel (float, float, float proportion)
{
    auto p = juce::jlimit (0.0f, 1.0f, proportion);

    if (! juce::exactlyEqual (spectrumMelSkew, 1.0f))
        p = std::pow (p, 1.0f / spectrumMelSkew);

    const auto mel = melMin + (melMax - melMin) * (double) p;
    return (float) ((std::pow (10.0, mel / 2595.0) - 1.0) * 700.0);
}

float convertSpectrumNormalized_Mel (float, float, float hz)
{
    const auto mel = 2595.0 * std::log10 ((double) hz / 700.0 + 1.0);

    if (std::isnan (mel))
        return 0.0f; // far below the scale, or no frequency at all

    auto n = juce::jlimit (0.0f, 1.0f, (float) ((mel - melMin) / (melMax - melMin)));

    if (! juce::exactlyEqual (spectrumMelSkew, 1.0f))
        n = std::pow (n, spectrumMelSkew);

    return n;
}

float buttonSnap (float, float, float value)
{
    return value >= 0.5f ? 1.0f : 0.0f;
}

} // namespace tarnwick
