#include "dsp/BlockBuffer.h"

namespace tarnwick
{

void prepareBlockBuffer (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
{
    // A fresh allocation through setSize itself, which counts as every later setSize does.
    juce::AudioBuffer<float> sized;
    sized.setSize (numChannels, juce::jmax (0, numSamples));
    sized.clear();
    buffer = std::move (sized);
}

void fitBlockBuffer (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
{
    if (buffer.getNumChannels() == numChannels && buffer.getNumSamples() == numSamples)
        return;

    buffer.setSize (numChannels, juce::jmax (0, numSamples), false, true, true);
}

} // namespace tarnwick
