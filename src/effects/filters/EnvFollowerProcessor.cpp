#include "effects/filters/EnvFollowerProcessor.h"

#include "core/shared/MySharedData.h"

namespace tarnwick
{

namespace
{
constexpr float floorDb = -100.0f;

MidiParam* makeProxy (const juce::String& id, MidiParam& linked, const juce::String& shownName)
{
    auto* param = new MidiParam (id, &linked);
    param->setDisplayName (shownName);
    return param;
}

MidiParam* makeThreshold()
{
    auto* param = new MidiParam ("Threshold", juce::NormalisableRange<float> { 0.0f, 1.0f });
    param->setCurrentRange (-100.0f, -6.0f);
    param->setSkewForCentre (-40.0f);
    param->setUnits ("dB");
    param->setPlainValue (-40.0f);
    return param;
}

MidiParam* makeMode()
{
    auto* param = new MidiParam ("Mode", juce::NormalisableRange<float> { 0.0f, 1.0f });
    param->buttonMode = MidiParam::toggleButton;
    param->setIntegerValues (true);
    param->setUnits ("");
    param->setPlainValue (0.0f);
    return param;
}
} // namespace

EnvFollowerProcessor::EnvFollowerProcessor()
    : BuiltInEffect(),
      mode (appendParameter (makeMode())),
      threshold (appendParameter (makeThreshold())),
      attack (appendParameter (makeProxy ("Attack", envelope.attack, "A"))),
      decay (appendParameter (makeProxy ("Decay", envelope.decay, "D"))),
      sustain (appendParameter (makeProxy ("Sustain", envelope.sustain, "S"))),
      release (appendParameter (makeProxy ("Release", envelope.release, "R"))),
      attackSlope (appendParameter (makeProxy ("Attack Slope", envelope.attackSlope, "A Slope"))),
      releaseSlope (appendParameter (makeProxy ("Release Slope", envelope.releaseSlope, "R Slope")))
{
    // No type id of its own: its description reports -1, though the factory makes it for 1.
    enabledParam.setPlainValue (0.0f);
    envelope.addChangeListener (this);
    registerParameters();
}

EnvFollowerProcessor::~EnvFollowerProcessor()
{
    stopWorkers();
    envelope.removeChangeListener (this);
}

void EnvFollowerProcessor::parameterValueChanged (int, float)
{
    if (sharedData->deviceSetup.sampleRate > 0.0)
        sendChangeMessage();
}

void EnvFollowerProcessor::prepare (double rate, int samplesPerBlock)
{
    setPlayConfigDetails (2, 2, rate, samplesPerBlock);
    envelope.setSampleRate ((int) rate);
}

void EnvFollowerProcessor::processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int n = buffer.getNumSamples();
    const int channels = buffer.getNumChannels();

    if (channels > 0)
        leftLevel = n > 0 ? buffer.getRMSLevel (0, 0, n) : 0.0f;

    // A mono block leaves the right level as the last stereo block set it.
    if (channels > 1)
        rightLevel = n > 0 ? buffer.getRMSLevel (1, 0, n) : 0.0f;

    for (int c = 0; c < 2; ++c)
        previousOutput[(size_t) c] = envelopeOutput[(size_t) c].load();

    const float level = (leftLevel + rightLevel) * 0.5f;
    const float levelDb = level > 0.0f ? juce::jmax (floorDb, 20.0f * std::log10 (level)) : floorDb;
    const float thresholdDb = threshold.getPlainValue();

    const bool releasing = envelope.getCurrentState()->stage == ADSRMod::releaseStage;

    if (levelDb > thresholdDb && (! envelope.isActive() || releasing))
        envelope.noteOn (true);
    else if (levelDb < thresholdDb && envelope.isActive() && ! releasing)
        envelope.noteOff (true);

    const float value = envelope.advance (n);

    for (auto& output : envelopeOutput)
        output = value;
}

} // namespace tarnwick
