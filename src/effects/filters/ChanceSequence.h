#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <atomic>

namespace tarnwick
{

/** Sixteen step probabilities and the random generator that draws against them, for the step effects.

    Threads: the editor writes the probabilities on the message thread and the audio thread reads them, one
    float at a time; only the audio thread draws from the generator and sets the current step.
*/
struct ChanceSequence
{
    static constexpr int numSteps = 16;

    ChanceSequence() { random.setSeedRandomly(); }

    /** The chance that step k opens; 0 for a step outside the sixteen. */
    float probabilityOf (int step) const
    {
        return step >= 0 && step < numSteps ? probabilities[(size_t) step].load (std::memory_order_relaxed) : 0.0f;
    }

    /** Draws for a step: true with the step's probability. */
    bool draw (int step) { return probabilityOf (step) > random.nextFloat(); }

    juce::Colour stepColour { 0xff00008b };   // opaque dark blue
    juce::Colour activeColour { 0xffffa500 }; // opaque orange
    std::array<std::atomic<float>, numSteps> probabilities {};
    juce::Random random;
    std::atomic<int> currentStep { -1 }; // the last step that opened
};

} // namespace tarnwick
