#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <span>
#include <utility>
#include <vector>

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
        placed offset samples after the next sample to be mixed out. Ducks the dry signal in any case. */
    void addGrain (double start, const juce::AudioBuffer<float>& source, float level, float rate, int offset);

    /** Where a grain starts in its source, its rate and its place, as addGrain takes them. */
    struct Grain
    {
        double start = 0.0;
        float rate = 0.0f;
        int offset = 0;
    };

    /** The same as addGrain for each grain in turn, all at one level. Each grain writes over the ones before it
        wherever it lies, so this writes the grains from the last to the first and each sample of the ring
        only once, by the grain whose sample is heard: a read head that jumps at every sample (a noise LFO)
        starts a grain at each, and costs little more than one that seldom jumps. */
    void addGrains (std::span<const Grain> grains, const juce::AudioBuffer<float>& source, float level);

    /** Drops every grain not yet mixed out. */
    void clear() { ring.clear(); }

    /** Per sample: output = output x dry gain + the ring's sample, which is then used up. */
    void mixInto (juce::AudioBuffer<float>& buffer);

    /** The dry signal's present gain in dB. */
    float getDryGainDb() const { return dryGainDb.getCurrentValue(); }

private:
    static float gainOf (float dB) { return dB <= -100.0f ? 0.0f : std::pow (10.0f, dB / 20.0f); }

    /** Writes samples [from, to] of a grain, the read position standing before sample from. */
    void writeSamples (const juce::AudioBuffer<float>& source, double& readPosition, float rate, int from, int to,
                       int length, float levelDb, int offset);

    /** Takes the samples [first, last] of the block's grains into those already written. */
    void claim (int first, int last);

    juce::AudioBuffer<float> ring { 2, 20000 };

    // The stretches of the ring, counted from the next sample to be mixed out, that later grains of the block
    // being added have written: sorted, apart from each other. Room is kept so that adding seldom allocates.
    std::vector<std::pair<int, int>> claimed;
    int position = 0;
    int grainLength = 2000;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> dryGainDb { 0.0f };
};

} // namespace tarnwick
