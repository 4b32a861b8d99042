/*
 * Adds a reverberated copy of the input to the block: the copy passes through juce::Reverb, the
 * nested filter and the pre-delay, in that order. Parameter changes only raise a flag, and the
 * next block hands the new settings to the reverb before it runs. The filter's parameters join
 * this effect's own list as proxies, while its preparation, play head and state are passed on by
 * hand.
 */
#include "effects/time/ReverbProcessor.h"

#include "core/hosting/InternalPluginTypes.h"
#include "core/shared/MySharedData.h"
#include "dsp/NonFinite.h"
#include "effects/time/FilterProxies.h"

namespace tarnwick
{

namespace
{
// The reverb is set to this rate once, in the constructor, and prepare leaves it there, so its
// comb and all-pass lengths stay the same in samples whatever the device rate.
constexpr double reverbTuningRate = 44100.0;
constexpr float lfoDepthOnFreq = 0.5f;

MidiParam* makePercent (const juce::String& name)
{
    auto* param = new MidiParam (name, juce::NormalisableRange<float> { 0.0f, 1.0f });
    param->setCurrentRange (0.0f, 100.0f);
    param->setUnits ("%");
    param->setNormalisedValue (0.5f, false, 0.0);
    param->setDefaultValue (0.5f, true);
    return param;
}

MidiParam* makePreDelay()
{
    auto* param = new MidiParam ("PreDelay", juce::NormalisableRange<float> { 0.0f, 1.0f });
    param->setCurrentRange (0.0f, PreDelay::maxDelaySeconds * 1000.0);
    param->setUnits ("ms");
    // The skew puts 15 ms at the middle of the travel of 0..200 ms, and is set before the plain
    // value of 50 ms.
    param->setSkewForCentre (15.0f);
    param->setDefaultValue (50.0f, false);
    param->setPlainValue (50.0f);
    return param;
}

MidiParam* makeFreeze()
{
    auto* param = new MidiParam ("Freeze", juce::NormalisableRange<float> { 0.0f, 1.0f });
    param->setCurrentRange (0.0f, 1.0f);
    param->setNormalisedValue (0.0f, false, 0.0);
    param->setDefaultValue (0.0f, true);
    return param;
}

/** The name that a filter proxy shows, where it differs from "Filter " and the filter's own. */
juce::String filterProxyShownName (int filterIndex, const juce::String& filterName)
{
    switch (filterIndex)
    {
        case AutoFilterProcessor::freqIndex: return "Freq";
        case AutoFilterProcessor::resIndex: return "Q";
        case AutoFilterProcessor::lfoFreqIndex: return "LFO F";
        case AutoFilterProcessor::lfoAmpIndex: return "LFO %";
        default: return "Filter " + filterName;
    }
}
} // namespace

ReverbProcessor::ReverbProcessor()
    : BuiltInEffect(),
      mix (appendProxy (mixParam)),
      preDelayMs (appendParameter (makePreDelay())),
      size (appendParameter (makePercent ("Size"))),
      damping (appendParameter (makePercent ("Damping"))),
      width (appendParameter (makePercent ("Width"))),
      freeze (appendParameter (makeFreeze()))
{
    typeId = InternalPluginType::reverb;

    // The reverb hears its settings from the first block, not JUCE's own levels; setting the rate after them
    // puts its level ramps at them at once.
    applyChangedSettings();
    reverb.setSampleRate (reverbTuningRate);
    mixParam.setSkewForCentre (20.0f);
    mixParam.setDefaultValue (0.5f, true);

    // The proxies go in after the six parameters from the initialiser list, and installLfo needs
    // them in place because it looks them up by index.
    for (auto* proxy : makeFilterProxies (filter, filterProxyShownName))
        appendParameter (proxy);

    installLfo();
    addParamGroup ((int) firstFilterIndex + 1, filterLfoPhaseIndex, "Filter");

    filter.loadDefaultPresetOnStart = false;
    filter.mixWhenNested = true;
    mixWhenNested = true;

    registerParameters();
}

ReverbProcessor::~ReverbProcessor()
{
    // Called while the reverb, filter and buffers still exist; a base class destructor would run
    // after they are gone.
    stopWorkers();
}

void ReverbProcessor::installLfo()
{
    // Without a linked LFO the filter parameters keep the values and defaults that they already
    // have.
    if (linkFilterLfo (*this, *getParam (filterFreqIndex), filterLfoFreqIndex, lfoDepthOnFreq) == nullptr)
        return;

    // The sweep starts switched off.
    for (auto [index, value] : { std::pair { filterLfoFreqIndex, 0.0f }, std::pair { filterLfoAmpIndex, 0.0f },
                                 std::pair { filterLfoSkewIndex, 0.5f } })
    {
        getParam (index)->setDefaultValue (value, true);
        getParam (index)->setNormalisedValue (value, false, 0.0);
    }
}

void ReverbProcessor::setPlayHead (juce::AudioPlayHead* newPlayHead)
{
    InternalPlugin::setPlayHead (newPlayHead);
    // The filter is run from processInternal, so the play head has to be passed on to it here.
    filter.setPlayHead (newPlayHead);
}

void ReverbProcessor::parameterValueChanged (int parameterIndex, float newValue)
{
    InternalPlugin::parameterValueChanged (parameterIndex, newValue);

    // Mix and PreDelay leave the reverb alone; any other change hands it its settings, fully wet.
    if (parameterIndex >= sizeIndex)
        settingsChanged = true;
}

void ReverbProcessor::applyChangedSettings()
{
    // These are plain values: size, damping and width run 0..100, freeze 0..1.
    const std::array<float, 4> values { size.getPlainValue(), damping.getPlainValue(), width.getPlainValue(),
                                        freeze.getPlainValue() };

    // The exchange comes first so that the flag is lowered on each call. A change that arrives
    // after it raises the flag again and is picked up by the next block; comparing the values also
    // catches a change that raised no flag.
    if (! settingsChanged.exchange (false) && values == appliedValues)
        return;

    appliedValues = values;
    auto toUnit = [] (float plain) { return juce::jlimit (0.0f, 1.0f, plain / 100.0f); };

    reverbParameters.roomSize = toUnit (values[0]);
    reverbParameters.damping = toUnit (values[1]);
    reverbParameters.width = toUnit (values[2]);
    // Freeze runs 0..1 and is read in hundredths, so it never reaches juce::Reverb's freeze threshold.
    reverbParameters.freezeMode = toUnit (values[3]);
    // The reverb puts out its wet signal alone, because processInternal adds it to the untouched
    // input itself.
    reverbParameters.wetLevel = 1.0f;
    reverbParameters.dryLevel = 0.0f;
    reverb.setParameters (reverbParameters);
}

void ReverbProcessor::prepare (double rate, int samplesPerBlock)
{
    setPlayConfigDetails (2, 2, rate, samplesPerBlock);
    filter.prepareToPlay (rate, samplesPerBlock);
    preDelay.prepare (rate, samplesPerBlock);
    wetBuffer.setSize (2, samplesPerBlock);
    wetBuffer.clear();
}

void ReverbProcessor::processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int n = buffer.getNumSamples();

    // The wet copy is written anew each block: a longer block after a shorter one reuses the storage.
    if (wetBuffer.getNumSamples() != n)
        wetBuffer.setSize (2, n, false, true, true);

    // Settings are handed over on the thread that runs the reverb, ahead of processStereo, so they
    // never change in the middle of a block.
    applyChangedSettings();

    for (int c = 0; c < juce::jmin (2, buffer.getNumChannels()); ++c)
        wetBuffer.copyFrom (c, 0, buffer, c, 0, n);

    reverb.processStereo (wetBuffer.getWritePointer (0), wetBuffer.getWritePointer (1), n);

    // Combs that overflowed would ring with it for good: they start again from silence.
    if (holdsNonFinite (wetBuffer, n))
    {
        reverb.reset();
        wetBuffer.clear();
    }
    // The filter and the pre-delay come after the check, so a non-finite sample from the reverb
    // does not enter their memories.
    filter.processBlock (wetBuffer, midi);

    // Milliseconds become samples at the device's rate: 50 ms at 48 kHz is 2400. PreDelay drops
    // the fraction.
    const float delaySamples = (float) (sharedData->deviceSetup.sampleRate / 1000.0 * preDelayMs.getPlainValue());
    preDelay.process (wetBuffer, delaySamples);

    // Read once before the loop, because writing the first channel resets the flag and the second
    // would then take the other branch.
    const bool wasClear = buffer.hasBeenCleared();

    for (int c = 0; c < juce::jmin (2, buffer.getNumChannels()); ++c)
    {
        if (wasClear)
            buffer.copyFrom (c, 0, wetBuffer.getReadPointer (c), n, 0.5f);
        else
            buffer.addFrom (c, 0, wetBuffer.getReadPointer (c), n, 0.5f);
    }
}

void ReverbProcessor::loadCustomState (juce::ValueTree tree)
{
    // Only the filter's state is nested here; the effect's own parameters are not handled in this
    // method or in saveCustomState.
    filter.readNestedState (tree);
}

void ReverbProcessor::saveCustomState (juce::ValueTree tree)
{
    filter.writeNestedState (tree);
}

} // namespace tarnwick
