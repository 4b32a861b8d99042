#pragma once

#include "core/processor/InternalPlugin.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace tarnwick::testing
{

/** A stereo block of a sine, both channels alike, continuing from `offset` samples. */
inline juce::AudioBuffer<float> sineBlock (double hz, float amplitude, int numSamples, double rate = 48000.0,
                                           int offset = 0)
{
    juce::AudioBuffer<float> block (2, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto v = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hz * (offset + i) / rate);
        block.setSample (0, i, v);
        block.setSample (1, i, v);
    }

    return block;
}

/** Runs a processor's own step on a block, as its base does once per block. */
inline void runOwnStep (InternalPlugin& processor, juce::AudioBuffer<float> block)
{
    juce::MidiBuffer midi;
    processor.processInternal (block, midi);
}

/** The point of a path with the smallest y: the curve's highest point on screen. */
inline juce::Point<float> highestPoint (const juce::Path& path)
{
    juce::Point<float> best { 0.0f, std::numeric_limits<float>::max() };

    for (juce::Path::Iterator it (path); it.next();)
        if (it.elementType == juce::Path::Iterator::lineTo && it.y1 < best.y)
            best = { it.x1, it.y1 };

    return best;
}

/** How many pixels of an image are not fully transparent. */
inline int visiblePixels (const juce::Image& image, juce::Rectangle<int> area)
{
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                ++count;

    return count;
}

/** The largest alpha of an image's pixels, 0..255. */
inline int largestAlpha (const juce::Image& image)
{
    int largest = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            largest = juce::jmax (largest, (int) image.getPixelAt (x, y).getAlpha());

    return largest;
}

} // namespace tarnwick::testing
