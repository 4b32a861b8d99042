/*
 * Multiplies the block in place by a gain taken from an embedded LFO, whose amplitude, frequency
 * and warp appear as this effect's own parameters. The play head, preparation and custom state are
 * all passed on to that LFO. Each block renders the LFO first, then scales sample by sample.
 */
#include "effects/time/TremoloProcessor.h"

#include "core/hosting/InternalPluginTypes.h"
#include "core/modulation/ModulatorSupport.h"
#include "effects/time/LfoRanges.h"

namespace tarnwick
{

// The header declares lfo ahead of the parameter references, so amp, freq and warp exist when they
// are bound here. The append order matches ParameterIndex.
TremoloProcessor::TremoloProcessor()
    : BuiltInEffect(),
      mix (appendParameter (new MidiParam ("Mix", &mixParam))),
      depth (appendProxy (lfo.amp)),
      freq (appendProxy (lfo.freq)),
      warp (appendProxy (lfo.warp))
{
    lfo.generator->waveType = WaveGenerator::sine;
    lfo.generator->requestRender();
    lfo.setBandLimited (true);
    lfo.generator->stereo = false;

    enabledParam.setPlainValue (1.0f);
    typeId = InternalPluginType::tremolo;

    ParameterSetup (depth).displayName ("Depth").units ("%").startPlain (8.0f);

    freq.setDisplayName ("Freq");
    setBeatRange (freq, 1.0f / 256.0f, 0.5f, 0.25f);
    freq.setBeatQuantisation (ParameterValueObject::beatCommon);
    freq.setPlainValue (0.1f);

    warp.setDisplayName ("Skew");

    registerParameters();
}

TremoloProcessor::~TremoloProcessor()
{
    // Runs while lfo still exists, as members are destroyed after this body.
    stopWorkers();
}

void TremoloProcessor::setPlayHead (juce::AudioPlayHead* newPlayHead)
{
    InternalPlugin::setPlayHead (newPlayHead);
    lfo.setPlayHead (newPlayHead);
}

void TremoloProcessor::prepare (double rate, int samplesPerBlock)
{
    setPlayConfigDetails (2, 2, rate, samplesPerBlock);
    lfo.prepareToPlay (rate, samplesPerBlock);
}

void TremoloProcessor::processInternal (juce::AudioBuffer<float>& block, juce::MidiBuffer&)
{
    if (lfo.getPlayHead() == nullptr)
        lfo.setPlayHead (getPlayHead());

    const int n = block.getNumSamples();
    const auto& wave = lfo.render (n);
    // At a normalised depth of 0.25 the offset is 0.75, so an LFO swinging between -0.25 and 0.25
    // gives gains from 0.25 to 0.5.
    const float offset = 1.0f - depth.getNormalisedValue();

    // A mono block uses the first LFO channel alone; channels past the second stay unchanged.
    for (int c = 0; c < juce::jmin (2, block.getNumChannels()); ++c)
    {
        const auto* lfoValues = wave.getReadPointer (c);
        auto* samples = block.getWritePointer (c);

        for (int i = 0; i < n; ++i)
            samples[i] *= 0.5f * (lfoValues[i] + offset);
    }
}

void TremoloProcessor::loadCustomState (juce::ValueTree tree)
{
    lfo.loadCustomState (tree);
}

void TremoloProcessor::saveCustomState (juce::ValueTree tree)
{
    lfo.saveCustomState (tree);
}

} // namespace tarnwick
