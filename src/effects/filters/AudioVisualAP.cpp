/*
 * Passes the audio through unchanged while handing a copy of it to an FFT analyser. prepare sizes
 * the analyser and the copy, and processInternal then fills the copy for each block, runs the
 * analyser on it and starts the history's thread if it is not yet running. A block without
 * channels or without a valid shared sample rate skips all of this.
 */
#include "effects/filters/AudioVisualAP.h"

#include "core/hosting/InternalPluginTypes.h"
#include "core/shared/MySharedData.h"
#include "dsp/BlockBuffer.h"

namespace tarnwick
{

namespace
{
constexpr int requestedFFTSize = 4000; // rounded up to 4096
} // namespace

AudioVisualAP::AudioVisualAP() : BuiltInEffect()
{
    analyser.setFFTSize (requestedFFTSize);
    analyser.ringEnabled = true;
    typeId = InternalPluginType::audioVisual;
    registerParameters();
}

AudioVisualAP::~AudioVisualAP()
{
    stopWorkers();
}

void AudioVisualAP::setPlayHead (juce::AudioPlayHead* newPlayHead)
{
    InternalPlugin::setPlayHead (newPlayHead);
    analyser.setPlayHead (newPlayHead);
}

void AudioVisualAP::prepare (double rate, int samplesPerBlock)
{
    analyser.prepareToPlay (rate, samplesPerBlock);
    prepareBlockBuffer (analyserCopy, 2, samplesPerBlock);
}

void AudioVisualAP::processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    if (! (sharedData->deviceSetup.sampleRate > 0.0) || buffer.getNumChannels() == 0)
        return;

    const int n = buffer.getNumSamples();
    analyserCopy.setSize (2, n, false, false, true);

    // Both channels of the copy are filled whatever the input width: for a mono block, min (1, 1 -
    // 1) is 0, so channel 0 is copied twice.
    for (int c = 0; c < 2; ++c)
        analyserCopy.copyFrom (c, 0, buffer, juce::jmin (c, buffer.getNumChannels() - 1), 0, n);

    analyser.processBlock (analyserCopy, midi);

    if (! history.isThreadRunning())
        history.startThread();
}

void AudioVisualAP::loadCustomState (juce::ValueTree)
{
    sendChangeMessage();
}

} // namespace tarnwick
