/*
 * Thickens the sound by adding a copy whose delay keeps changing. Each block is written into the
 * delay line, the LFO renders a sweep of the same length, and the line is read along that sweep
 * into a scratch buffer that is mixed with the dry signal. Rate and depth are the LFO's own
 * parameters exposed through proxies, so its state is loaded and saved along with the effect's.
 */
#include "effects/time/ChorusProcessor.h"

#include "core/hosting/InternalPluginTypes.h"
#include "core/modulation/ModulatorSupport.h"
#include "dsp/BlockBuffer.h"
#include "effects/time/LfoRanges.h"

namespace tarnwick
{

namespace
{
constexpr float dryLevel = 0.7f, wetLevel = 0.7f;
}

ChorusProcessor::ChorusProcessor()
    : BuiltInEffect(),
      mix (appendProxy (mixParam)),
      freq (appendProxy (lfo.freq)),
      delayMs (appendParameter (new MidiParam ("Delay", juce::NormalisableRange<float> { 10.0f, 40.0f }))),
      depth (appendProxy (lfo.amp)),
      stereo (appendParameter (new MidiParam ("Stereo", juce::NormalisableRange<float> { 0.0f, 1.0f })))
{
    lfo.generator->stereo = true;
    typeId = InternalPluginType::chorus;

    freq.setDisplayName ("Freq");
    setBeatRange (freq, 1.0f / 8.0f, 2.0f, 0.5f);
    freq.setBeatQuantisation (ParameterValueObject::beatCommon);
    freq.setPlainValue (0.25f);

    ParameterSetup (delayMs).units ("ms").startNormalised (0.5f);
    ParameterSetup (depth).displayName ("Depth").units ("%").startNormalised (0.5f);
    ParameterSetup (stereo).units ({}).wholeNumbers().startPlain (0.0f);
    stereo.buttonMode = MidiParam::toggleButton;

    registerParameters();
}

ChorusProcessor::~ChorusProcessor()
{
    stopWorkers();
}

void ChorusProcessor::setPlayHead (juce::AudioPlayHead* newPlayHead)
{
    InternalPlugin::setPlayHead (newPlayHead);
    lfo.setPlayHead (newPlayHead);
}

void ChorusProcessor::parameterValueChanged (int parameterIndex, float)
{
    if (parameterIndex == stereoIndex)
        applyStereo();
}

void ChorusProcessor::applyStereo()
{
    lfo.generator->stereo = ! juce::exactlyEqual (stereo.getPlainValue(), 0.0f);
}

void ChorusProcessor::prepare (double rate, int samplesPerBlock)
{
    setPlayConfigDetails (2, 2, rate, samplesPerBlock);
    prepareBlockBuffer (work, 2, samplesPerBlock);
    line.prepare (rate, (int) rate, (int) rate, samplesPerBlock);
    lfo.prepareToPlay (rate, samplesPerBlock);
}

void ChorusProcessor::processInternal (juce::AudioBuffer<float>& block, juce::MidiBuffer&)
{
    // Switched off, the block passes unchanged, and neither the delay line nor the LFO moves on.
    if (juce::exactlyEqual (enabledParam.getPlainValue(), 0.0f))
        return;

    const int n = block.getNumSamples();

    if (work.getNumSamples() < n)
        work.setSize (2, n, false, false, true);

    applyStereo();

    const float delaySamples = delayMs.getPlainValue() * (float) getSampleRate() / 1000.0f;
    // At the starting values, 25 ms at 48000 Hz is 1200 samples, and a depth of 0.5 makes this
    // 600.
    const float targetDepth = depth.getNormalisedValue() * delaySamples;

    // Borrows the memory of work with a length of exactly n, so nothing is allocated for the
    // samples.
    juce::AudioBuffer<float> wet (work.getArrayOfWritePointers(), 2, n);
    wet.clear();

    // Written before reading, so the head can reach the current block's samples, and before the
    // dry gain below alters them.
    line.write (block);
    const auto& sweep = lfo.render (n);
    line.read (sweep.getReadPointer (0), n, 0.0f, targetDepth, wet);

    const int length = line.getLength();
    shownRingLength.store (length, std::memory_order_relaxed);

    // Guards the modulo against zero. Adding the length keeps the distance positive once the write
    // head has wrapped: 100 - 47500 + 48000 = 600.
    if (length > 0)
        shownDelay.store ((float) ((juce::int64) (line.getWritePosition() - line.getReadPosition() + length) % length),
                          std::memory_order_relaxed);

    for (int c = 0; c < juce::jmin (2, block.getNumChannels()); ++c)
    {
        block.applyGain (c, 0, n, dryLevel);
        block.addFrom (c, 0, wet, c, 0, n, wetLevel);
    }
}

void ChorusProcessor::loadCustomState (juce::ValueTree tree)
{
    lfo.loadCustomState (tree);

    // Older states may hold another range on "Depth".
    depth.setUnits ("%");
    depth.setRange (0.0f, 100.0f);
    depth.setCurrentRange (0.0f, 100.0f);
    // Runs after the LFO has loaded its state, so the effect's own parameter decides the final
    // setting.
    applyStereo();
}

void ChorusProcessor::saveCustomState (juce::ValueTree tree)
{
    lfo.saveCustomState (tree);
}

} // namespace tarnwick
