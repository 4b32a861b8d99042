/*
 * Scales every channel by one gain, moving in a straight line across the block from the last
 * block's gain to the one now set, so a turned control makes no step at a block boundary.
 */
#include "core/processor/GainProcessor.h"

#include "core/hosting/InternalPluginTypes.h"
#include "dsp/GainRamp.h"

namespace tarnwick
{

namespace
{
constexpr float silenceDb = -100.0f;
constexpr float maxGainDb = 24.0f;
constexpr float defaultProportion = 100.0f / 124.0f; // 0 dB on the linear -100..24 scale

MidiParam& makeGainParameter()
{
    return *new MidiParam ("Gain", { 0.0f, 1.0f });
}
} // namespace

GainProcessor::GainProcessor()
    : InternalPlugin (BusesProperties()
                          .withInput ("In", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Out", juce::AudioChannelSet::stereo(), true)),
      gain (makeGainParameter())
{
    typeId = InternalPluginType::gain;

    // Registered here, as the other effects do, so that the processor owns it however it was made.
    params.add (&gain);
    gain.setUnits ("dB");
    gain.setCurrentRange (silenceDb, maxGainDb);
    gain.setSkewForCentre (0.0f);
    gain.setDefaultValue (defaultProportion, true);
    // Hosts only what is already in the list, so it has to follow params.add.
    registerParameters();
}

GainProcessor::~GainProcessor()
{
    stopWorkers();
}

void GainProcessor::processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const auto gainDb = gain.getPlainValue();
    // The lowest setting gives exactly 0; -20 dB gives 0.1.
    const auto target = gainDb > silenceDb ? std::pow (10.0f, gainDb * 0.05f) : 0.0f;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        applyGainRamp (buffer, channel, buffer.getNumSamples(), previousGain, target);

    // Stored after the loop, so that all channels ramp from the same starting gain.
    previousGain = target;
}

} // namespace tarnwick
