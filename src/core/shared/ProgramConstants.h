#pragma once

#include "core/platform/Folders.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace tarnwick
{

/** The constants that the whole program shares: its folders (core/platform/Folders.h), the maker's short
    name, the file types it recognises, and two parameter ranges. All are read-only once made. */

inline const juce::String makerWord { "Bellmoor" };

/** Extensions with their dot, in the order that file choosers and scanners offer them. */
inline const juce::StringArray audioFileExtensions { ".wav", ".aif", ".aiff", ".flac", ".mp3" };
inline const juce::StringArray imageFileExtensions { ".jpg", ".jpeg", ".png" };

inline double melFromHz (double hz)
{
    return 2595.0 * std::log10 (1.0 + hz / 700.0);
}

/** The mel scale's ends and middle for spectrum views and frequency controls: 20 Hz, 800 Hz, 20 kHz. */
inline const double melMin = melFromHz (20.0);
inline const double melMax = melFromHz (20000.0);
inline const double melMid = melFromHz (800.0);

/** The skew that puts 800 Hz in the middle of the mel range (about 0.4558). The ratio and its logarithm
    are taken in single precision, as the ranges that use it compute them. */
float computeSpectrumMelSkew();
inline const float spectrumMelSkew = computeSpectrumMelSkew();

/** Proportion 0..1 to Hz along the skewed mel scale; start and end are ignored, the scale is fixed. */
float convertSpectrumFullRange_Mel (float start, float end, float proportion);

/** Hz to proportion 0..1, the inverse of the above; below 20 Hz gives 0, above 20 kHz gives 1. */
float convertSpectrumNormalized_Mel (float start, float end, float hz);

/** 1 from 0.5 up, else 0. */
float buttonSnap (float start, float end, float value);

/** 20 Hz to 20 kHz on the mel scale, with 800 Hz at the centre. */
inline const juce::NormalisableRange<float> spectrumMelRange { 20.0f, 20000.0f, convertSpectrumFullRange_Mel,
                                                               convertSpectrumNormalized_Mel };

/** 0..1 that snaps to off or on. */
inline const juce::NormalisableRange<float> buttonRange { 0.0f, 1.0f, nullptr, nullptr, buttonSnap };

} // namespace tarnwick
