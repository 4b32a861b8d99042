#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace tarnwick
{

/** Seeded damage to stored data, as a bad disk, a cut transfer or a crafted file would do it: bit flips,
    truncation, splices with other data, repeated or removed stretches, huge counts and sizes, and, for
    text, numbers replaced by values of other types or out of every range. The same seed gives the same
    damage. */
class Mutations
{
public:
    explicit Mutations (juce::int64 seed) : random (seed) {}

    /** A damaged copy of the bytes; others, when given, are spliced in now and then. */
    juce::MemoryBlock damage (const juce::MemoryBlock& original, const std::vector<juce::MemoryBlock>& others = {});

    /** A damaged copy of a text (XML, JSON): either edits that keep it text, or damage to its bytes. */
    juce::String damageText (const juce::String& original);

    juce::Random& getRandom() noexcept { return random; }

    /** How many cases a mutation test runs: the given number, or TARNWICK_MUTATIONS when set. */
    static int numberOfCases (int inCI);

private:
    juce::String editText (juce::String text);

    juce::Random random;
};

/** The process's peak resident memory so far, in megabytes. */
double peakMemoryMegabytes();

} // namespace tarnwick
