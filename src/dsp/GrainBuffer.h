#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <limits>

namespace tarnwick
{

/** Covers the jumps of a delay line's read head: a grain that continues the old read path, fading out, is
    written into a stereo ring and mixed into the output once, while the dry signal is ducked and recovers.

    Threads: one thread at a time (the audio thread of its owner).
*/
class GrainBuffer
{
public:
    GrainBuffer();

    /** Sets the grain length; the ring becomes ten grains long and is cleared. Allocates when the ring's
        size changes, so call it from prepare. */
    void setGrainLength (int samples);
    int getGrainLength() const { return grainLength; }

    /** Writes a grain read from source at rate from position start, fading from level down to silence in dB,
        placed offset samples after the next sample to be mixed out. Ducks the dry signal in any case.

        A grain overwrites what lies under it. When the caller knows that a later grain will write over all of
        this one from some sample on, it passes that sample as mostSamples: the rest is not written, and what
        is mixed out stays the same. */
    void addGrain (double start, const juce::AudioBuffer<float>& source, float level, float rate, int offset,
                   int mostSamples = std::numeric_limits<int>::max());

    /** The number of samples a grain from start would last in source. */
    int lengthOf (double start, const juce::AudioBuffer<float>& source) const;

    /** Whether a grain from start at rate and level writes each of its first count samples, safely within
        source: then nothing it lies over there is heard. */
    bool writesFirstSamples (double start, const juce::AudioBuffer<float>& source, float level, float rate,
                             int count) const;

    /** Per sample: output = output x dry gain + the ring's sample, which is then used up. */
    void mixInto (juce::AudioBuffer<float>& buffer);

    /** Drops every grain not yet mixed out. */
    void clear() { ring.clear(); }

    /** The dry signal's present gain in dB. */
    float getDryGainDb() const { return dryGainDb.getCurrentValue(); }

private:
    static float gainOf (float dB) { return dB <= -100.0f ? 0.0f : std::pow (10.0f, dB / 20.0f); }

    juce::AudioBuffer<float> ring { 2, 20000 };
    int position = 0;
    int grainLength = 2000;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> dryGainDb { 0.0f };
};

} // namespace tarnwick
