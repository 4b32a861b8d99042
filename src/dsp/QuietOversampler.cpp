#include "dsp/QuietOversampler.h"

#include <cmath>

namespace tarnwick
{

QuietOversampler::QuietOversampler (size_t numChannels, size_t factorLog2)
    : oversampling (numChannels, factorLog2, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, false)
{
    // Each stage holds fewer samples than twice the latency at its own rate; the factor and 8 spare a margin.
    const auto latency = (int) std::ceil (oversampling.getLatencyInSamples());
    memorySamples = 8 * (int) oversampling.getOversamplingFactor() * (latency + 1);
}

void QuietOversampler::initProcessing (size_t maximumBlockSize)
{
    oversampling.initProcessing (maximumBlockSize);
    stageBuffer = lastUpsampled = {};
    quietIn = quietOut = 0;
}

bool QuietOversampler::isSilent (const juce::dsp::AudioBlock<const float>& block)
{
    for (size_t c = 0; c < block.getNumChannels(); ++c)
    {
        const auto* samples = block.getChannelPointer (c);

        for (size_t i = 0; i < block.getNumSamples(); ++i)
            if (! juce::exactlyEqual (samples[i], 0.0f))
                return false;
    }

    return true;
}

juce::dsp::AudioBlock<float> QuietOversampler::processSamplesUp (const juce::dsp::AudioBlock<const float>& input)
{
    const auto n = (int) input.getNumSamples();
    const auto length = input.getNumSamples() * oversampling.getOversamplingFactor();
    const bool silent = isSilent (input);
    const bool skip = silent && quietIn >= memorySamples && stageBuffer.getNumSamples() >= length;
    quietIn = silent ? juce::jmin (quietIn + n, memorySamples) : 0;

    if (skip)
    {
        lastUpsampled = stageBuffer.getSubBlock (0, length);
        lastUpsampled.clear();
        return lastUpsampled;
    }

    lastUpsampled = oversampling.processSamplesUp (input);

    if (lastUpsampled.getNumSamples() > stageBuffer.getNumSamples())
        stageBuffer = lastUpsampled;

    return lastUpsampled;
}

void QuietOversampler::processSamplesDown (juce::dsp::AudioBlock<float>& output)
{
    const auto n = (int) output.getNumSamples();
    const bool silent = lastUpsampled.getNumSamples() == output.getNumSamples() * oversampling.getOversamplingFactor()
                        && isSilent (juce::dsp::AudioBlock<const float> (lastUpsampled));
    const bool skip = silent && quietOut >= memorySamples;
    quietOut = silent ? juce::jmin (quietOut + n, memorySamples) : 0;

    if (skip)
        output.clear();
    else
        oversampling.processSamplesDown (output);
}

} // namespace tarnwick
