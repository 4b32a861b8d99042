/*
 * Bends pitch by replacing the input with a copy read from a delay line whose read head an LFO
 * sweeps. Each block is written to the line, the LFO is rendered, and the read then moves both
 * heads on. Delay and depth together set the width of the sweep, and the LFO's amplitude is held
 * at full swing instead of being offered as a parameter.
 */
#include "effects/time/VibratoProcessor.h"

#include "core/hosting/InternalPluginTypes.h"
#include "core/modulation/ModulatorSupport.h"
#include "dsp/BlockBuffer.h"
#include "effects/time/LfoRanges.h"

namespace tarnwick
{

VibratoProcessor::VibratoProcessor()
    : BuiltInEffect(),
      mix (appendParameter (new MidiParam ("Mix", &mixParam))),
      delayMs (appendParameter (new MidiParam ("Delay", juce::NormalisableRange<float> { 10.0f, 40.0f }))),
      depth (appendParameter (new MidiParam ("Depth", juce::NormalisableRange<float> { 0.0f, 100.0f }))),
      freq (appendProxy (lfo.freq)),
      warp (appendProxy (lfo.warp))
{
    lfo.generator->stereo = false;
    lfo.setBandLimited (false);
    setFullSwing (lfo.amp);
    lfo.amp.setPlainValue (1.0f);

    enabledParam.setPlainValue (1.0f);
    typeId = InternalPluginType::vibrato;

    ParameterSetup (delayMs).units ("ms").startNormalised (0.5f);
    ParameterSetup (depth).units ("%").startPlain (50.0f);

    freq.setDisplayName ("Freq");
    setBeatRange (freq, 1.0f / 64.0f, 2.0f, 0.25f);
    freq.setBeatQuantisation (ParameterValueObject::beatCommon);
    freq.setUnits ("meas");
    freq.setPlainValue (0.25f);

    warp.setDisplayName ("Skew");

    registerParameters();
}

VibratoProcessor::~VibratoProcessor()
{
    stopWorkers();
}

void VibratoProcessor::setPlayHead (juce::AudioPlayHead* newPlayHead)
{
    InternalPlugin::setPlayHead (newPlayHead);
    lfo.setPlayHead (newPlayHead);
}

void VibratoProcessor::prepare (double rate, int samplesPerBlock)
{
    setPlayConfigDetails (2, 2, rate, samplesPerBlock);
    prepareBlockBuffer (work, 2, samplesPerBlock);
    // The ring holds two seconds, while the longest reach is twice the 40 ms maximum delay: 3840
    // of 96000 samples at 48 kHz.
    line.prepare (rate, (int) (2.0 * rate), (int) (2.0 * rate), samplesPerBlock);
    lfo.prepareToPlay (rate, samplesPerBlock);
}

void VibratoProcessor::processInternal (juce::AudioBuffer<float>& block, juce::MidiBuffer&)
{
    // While disabled the input passes unchanged and the line is neither written nor read, so its
    // heads and contents stay as they were.
    if (juce::exactlyEqual (enabledParam.getPlainValue(), 0.0f))
        return;

    const int n = block.getNumSamples();

    if (work.getNumSamples() < n)
        work.setSize (2, n, false, false, true);

    const float delaySamples = delayMs.getPlainValue() * (float) getSampleRate() / 1000.0f;
    // A 25 ms delay at 48 kHz is 1200 samples; a normalised depth of 0.5 makes this 600, and the
    // head then swings from 0 to 1200 samples behind.
    const float targetDepth = depth.getNormalisedValue() * delaySamples;

    juce::AudioBuffer<float> wet (work.getArrayOfWritePointers(), 2, n);
    wet.clear();

    // Must precede the read, which can reach right up to the newest samples and is what advances
    // the write head.
    line.write (block);
    const auto& sweep = lfo.render (n);
    line.read (sweep.getReadPointer (0), n, 0.0f, targetDepth, wet);

    for (int c = 0; c < juce::jmin (2, block.getNumChannels()); ++c)
        block.copyFrom (c, 0, wet, c, 0, n);
}

void VibratoProcessor::loadCustomState (juce::ValueTree tree)
{
    lfo.loadCustomState (tree);
    // Comes after the load so that the amplitude setting from the tree does not have the last
    // word.
    setFullSwing (lfo.amp);
}

void VibratoProcessor::saveCustomState (juce::ValueTree tree)
{
    lfo.saveCustomState (tree);
}

} // namespace tarnwick
