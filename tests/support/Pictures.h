#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace tarnwick::testing
{

/** Pixels that differ between two images of the same size; -1 when the sizes differ. */
inline int differingPixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return -1;

    int count = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                ++count;

    return count;
}

/** The largest difference of any colour component (alpha included) between two images of the same size. */
inline int largestColourDifference (const juce::Image& a, const juce::Image& b)
{
    jassert (a.getBounds() == b.getBounds());
    int most = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);

            for (auto [u, v] : { std::pair { p.getRed(), q.getRed() },
                                 { p.getGreen(), q.getGreen() },
                                 { p.getBlue(), q.getBlue() },
                                 { p.getAlpha(), q.getAlpha() } })
                most = std::max (most, std::abs ((int) u - (int) v));
        }

    return most;
}

/** Two images of the same size with the same pixels. */
inline bool samePictures (const juce::Image& a, const juce::Image& b)
{
    return differingPixels (a, b) == 0;
}

} // namespace tarnwick::testing
