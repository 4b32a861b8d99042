/*
 * Runs a block through a fixed chain: pre gain in the host's buffer, then on a stereo work copy
 * the power law, the parallel harmonic stages, the equaliser, the compressor and the post gain,
 * after which the copy feeds the meter and goes back to the host. The nested equaliser and
 * compressor are driven entirely from here, so play head, preparation, state and blocks have to be
 * handed on to them. Their main controls appear in this effect's own parameter list as proxies.
 */
#include "effects/time/OverdriveProcessor.h"

#include "core/hosting/InternalPluginTypes.h"
#include "dsp/BlockBuffer.h"
#include "effects/time/FilterProxies.h"
#include "effects/time/ParameterSpec.h"

namespace tarnwick
{

namespace
{
constexpr float silenceDb = -100.0f;
constexpr float preGainDefault = 0.8064516f; // 0 dB on -100..24
constexpr int meterQueueSize = 1000;
constexpr int meterDecimation = 10;

MidiParam* makeDistortion (const char* id)
{
    return makeParameter ({ .id = id, .shownName = id, .min = 0.0f, .max = 100.0f, .start = 0.0f, .units = "%" });
}

// The bottom of the scale means true silence rather than a very small gain: -20 dB gives 0.1,
// while -100 dB gives exactly 0.
float gainOfDb (float dB)
{
    return dB > silenceDb ? std::pow (10.0f, dB * 0.05f) : 0.0f;
}
} // namespace

// Members are initialised in the order of their declaration, not of this list. The equaliser and
// compressor are declared before the parameter references, so they already exist when the proxies
// are made from them; moving them below would hand makeProxy unconstructed objects.
OverdriveProcessor::OverdriveProcessor()
    : BuiltInEffect(),
      enabled (appendProxy (enabledParam)),
      mix (appendProxy (mixParam)),
      preGainDb (appendParameter (makeParameter ({ .id = "Pre Gain", .shownName = "Pre Gain" }))),
      fatten (appendParameter (makeParameter ({ .id = "Fatten",
                                                .shownName = "Fatten",
                                                .min = 0.0f,
                                                .max = 100.0f,
                                                .skewCentre = 25.0f,
                                                .start = 0.0f,
                                                .units = "%" }))),
      distortion { &appendParameter (makeDistortion ("Dist B")), &appendParameter (makeDistortion ("Dist C")),
                   &appendParameter (makeDistortion ("Dist D")), &appendParameter (makeDistortion ("Dist E")) },
      lo (appendParameter (makeProxy (equaliser.low, "Lo"))),
      mid (appendParameter (makeProxy (equaliser.mid, "Mid"))),
      midHi (appendParameter (makeProxy (equaliser.midHi, "Mid-Hi"))),
      hi (appendParameter (makeProxy (equaliser.hi, "Hi"))),
      threshold (appendParameter (makeProxy (compressor.threshold, "Threshold"))),
      ratio (appendParameter (makeProxy (compressor.ratio, "Ratio"))),
      postGainDb (appendParameter (makeParameter (
          { .id = "Gain", .shownName = "Post Gain", .min = 0.0f, .max = 24.0f, .start = 0.0f, .units = "dB" })))
{
    typeId = InternalPluginType::overdrive;
    enabledParam.setPlainValue (0.0f);
    mixParam.setDefaultValue (1.0f, true);

    // Stage i makes harmonic i + 2 and is weighted by distortion[i], so "Dist B" drives the 2nd
    // harmonic and "Dist E" the 5th.
    for (int i = 0; i < numStages; ++i)
        stages[(size_t) i].setOrder (HarmonicGenerator::lowestOrder + i);

    configurePreGain();
    // The value is set in dB, so it has to follow configurePreGain: the parameter was made with
    // the row's default range of 0..1.
    preGainDb.setPlainValue (0.0f);

    equaliser.loadDefaultPresetOnStart = false;
    compressor.loadDefaultPresetOnStart = false;
    compressor.autoRelease.setPlainValue (1.0f);
    compressor.attack.setPlainValue (0.25f);
    compressor.softClip.setPlainValue (1.0f);

    meterQueue->setSize (meterQueueSize);
    registerParameters();
}

OverdriveProcessor::~OverdriveProcessor()
{
    // Called here because the stages, buffers and nested processors still exist at this point; by
    // the time a base class destructor runs they are gone.
    stopWorkers();
}

void OverdriveProcessor::configurePreGain()
{
    preGainDb.setUnits ("dB");
    restoreRange (preGainDb, -100.0f, 24.0f, 0.0f);
    preGainDb.setDefaultValue (preGainDefault, true);
}

void OverdriveProcessor::setPlayHead (juce::AudioPlayHead* newPlayHead)
{
    // The nested processors are called directly from processInternal, so they learn of the play
    // head only through this method.
    InternalPlugin::setPlayHead (newPlayHead);
    compressor.setPlayHead (newPlayHead);
    equaliser.setPlayHead (newPlayHead);
}

void OverdriveProcessor::loadCustomState (juce::ValueTree tree)
{
    compressor.readNestedState (tree);
    equaliser.readNestedState (tree);
    // Runs after the nested states are read and sets the units, range, skew and default again, but
    // no value.
    configurePreGain();
}

void OverdriveProcessor::saveCustomState (juce::ValueTree tree)
{
    compressor.writeNestedState (tree);
    equaliser.writeNestedState (tree);
}

void OverdriveProcessor::prepare (double rate, int samplesPerBlock)
{
    setPlayConfigDetails (2, 2, rate, samplesPerBlock);

    for (auto* buffer : { &workBuffer, &stageBuffer, &harmonics })
        prepareBlockBuffer (*buffer, 2, samplesPerBlock);

    for (auto& stage : stages)
    {
        stage.prepare (rate);
        // Reserving here lets a later change of block length within samplesPerBlock reuse the
        // stages' storage.
        stage.reserve (2, samplesPerBlock);
    }

    compressor.prepareToPlay (rate, samplesPerBlock);
    equaliser.prepareToPlay (rate, samplesPerBlock);
}

void OverdriveProcessor::applyFatten (int n)
{
    // The exponent runs from 1 at zero "Fatten" down to 0.34 at full. Magnitudes below 1 are
    // lifted and those above 1 lowered, while 0 and 1 stay put: at full, 0.25 becomes about 0.62.
    const double k = 1.0 - 0.66 * fatten.getNormalisedValue();

    if (juce::exactlyEqual (k, 1.0))
        return;

    for (int c = 0; c < 2; ++c)
    {
        auto* x = workBuffer.getWritePointer (c);

        for (int i = 0; i < n; ++i)
        {
            // The power is taken of the magnitude and the sign put back afterwards, since pow of a
            // negative base with a fractional exponent is NaN.
            const float magnitude = (float) std::pow ((double) std::abs (x[i]), k);
            x[i] = x[i] >= 0.0f ? magnitude : -magnitude;
        }
    }
}

void OverdriveProcessor::addHarmonics (int n)
{
    // The stages work in parallel: each gets a fresh copy of workBuffer, and their sum waits in
    // harmonics until the loop is over. Adding to workBuffer straight away would make later stages
    // shape the harmonics of earlier ones.
    harmonics.clear();

    for (int s = 0; s < numStages; ++s)
    {
        const float d = distortion[(size_t) s]->getNormalisedValue();

        // A stage at zero is not run at all, so its filter and interpolators keep the state of the
        // last block it processed.
        if (juce::exactlyEqual (d, 0.0f))
            continue;

        for (int c = 0; c < 2; ++c)
            stageBuffer.copyFrom (c, 0, workBuffer, c, 0, n);

        stages[(size_t) s].process (stageBuffer);

        for (int c = 0; c < 2; ++c)
            harmonics.addFrom (c, 0, stageBuffer, c, 0, n, d);
    }

    // The fattened signal stays in; the harmonics go on top.
    for (int c = 0; c < 2; ++c)
        workBuffer.addFrom (c, 0, harmonics, c, 0, n);
}

void OverdriveProcessor::feedMeter (int n)
{
    // A block that ends at or before meterPhase pushes nothing.
    const int count = n > meterPhase ? (n - meterPhase) / meterDecimation : 0;

    for (int k = 0, i = meterPhase; k < count; ++k, i += meterDecimation)
        meterQueue->pushSample (0.5f * workBuffer.getSample (1, i) + 0.5f * workBuffer.getSample (0, i));

    meterPhase = (meterPhase + n) % meterDecimation;
}

void OverdriveProcessor::processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    if (juce::exactlyEqual (enabledParam.getPlainValue(), 0.0f))
        return;

    const int n = buffer.getNumSamples();

    if (n != workBuffer.getNumSamples())
        for (auto* b : { &workBuffer, &stageBuffer, &harmonics })
            fitBlockBuffer (*b, 2, n);

    const float pre =
        (float) (preGainDb.getPlainValue() > silenceDb ? std::pow (10.0, preGainDb.getPlainValue() * 0.05) : 0.0);
    // The pre gain is applied to the host's buffer itself, which the final copy then overwrites in
    // the processed channels.
    buffer.applyGain (pre);

    const int channels = juce::jmin (2, buffer.getNumChannels());

    for (int c = 0; c < channels; ++c)
        workBuffer.copyFrom (c, 0, buffer, c, 0, n);

    // The order matters: the stages shape the fattened signal, the equaliser and compressor act on
    // the harmonics too, and the meter reads the level after the post gain.
    applyFatten (n);
    addHarmonics (n);

    equaliser.processBlock (workBuffer, midi);
    compressor.processBlock (workBuffer, midi);
    workBuffer.applyGain (gainOfDb (postGainDb.getPlainValue()));

    feedMeter (n);

    for (int c = 0; c < channels; ++c)
        buffer.copyFrom (c, 0, workBuffer, c, 0, n);
}

} // namespace tarnwick
