#pragma once

#include <juce_dsp/juce_dsp.h>

namespace tarnwick
{

/** JUCE's half-band FIR oversampling, which skips its filters while silence passes through filters that hold
    only silence: their output would be silence too, so the result is the same and costs next to nothing.
    An idle processor spends most of its time here otherwise.

    Threads: one at a time, the audio thread once playing (initProcessing allocates).
*/
class QuietOversampler
{
public:
    QuietOversampler (size_t numChannels, size_t factorLog2);

    void initProcessing (size_t maximumBlockSize);

    /** Upsamples a block into the oversampler's own buffer and returns it, for processing in place. */
    juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<const float>& input);

    /** Downsamples the block that processSamplesUp returned into output. */
    void processSamplesDown (juce::dsp::AudioBlock<float>& output);

private:
    static bool isSilent (const juce::dsp::AudioBlock<const float>& block);

    juce::dsp::Oversampling<float> oversampling;
    juce::dsp::AudioBlock<float> stageBuffer;   // the longest block that the filters returned: their own buffer
    juce::dsp::AudioBlock<float> lastUpsampled; // what processSamplesUp returned last
    int memorySamples = 0; // host samples after which silence has left the filters silent, with room to spare
    int quietIn = 0, quietOut = 0;
};

} // namespace tarnwick
