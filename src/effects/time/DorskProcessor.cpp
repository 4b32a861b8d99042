/*
 * Shapes a stereo copy of the block and writes it back: the equaliser runs first, then, as their
 * switches allow, a saturator and a low-pass filter. With both switches off the equaliser alone
 * changes the sound. The nested processors take their play head, preparation and state from this
 * one, so those calls have to be passed on here.
 */
#include "effects/time/DorskProcessor.h"

#include "core/hosting/InternalPluginTypes.h"
#include "dsp/BlockBuffer.h"
#include "dsp/NonFinite.h"
#include "effects/time/ParameterSpec.h"

namespace tarnwick
{

namespace
{
MidiParam* makeToggle (const char* id, const char* shownName, float start, juce::Colour colour)
{
    // processInternal takes any normalised value other than exactly 0 as switched on.
    auto* param = makeParameter ({ .id = id, .shownName = shownName, .start = start, .wholeNumbers = true });
    param->buttonMode = MidiParam::toggleButton;
    param->setColour (colour);
    return param;
}
} // namespace

// The parameter q refers to a value inside the equaliser, so the equaliser has to be constructed
// before it.
DorskProcessor::DorskProcessor()
    : BuiltInEffect(),
      enabled (appendProxy (enabledParam)),
      mix (appendProxy (mixParam)),
      useLimiter (
          appendParameter (makeToggle ("Use Limiter", "Limit", 0.0f, juce::Colour (0xff008080).withBrightness (0.5f)))),
      q (appendProxy (equaliser.q)),
      filterMix (
          appendParameter (makeToggle ("Filter Mix", "Filter", 1.0f, juce::Colour (0xff800080).withBrightness (0.3f))))
{
    typeId = InternalPluginType::dorsk;
    enabledParam.setPlainValue (0.0f);
    mixParam.setDefaultValue (1.0f, true);
    filterMix.setDefaultValue (1.0f, true);

    // The band gains follow the parameters of the initialiser list, so one more parameter there
    // would shift their positions.
    for (int b = 0; b < numBands; ++b)
        appendProxy (equaliser.bandGain (b));

    equaliser.loadDefaultPresetOnStart = false;
    compressor.loadDefaultPresetOnStart = false;
    compressor.autoRelease.setPlainValue (1.0f);
    compressor.attack.setPlainValue (0.25f);
    compressor.softClip.setPlainValue (1.0f);
    compressor.autoMakeup.setPlainValue (1.0f);

    registerParameters();
}

DorskProcessor::~DorskProcessor()
{
    stopWorkers();
}

// Quiet input is nearly doubled and loud input bends over: 0.5 gives about 0.8, 1 gives 1, and a
// very large sample settles near 0.84, because the tanh stage then reaches about 1.31, past the
// cubic's peak at 1.
float DorskProcessor::saturate (float x)
{
    // A drive of 2^0, normalised so that 1 stays 1; the clipper folds back above 1.
    const float drive = 1.0f;
    x = std::tanh (drive * x) / std::tanh (drive);
    return juce::jlimit (-1.0f, 1.0f, (x - x * x * x / 3.0f) * 1.5f);
}

void DorskProcessor::setPlayHead (juce::AudioPlayHead* newPlayHead)
{
    InternalPlugin::setPlayHead (newPlayHead);
    compressor.setPlayHead (newPlayHead);
    equaliser.setPlayHead (newPlayHead);
}

void DorskProcessor::loadCustomState (juce::ValueTree tree)
{
    compressor.readNestedState (tree);
    equaliser.readNestedState (tree);
}

// Has to name the same processors as loadCustomState, or settings would be lost between saving and
// loading.
void DorskProcessor::saveCustomState (juce::ValueTree tree)
{
    compressor.writeNestedState (tree);
    equaliser.writeNestedState (tree);
}

void DorskProcessor::prepare (double rate, int samplesPerBlock)
{
    setPlayConfigDetails (2, 2, rate, samplesPerBlock);
    prepareBlockBuffer (workBuffer, 2, samplesPerBlock);
    compressor.prepareToPlay (rate, samplesPerBlock);
    equaliser.prepareToPlay (rate, samplesPerBlock);

    // The filters' histories are kept.
    const auto coefficients = juce::IIRCoefficients::makeLowPass (rate, lowPassHz);

    // The channels share coefficients but need a filter each, since a filter carries the history
    // of its own signal.
    for (auto& filter : lowPass)
        filter.setCoefficients (coefficients);
}

void DorskProcessor::processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const bool limit = ! juce::exactlyEqual (useLimiter.getNormalisedValue(), 0.0f);
    const bool filter = ! juce::exactlyEqual (filterMix.getNormalisedValue(), 0.0f);
    const int n = buffer.getNumSamples();
    const int channels = juce::jmin (2, buffer.getNumChannels());

    fitBlockBuffer (workBuffer, 2, n);
    // With a mono buffer the second channel gets no input, and old samples must not remain in it.
    workBuffer.clear();

    for (int c = 0; c < channels; ++c)
        workBuffer.copyFrom (c, 0, buffer, c, 0, n);

    equaliser.processBlock (workBuffer, midi);

    for (int c = 0; c < 2; ++c)
    {
        auto* x = workBuffer.getWritePointer (c);

        // Saturating before the low-pass lets the filter soften the harmonics that the saturator
        // adds.
        if (limit)
            for (int i = 0; i < n; ++i)
                x[i] = saturate (x[i]);

        if (filter)
        {
            lowPass[(size_t) c].processSamples (x, n);

            // A filter that took a sample beyond the float range would hold it for good: it starts afresh.
            if (holdsNonFinite (x, n))
                lowPass[(size_t) c].reset();
        }
    }

    // Channels beyond the second stay as they arrived.
    for (int c = 0; c < channels; ++c)
        buffer.copyFrom (c, 0, workBuffer, c, 0, n);
}

} // namespace tarnwick
