/*
 * Filters a block through one multi-section band whose frequency, gain and Q glide towards the
 * parameters. The audio thread moves the smoothers, designs coefficients from them and filters,
 * while setters and parameter callbacks only raise designPending to ask for a new design. A change
 * of shape or order also goes through refreshRanges, because the top of "Res" depends on both.
 * Modulator 0 is kept as a locked wave generator whose parameters the LFO proxies mirror. The
 * response curve is drawn separately, from the parameter targets, and rebuilt only when the band
 * marks it dirty.
 */
#include "effects/filters/AutoFilterProcessor.h"

#include "core/hosting/InternalPluginTypes.h"
#include "core/modulation/WaveGenMod.h"
#include "core/shared/MySharedData.h"
#include "core/shared/ProgramConstants.h"
#include "dsp/StoredValue.h"

namespace tarnwick
{

namespace
{
constexpr float silenceDb = -100.0f;
constexpr float lowestGain = 0.001f, highestGain = 100.0f;
constexpr float lowestQ = 0.01f, highestQ = 20.0f;
constexpr float lowestRes = 0.1f, highestRes = 12.0f; // the refreshed "Res" range; steep shapes divide the top
constexpr float loadedResMin = 0.01f, loadedResMax = 10.0f;
constexpr double parameterGlideSeconds = 0.05;
constexpr double bandRampRate = 44100.0; // the band's coefficient ramps stay at 441 samples
constexpr float floorDb = -100.0f;

const juce::Identifier filterTypeKey { "filterType" }, orderKey { "order" }, lfoKey { "LFO" }, valueKey { "value" };

// Tests a span of the shape numbering, so the shapes that use the gain must stay next to each
// other, from lowShelf to peakToo.
bool usesGain (int type)
{
    return type >= FilterBand::lowShelf && type <= FilterBand::peakToo;
}

bool narrowsRes (int type)
{
    return type == FilterBand::lowPass || type == FilterBand::highPass || type == FilterBand::lowShelf
           || type == FilterBand::highShelf;
}

MidiParam* makeParameter (const juce::String& name)
{
    return new MidiParam (name, juce::NormalisableRange<float> { 0.0f, 1.0f });
}

/** One LFO parameter, with the modulator's range, until it is linked to the modulator's own. */
MidiParam* makeLfoProxy (const juce::String& id, const juce::String& shownName, float min, float max, float start,
                         const juce::String& units)
{
    auto* param = makeParameter (id);
    param->setCurrentRange (min, max);
    param->setUnits (units);
    param->setDisplayName (shownName);
    param->setPlainValue (start);
    return param;
}
} // namespace

AutoFilterProcessor::AutoFilterProcessor()
    : BuiltInEffect(),
      enabledProxy (appendProxy (enabledParam)),
      mixProxy (appendProxy (mixParam)),
      freq (appendParameter (new MidiParam ("Freq", spectrumMelRange))),
      res (appendParameter (makeParameter ("Res"))),
      gainDb (appendParameter (makeParameter ("Gain"))),
      lfoFreq (appendParameter (makeLfoProxy ("LFO Freq", "LFO Freq", 0.1f, 10.0f, 1.0f, "Hz"))),
      lfoAmp (appendParameter (makeLfoProxy ("LFO Amp", "LFO %", 0.0f, 100.0f, 50.0f, "%"))),
      lfoWarp (appendParameter (makeLfoProxy ("LFO Warp", "LFO Skew", -100.0f, 100.0f, 0.0f, "%"))),
      lfoPhase (appendParameter (makeLfoProxy ("LFO Phase", "LFO Phase", -180.0f, 180.0f, 0.0f, "°")))
{
    // The parameters have been appended in the order of the ParameterIndex enum, which
    // parameterValueChanged compares against. Members initialise in the order of their
    // declaration, so a new parameter needs the same place in the enum, the header's reference
    // list and the initialiser list.
    typeId = InternalPluginType::autoFilter;
    enabledParam.setPlainValue (1.0f);
    mixProxy.setDefaultValue (1.0f, true);

    freq.setCurrentRange (20.0f, 20000.0f);
    freq.setUnits ("Hz");
    freq.setDefaultValue (0.5f, true);
    freq.setPlainValue (8000.1f);

    res.setCurrentRange (0.01f, 10.0f);
    res.setSkewForCentre (2.0f);
    res.setDefaultValue (0.5f, true);
    res.setPlainValue (1.0f);

    gainDb.setCurrentRange (-24.0f, 24.0f);
    gainDb.setSkewForCentre (-6.0f);
    gainDb.setUnits ("dB");
    gainDb.setDefaultValue (0.0f, false);
    gainDb.setPlainValue (0.0f);

    band.frequencyParam = &freq;
    band.qParam = &res;
    band.gainParam = &gainDb;
    band.enabled = true;
    band.set = true;

    installLfo();

    band.type = FilterBand::lowPass;
    refreshRanges();
    registerParameters();
}

AutoFilterProcessor::~AutoFilterProcessor()
{
    stopWorkers();
}

// Used by the constructor and again after loading a state. A wave generator already in slot 0 is
// kept and only locked, enabled and linked again, so calling this twice does no harm to its
// settings.
void AutoFilterProcessor::installLfo()
{
    // Modulator 0 becomes the LFO, in place of the empty slot the base made; the user cannot change its kind.
    if (dynamic_cast<WaveGenMod*> (getModulator (0).get()) == nullptr)
        setModulatorType (0, AutoMod::waveGeneratorType);

    if (auto lfo = getModulator (0); lfo != nullptr && lfo->modType == AutoMod::waveGeneratorType)
    {
        lfo->locked = true;
        lfo->enabled = true;
        linkLfoProxies();
    }
}

void AutoFilterProcessor::linkLfoProxies()
{
    auto* lfo = dynamic_cast<WaveGenMod*> (getModulator (0).get());

    if (lfo == nullptr)
        return;

    // The proxies keep their own shown names and take the modulator's values, ranges and defaults.
    lfoFreq.linkTo (&lfo->freq, false);
    lfoAmp.linkTo (&lfo->amp, false);
    lfoWarp.linkTo (&lfo->skew, false);
    lfoPhase.linkTo (&lfo->phase, false);
    // Set after linkTo, which brings the modulator's own default along and would replace this one.
    lfoPhase.setDefaultValue (0.5f, true);
}

// Turns "Gain" into a linear factor: +6 dB gives about 2, and the range of -24 to 24 dB gives
// about 0.063 to 15.8. The lower clamp keeps the factor above 0, so the root taken for each
// section never starts from zero.
float AutoFilterProcessor::targetGain() const
{
    const float dB = gainDb.getPlainValue();
    return juce::jlimit (lowestGain, highestGain, dB > silenceDb ? std::pow (10.0f, 0.05f * dB) : 0.0f);
}

float AutoFilterProcessor::targetQ() const
{
    return juce::jlimit (lowestQ, highestQ, res.getPlainValue());
}

double AutoFilterProcessor::getSharedSampleRate() const
{
    return sharedData->deviceSetup.sampleRate;
}

void AutoFilterProcessor::setPlayHead (juce::AudioPlayHead* newPlayHead)
{
    InternalPlugin::setPlayHead (newPlayHead);
    fft.setPlayHead (newPlayHead);
}

void AutoFilterProcessor::setFilterType (int type)
{
    band.type = FilterBand::knownType (type, FilterBand::lowPass);
    refreshRanges();
    sendChangeMessage(); // editors follow a new shape at once, audio running or not
}

void AutoFilterProcessor::setOrder (int order)
{
    // The cascade has eight sections, and the order also divides the "Res" range.
    band.order = juce::jlimit (1, FilterBand::maxStages, order);
    refreshRanges();
    sendChangeMessage();
}

// Steep low-pass, high-pass and shelf shapes share the "Res" range among their sections: order 4
// gives a top of 12 / 4 = 3, while the other shapes keep 12 at any order. Without a sample rate
// nothing changes, so it has to run again once there is one.
void AutoFilterProcessor::refreshRanges()
{
    if (! (getSharedSampleRate() > 0.0))
        return;

    const float top = narrowsRes (band.type) ? highestRes / (float) band.order : highestRes;
    res.setRange (lowestRes, top);
    res.setCurrentRange (lowestRes, top);
    gainDb.setActive (usesGain (band.type));
    designPending = true;
}

// Works from the smoothers' present values, so they must be moved on before the call. Any early
// return leaves the band with the coefficients it had.
void AutoFilterProcessor::updateCoefficients()
{
    const double rate = getSharedSampleRate();

    if (! (rate > 0.0) || ! band.set || ! band.enabled || band.order == 0)
        return;

    const float f = band.frequency.getCurrentValue();
    const float q = band.q.getCurrentValue();
    const float g = band.gain.getCurrentValue();

    // A smoother that has not yet left zero gives no usable design.
    if (juce::exactlyEqual (f, 0.0f) || juce::exactlyEqual (q, 0.0f))
        return;

    FilterBand::Coefficients mainSet {}, allpassSet {};
    bool designed = false;

    {
        const juce::ScopedLock sl (band.lock);
        // The sections run in series and their gains multiply, so each takes the order-th root:
        // +12 dB, a factor of about 3.98, over four sections is about 1.41 or 3 dB in each.
        const double stageGain = std::pow ((double) g, 1.0 / band.order.load());
        designed = FilterBand::design (band.type, rate, f, q, stageGain, mainSet, allpassSet);

        if (designed)
            band.setTargets (mainSet, allpassSet);
    }
}

void AutoFilterProcessor::parameterValueChanged (int parameterIndex, float newValue)
{
    if (! (getSharedSampleRate() > 0.0))
        return;

    InternalPlugin::parameterValueChanged (parameterIndex, newValue);

    // "Freq" needs no flag here, since processInternal hands it to its smoother and a moved target
    // already leads to a new design.
    if (parameterIndex == resIndex || parameterIndex == gainIndex)
        designPending = true;
}

void AutoFilterProcessor::prepare (double rate, int samplesPerBlock)
{
    // The glide is counted in samples: 0.05 s at 48 kHz is 2400. The limiter's times below are in
    // samples too, 1 ms of attack being 48 and 100 ms of release 4800.
    const int glide = (int) std::floor (rate * parameterGlideSeconds);

    for (auto* smoother : { &band.frequency, &band.gain, &band.q })
        smoother->reset (glide);

    fft.prepareToPlay (rate, samplesPerBlock);

    limiter.setAttack ((float) (rate / 1000.0));
    limiter.setRelease ((float) (rate * 100.0 / 1000.0));
}

void AutoFilterProcessor::processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int n = buffer.getNumSamples();

    band.frequency.setTargetValue (freq.getPlainValue());
    band.gain.setTargetValue (targetGain());
    band.q.setTargetValue (targetQ());

    // The jump can happen on the first block only: hasProcessed is set whether or not the jump is
    // wanted, and nothing in this class clears it, prepare included.
    const bool jumps = startsAtTargets && ! hasProcessed;
    hasProcessed = true;

    if (jumps)
    {
        for (auto* smoother : { &band.frequency, &band.gain, &band.q })
            smoother->setCurrentAndTargetValue (smoother->getTargetValue());

        updateCoefficients();
        // Must follow updateCoefficients, as it takes the band straight to the targets that the
        // design has just set.
        band.jumpToTargets();
    }

    // exchange is reached only when no smoother is moving. A request raised during a glide
    // therefore stays pending and gives one more design in the first block after the glide has
    // ended.
    if (band.frequency.isSmoothing() || band.gain.isSmoothing() || band.q.isSmoothing()
        || designPending.exchange (false))
    {
        // Moves the smoothers to the end of the block before the design, so the band heads for the
        // values that the next block starts from.
        band.frequency.skip (n);
        band.gain.skip (n);
        band.q.skip (n);
        updateCoefficients();
    }

    band.process (buffer);

    // The dry signal that the mix blends back goes through the matching all-pass, so both stay in phase.
    if ((mixWhenNested || isTopLevel()) && getMixTarget() < 1.0f && mixParam.getPlainValue() < 100.0f)
    {
        auto& dry = getDryBuffer();
        // A view onto the dry buffer's own memory, so the all-pass works in place on what the mix
        // will read. Its size is held to what both buffers have.
        juce::AudioBuffer<float> dryBlock (dry.getArrayOfWritePointers(),
                                           juce::jmin (dry.getNumChannels(), buffer.getNumChannels()),
                                           juce::jmin (n, dry.getNumSamples()));
        band.processAllpass (dryBlock);
    }

    if (isTopLevel())
        limiter.process (buffer);

    // Comes after the band and the limiter, so the spectrum shows the filtered signal.
    fft.processBlock (buffer, midi);
}

// Does nothing unless the band has marked its response dirty. When no design is possible the curve
// is still filled, with 0 dB throughout.
void AutoFilterProcessor::updateResponseCurve (int numPoints)
{
    if (! band.responseDirty || numPoints <= 0)
        return;

    band.response.resize (numPoints);
    const double rate = getSharedSampleRate();

    // Drawn from the design the parameters ask for, so a repaint in the middle of a glide shows where the
    // filter is heading rather than where it happens to be.
    const int type = band.type, order = band.order;
    FilterBand::Coefficients section {}, allpassSection {};
    bool designed = false;

    if (band.set && band.enabled && rate > 0.0)
    {
        const juce::ScopedLock sl (band.lock);
        const double stageGain = std::pow ((double) targetGain(), 1.0 / order);
        designed = FilterBand::design (type, rate, freq.getPlainValue(), targetQ(), stageGain, section, allpassSection);
    }

    for (int i = 0; i < numPoints; ++i)
    {
        double valueDb = 0.0;

        if (designed)
        {
            // Point i stands at the fraction (i + 1) / numPoints, so the last point falls on the
            // top of the range and none on its very start.
            const auto hz = convertSpectrumFullRange_Mel (
                20.0f, 20000.0f, juce::jlimit (0.0f, 1.0f, (float) (i + 1) / (float) numPoints));
            // One section is evaluated and raised to the order: a magnitude of 0.5 with two
            // sections is 0.25, about -12 dB. It is stored as +12 because y grows downwards in a
            // path.
            const double magnitude = std::pow (FilterBand::magnitudeOf (section, hz, rate), (double) order);
            valueDb = magnitude > 0.0 ? juce::jmax ((double) floorDb, 20.0 * std::log10 (magnitude)) : floorDb;
        }

        band.response.set (i, -valueDb);
    }

    band.responseDirty = false;

    // The call may arrive after the processor has gone, hence the weak reference. Clearing the
    // path makes getResponsePath build it again from the new response.
    juce::WeakReference<InternalPlugin> weak (this);
    juce::MessageManager::callAsync (
        [weak]
        {
            if (auto* filter = static_cast<AutoFilterProcessor*> (weak.get()))
            {
                filter->band.responsePath.clear();
                filter->sendChangeMessage();
            }
        });
}

// Builds the path on first use after it was cleared, with the point index as x and the negated dB
// as y. The reference stays valid as long as the processor, but its content changes with the next
// response.
const juce::Path& AutoFilterProcessor::getResponsePath()
{
    auto& path = band.responsePath;

    if (path.isEmpty())
    {
        path.startNewSubPath (0.0f, 0.0f);

        for (int i = 0; i < band.response.size(); ++i)
            path.lineTo ((float) i, (float) band.response.getUnchecked (i));
    }

    return path;
}

// The order matters: type and order come first, then the LFO, then the range that depends on them,
// and "Res" last.
void AutoFilterProcessor::loadCustomState (juce::ValueTree tree)
{
    band.type = FilterBand::knownType (readNumber<int> (tree, filterTypeKey, FilterBand::lowPass), FilterBand::lowPass);
    band.order = readNumber<int> (tree, orderKey, 1, 1, FilterBand::maxStages);

    res.setRange (loadedResMin, loadedResMax);

    // A state that held fewer modulators may have taken the LFO away: it is always modulator 0.
    if (getModulator (0) == nullptr || getModulator (0)->modType != AutoMod::waveGeneratorType)
        installLfo();

    if (auto lfoState = tree.getChildWithName (lfoKey); lfoState.isValid())
    {
        // An older state of the LFO: it drives "Freq" fully.
        if (auto lfo = findOrAddModulator (AutoMod::waveGeneratorType, &freq))
        {
            if (const int index = indexOfModulator (lfo); index >= 0)
                freq.getValueObject()->setModScalar (index, 1.0f);

            lfo->loadState (lfoState);
        }
    }

    band.prepare (bandRampRate);
    refreshRanges();

    // The stored "Res" was read while the range still followed the previous order: apply it again now.
    if (auto stored = tree.getChildWithName (res.getIdentifier()); stored.hasProperty (valueKey))
        res.setPlainValue (readNumber<float> (stored, valueKey, res.getPlainValue()));

    sendChangeMessage();
}

// Writes just the two values that are not parameters, under the keys that loadCustomState reads.
void AutoFilterProcessor::saveCustomState (juce::ValueTree tree)
{
    tree.setProperty (filterTypeKey, band.type.load(), nullptr);
    tree.setProperty (orderKey, band.order.load(), nullptr);
}

} // namespace tarnwick
