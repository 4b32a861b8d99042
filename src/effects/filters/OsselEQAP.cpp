/*
 * Runs the buffer through a cascade of equaliser bands in place, then through a post gain and a
 * limiter. In each block the parameters become targets of per-band smoothers, and a band is
 * redesigned from the smoothed values while they move or when designPending is raised by the
 * editor or a loaded state. The response curves take a separate route: computeResponseCurves
 * designs from the parameters themselves, and getResponsePath turns the results into cached paths
 * on demand. A band takes part only when it is both set and enabled, and its lock guards the
 * coefficient updates and the curve data.
 */
#include "effects/filters/OsselEQAP.h"

#include "core/hosting/InternalPluginTypes.h"
#include "core/shared/MySharedData.h"
#include "core/shared/ProgramConstants.h"
#include "dsp/StoredValue.h"
#include "effects/filters/PlainDefault.h"

namespace tarnwick
{

namespace
{
constexpr float silenceDb = -100.0f;
constexpr float lowestGain = 0.001f, highestGain = 100.0f;
constexpr float lowestQ = 0.01f, highestQ = 20.0f;
constexpr float smootherTolerance = 0.001f;
constexpr double glideSeconds = 0.05;
constexpr double loadedRampRate = 44100.0; // a loaded band's coefficient ramps last 441 samples
constexpr int bandsPlacedAtStart = 4;
constexpr float startingNormalisedFrequency[] = { 0.2f, 0.4f, 0.6f, 0.8f };
constexpr float pathFloorDb = -100.0f;

const juce::Identifier enabledKey { "enabled" }, setKey { "set" }, orderKey { "order" }, useLeftKey { "use_L" },
    useRightKey { "use_R" }, filterTypeKey { "filterType" }, valueKey { "value" };

// Band 3 gives "enabled3": the keys count from 0, whereas the parameter names count from 1.
juce::Identifier keyFor (const juce::Identifier& prefix, int band)
{
    return prefix.toString() + juce::String (band);
}

// Relies on the shelf and peak types being consecutive in FilterBand; a type inserted between them
// would count as having a gain.
bool usesGain (int type)
{
    return type >= FilterBand::lowShelf && type <= FilterBand::peakToo;
}

float dbToGain (float dB)
{
    return dB > silenceDb ? std::pow (10.0f, 0.05f * dB) : 0.0f;
}

// Changes of 0.001 or less are ignored, so they do not restart a glide. The tolerance is absolute
// and applies alike to Hz, linear gain and Q.
void aimAt (juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>& smoother, float target)
{
    if (std::abs (target - smoother.getTargetValue()) > smootherTolerance)
        smoother.setTargetValue (target);
}
} // namespace

OsselEQAP::OsselEQAP()
    : BuiltInEffect(),
      mixProxy (appendProxy (mixParam)),
      postGain (appendParameter (new MidiParam ("Post Gain", juce::NormalisableRange<float> { 0.0f, 1.0f })))
{
    typeId = InternalPluginType::osselEQ;
    enabledParam.setPlainValue (1.0f);
    mixProxy.setDefaultValue (1.0f, true);
    mixProxy.setNormalisedValue (1.0f, false, 0.0);

    postGain.setCurrentRange (-12.0f, 12.0f);
    setPlainDefault (postGain, 0.0f);
    postGain.setPlainValue (0.0f);

    for (int j = 0; j < numBands; ++j)
    {
        auto& band = bands[(size_t) j];
        band.type = FilterBand::peakToo;
        band.order = 1;
        band.useLeft = true;
        band.useRight = true;
        // The first four bands sound from the start. The others keep their parameters but are
        // skipped until selectBand or a loaded state places them.
        band.enabled = j < bandsPlacedAtStart;
        band.set = j < bandsPlacedAtStart;
        band.colour = juce::Colours::red.withRotatedHue ((float) j / (float) numBands);
        // Starting points for the glides; pullBandParameters later aims the smoothers at the
        // parameters.
        band.frequency.setCurrentAndTargetValue (100.0f);
        band.gain.setCurrentAndTargetValue (1.0f);
        band.q.setCurrentAndTargetValue (0.7f);
        // -1 marks a band that has not been designed yet, which isSettledIdentity must not mistake
        // for a settled one.
        samplesSinceDesign[(size_t) j] = -1;
        coefficientGlide[(size_t) j] = (int) (loadedRampRate / 100.0);

        appendBandParameters (j);
    }

    // The Q ranges follow the bands' shapes once the editor or a state sets them; until then Q n spans 0.1..10.
    registerParameters();
}

OsselEQAP::~OsselEQAP()
{
    stopWorkers();
}

// Appends frequency, gain and Q for one band, so the parameter list is grouped by band. The band
// also receives pointers to the same three parameters.
void OsselEQAP::appendBandParameters (int j)
{
    const auto number = juce::String (j + 1);
    auto& band = bands[(size_t) j];
    auto& linked = bandParams[(size_t) j];

    linked.frequency = &appendParameter (new MidiParam ("Freq " + number, spectrumMelRange));
    linked.frequency->setCurrentRange (20.0f, 20000.0f);
    linked.frequency->setUnits ("Hz");
    // The starting positions are fractions of the mel axis, so the first four bands are evenly
    // spaced on it rather than in Hz. The rest wait in the middle.
    const float startAt = j < bandsPlacedAtStart ? startingNormalisedFrequency[j] : 0.5f;
    linked.frequency->setDefaultValue (startAt, true);
    linked.frequency->setPlainValue (spectrumMelRange.convertFrom0to1 (startAt));

    linked.gain = &appendParameter (new MidiParam ("Gain " + number, juce::NormalisableRange<float> { 0.0f, 1.0f }));
    linked.gain->setCurrentRange (-30.0f, 30.0f);
    linked.gain->setUnits ("dB");
    setPlainDefault (*linked.gain, 0.0f);
    linked.gain->setPlainValue (0.0f);

    linked.q = &appendParameter (new MidiParam ("Q " + number, juce::NormalisableRange<float> { 0.0f, 1.0f }));
    linked.q->setCurrentRange (0.1f, 10.0f);
    // The default and the starting value differ: a new band starts at a Q of 2, while the default
    // is 0.7071.
    setPlainDefault (*linked.q, 0.70710677f);
    linked.q->setPlainValue (2.0f);

    band.frequencyParam = linked.frequency;
    band.gainParam = linked.gain;
    band.qParam = linked.q;
}

// The device's rate, used for the response curves and as a check that a device rate is known; the
// audible filters are designed at getSampleRate().
double OsselEQAP::getSharedSampleRate() const
{
    return sharedData->deviceSetup.sampleRate;
}

void OsselEQAP::setPlayHead (juce::AudioPlayHead* newPlayHead)
{
    InternalPlugin::setPlayHead (newPlayHead);

    for (auto* fft : { &inputFFT, &outputFFT, &differenceFFT })
        fft->setPlayHead (newPlayHead);
}

// The limits correspond to -60 and +40 dB. The lower one keeps the gain above zero, so the
// per-stage root taken for the curves is well defined. The parameter's own -30..30 dB gives about
// 0.032 to 31.6.
float OsselEQAP::targetGainOf (int j) const
{
    return juce::jlimit (lowestGain, highestGain, dbToGain (gainParameter (j).getPlainValue()));
}

float OsselEQAP::targetQOf (int j) const
{
    return juce::jlimit (lowestQ, highestQ, qParameter (j).getPlainValue());
}

// Sets targets without advancing the smoothers; processInternal moves them by whole blocks.
void OsselEQAP::pullBandParameters (int j)
{
    auto& band = bands[(size_t) j];
    aimAt (band.frequency, frequencyParameter (j).getPlainValue());
    aimAt (band.gain, targetGainOf (j));
    aimAt (band.q, targetQOf (j));
}

// Designs from the smoothers' current values, not their targets, so the caller must advance them
// first. Bands that are not set or not enabled are left alone.
void OsselEQAP::updateBandFilter (int j)
{
    auto& band = bands[(size_t) j];

    if (! (getSharedSampleRate() > 0.0) || ! band.set || ! band.enabled)
        return;

    const juce::ScopedLock sl (band.lock);
    const float f = band.frequency.getCurrentValue(), q = band.q.getCurrentValue();

    // A frequency or Q of zero leaves the previous design in place.
    if (! juce::exactlyEqual (f, 0.0f) && ! juce::exactlyEqual (q, 0.0f))
    {
        band.setParameters (getSampleRate(), f, q, band.gain.getCurrentValue());
        // Restarts the count that isSettledIdentity waits on, since new coefficients begin a new
        // glide.
        samplesSinceDesign[(size_t) j] = 0;
    }
}

bool OsselEQAP::isSettledIdentity (int j) const
{
    // A shelf or peak of unity gain is the identity, and its filter state stays at zero while it is: once its
    // coefficients have finished gliding there, skipping it changes nothing.
    const auto& band = bands[(size_t) j];
    const int since = samplesSinceDesign[(size_t) j];
    // The exact comparison works because 0 dB converts to exactly 1 and a finished smoother lands
    // on its target. At 48 kHz the glide counts 480 samples, so skipping starts once more than 480
    // have passed.
    return usesGain (band.type) && since >= 0 && since > coefficientGlide[(size_t) j]
           && juce::exactlyEqual (band.gain.getCurrentValue(), 1.0f) && ! band.gain.isSmoothing();
}

// Call this after changing a band's type or order: the Q range, the gain's active state and the
// filter all depend on them.
void OsselEQAP::updateBandRanges (int j)
{
    auto& band = bands[(size_t) j];

    if (band.type == 0)
        band.type = FilterBand::lowPass;

    // A change of range keeps the plain Q, clamped into the new range, and moves the host value with it.
    band.updateQRange();
    const auto& full = qParameter (j).getRange();
    qParameter (j).setCurrentRange (full.start, full.end);
    gainParameter (j).setActive (usesGain (band.type));
    // No smoother moves when just the shape changes, so the audio thread needs this flag to
    // redesign the band.
    designPending[(size_t) j] = true;
}

void OsselEQAP::prepare (double rate, int samplesPerBlock)
{
    for (auto* fft : { &inputFFT, &outputFFT, &differenceFFT })
        fft->prepareToPlay (rate, samplesPerBlock);

    // 0.05 s is 2400 samples at 48 kHz.
    const int glide = (int) std::floor (rate * glideSeconds);

    for (auto& band : bands)
    {
        for (auto* smoother : { &band.frequency, &band.gain, &band.q })
        {
            smoother->reset (glide);
            // Ends a glide left from an earlier run, since the step count has just been replaced.
            smoother->setCurrentAndTargetValue (smoother->getTargetValue());
        }

        band.prepare (rate);
    }

    for (int j = 0; j < numBands; ++j)
    {
        coefficientGlide[(size_t) j] = (int) (rate / 100.0);
        // Only the targets change here, so the design that follows uses the values from before the
        // pull; the bands glide to the parameters in the blocks that come after.
        pullBandParameters (j);
        updateBandFilter (j);
    }

    inputCopy.setSize (2, samplesPerBlock);
}

void OsselEQAP::processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int n = buffer.getNumSamples();

    if (n == 0)
        return;

    // The input is analysed and copied before the bands overwrite the buffer; differenceFFT needs
    // the copy at the end.
    inputFFT.processBlock (buffer, midi);
    inputCopy.makeCopyOf (buffer, true);

    // The dry signal goes through the bands' all-pass twins only where the mix blends it back in.
    auto& dry = getDryBuffer();
    const bool dryIsMixed = (mixWhenNested || isTopLevel()) && getMixTarget() < 1.0f;
    // A view onto the dry buffer's own memory, so the all-pass filters write straight into it. Its
    // size is the smaller of the two buffers in both directions.
    juce::AudioBuffer<float> dryBlock (dry.getArrayOfWritePointers(),
                                       juce::jmin (dry.getNumChannels(), buffer.getNumChannels()),
                                       juce::jmin (n, dry.getNumSamples()));

    for (int j = 0; j < numBands; ++j)
    {
        auto& band = bands[(size_t) j];

        if (! band.set || ! band.enabled)
            continue;

        pullBandParameters (j);

        // The flag is tested last, so while a smoother moves it is not consumed. A request made
        // during a glide therefore stays pending and causes one more design after the glide has
        // ended.
        if (band.frequency.isSmoothing() || band.gain.isSmoothing() || band.q.isSmoothing()
            || designPending[(size_t) j].exchange (false))
        {
            band.frequency.skip (n);

            if (j == 0)
                band.frequency.skip (n); // the first band's frequency has always moved at twice the pace

            // The smoothers jump to the end of the block, giving one design per block; the move
            // between designs is left to the filter's coefficient glide. For smoothers at rest the
            // skip changes nothing.
            band.gain.skip (n);
            band.q.skip (n);
            updateBandFilter (j);
        }

        if (! isSettledIdentity (j))
            band.process (buffer);

        if (dryIsMixed)
            band.processAllpass (dryBlock);

        // The cap at 2^30 keeps the addition from overflowing during long playback. A count of -1
        // is left alone, so an undesigned band keeps its mark.
        if (samplesSinceDesign[(size_t) j] >= 0)
            samplesSinceDesign[(size_t) j] = juce::jmin (samplesSinceDesign[(size_t) j] + n, 1 << 30);
    }

    // Both measurements are taken before the post gain and the limiter, so they show the effect of
    // the bands alone.
    outputFFT.processBlock (buffer, midi);
    differenceFFT.pushSamplePair (inputCopy, buffer);
    applyPostGain (buffer);
    limiter.process (buffer);
}

// Ramps across the block from the previous gain to the new one to avoid a step: going from 0 to 6
// dB runs from 1 to about 1.995. A cleared buffer needs no scaling, but the gain is still
// remembered for the next block.
void OsselEQAP::applyPostGain (juce::AudioBuffer<float>& buffer)
{
    const float target = dbToGain (postGain.getPlainValue());

    if (! buffer.hasBeenCleared())
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.applyGainRamp (c, 0, buffer.getNumSamples(), lastPostGain, target);

    lastPostGain = target;
}

// Collects everything a band's curve depends on, so comparing two of these tells whether it must
// be computed again. An inactive band leaves shape and parameters at their defaults, so moving its
// knobs triggers no work.
OsselEQAP::CurveSource OsselEQAP::curveSourceOf (int j) const
{
    const auto& band = bands[(size_t) j];
    CurveSource source;
    source.active = band.set && band.enabled;
    source.bothChannels = band.useLeft && band.useRight;
    source.rate = getSharedSampleRate();

    if (source.active)
    {
        source.type = band.type;
        source.order = band.order;
        source.frequency = frequencyParameter (j).getPlainValue();
        source.gain = targetGainOf (j);
        source.q = targetQOf (j);
    }

    return source;
}

// An index outside the bands is ignored.
void OsselEQAP::requestBandDesign (int j)
{
    if (juce::isPositiveAndBelow (j, numBands))
        designPending[(size_t) j] = true;
}

// Selecting a band that is not yet set also places it, at the middle of the frequency axis. An
// index outside the bands is stored as the selection but places nothing.
void OsselEQAP::selectBand (int j)
{
    if (j == selectedBand)
        return;

    if (juce::isPositiveAndBelow (j, numBands) && ! bands[(size_t) j].set)
    {
        // The frequency is written before the two flags, because the audio thread starts using the
        // band once both are true.
        frequencyParameter (j).setNormalisedValue (0.5f, true, 0.0);
        bands[(size_t) j].enabled = true;
        bands[(size_t) j].set = true;

        // A band that has never been designed would silence the signal until one of its parameters moves.
        requestBandDesign (j);
    }

    // Listeners are told after the band has been placed, so they see its final state.
    selectedBand = j;
    sendChangeMessage();
}

// Returns true when a curve was recomputed, and false when nothing changed or numPoints is not
// positive. Bands whose source and length are unchanged keep their curve.
bool OsselEQAP::computeResponseCurves (int numPoints)
{
    if (numPoints <= 0)
        return false;

    const double rate = getSharedSampleRate();
    bool changed = false;

    if (frequencyTable.size() != numPoints)
    {
        frequencyTable.resize (numPoints);
        workArray.resize (numPoints);
        workArray.fill (1.0);

        // The points run from 1 / numPoints to 1, so the last one lies at 20 kHz.
        for (int k = 0; k < numPoints; ++k)
            frequencyTable.set (
                k, convertSpectrumFullRange_Mel (20.0f, 20000.0f,
                                                 juce::jlimit (0.0f, 1.0f, (float) (k + 1) / (float) numPoints)));

        // Every curve is now of the wrong length: all of them are computed again below.
        drawnCurveSources.fill (CurveSource { .type = -1 });
        changed = true;
    }

    for (int j = 0; j < numBands; ++j)
    {
        auto& band = bands[(size_t) j];
        const auto source = curveSourceOf (j);

        if (source == drawnCurveSources[(size_t) j] && band.response.size() == numPoints)
            continue;

        changed = true;
        // Recorded even if the design below fails, so a failing band is not tried again until its
        // source changes.
        drawnCurveSources[(size_t) j] = source;
        // getResponsePath reads the same array under this lock, so it does not meet a half-written
        // curve.
        const juce::ScopedLock sl (band.lock);

        if (band.response.size() != numPoints)
            band.response.resize (numPoints);

        // A flat curve of 1 is the neutral result for inactive bands and failed designs, which
        // leave the loop early.
        band.response.fill (1.0);

        if (! source.active || ! (rate > 0.0))
            continue;

        // From the design the parameters ask for, so a change of shape or order shows at once, not the
        // coefficients that happen to be gliding there.
        const int stages = juce::jlimit (1, FilterBand::maxStages, source.order);
        // The stages multiply, so each gets the root of the gain: a gain of 4 over two stages is 2
        // per stage, and squaring the magnitude below restores 4.
        const double stageGain = std::pow ((double) source.gain, 1.0 / stages);
        FilterBand::Coefficients section {}, allpass {};

        if (! FilterBand::design (source.type, rate, source.frequency, source.q, stageGain, section, allpass))
            continue;

        for (int k = 0; k < numPoints; ++k)
            band.response.set (k, std::pow (FilterBand::magnitudeOf (section, frequencyTable[k], rate), stages));

        band.responseDirty = false;
    }

    if (! changed && totalResponse.size() == numPoints)
        return false;

    totalResponse.resize (numPoints);
    // Starts at 1 because the bands run in series and their magnitudes multiply.
    totalResponse.fill (1.0);

    for (auto& band : bands)
    {
        const juce::ScopedLock sl (band.lock);

        // The total stands for both channels, so a band limited to the left or the right is left
        // out of it.
        if (band.set && band.enabled && band.useLeft && band.useRight)
            for (int k = 0; k < numPoints; ++k)
                totalResponse.set (k, totalResponse[k] * band.response[k]);
    }

    // The callback may run after this object is gone, so it holds a weak reference and does
    // nothing in that case.
    juce::WeakReference<InternalPlugin> weak (this);
    juce::MessageManager::callAsync (
        [weak]
        {
            if (auto* eq = static_cast<OsselEQAP*> (weak.get()))
            {
                // An empty path is the sign for getResponsePath to rebuild it from the new values,
                // so the paths are emptied before listeners are told to redraw.
                for (auto& band : eq->bands)
                    band.responsePath.clear();

                eq->totalPath.clear();
                eq->sendChangeMessage();
            }
        });

    return true;
}

// x is the point's index and y its level in dB: a magnitude of 2 at point 10 becomes (10, 6.02).
// Without points the path holds just its start at the origin.
void OsselEQAP::rebuildPath (juce::Path& path, const juce::Array<double>& values, bool withPoints)
{
    path.startNewSubPath (0.0f, 0.0f);

    if (withPoints)
    {
        for (int k = 0; k < values.size(); ++k)
        {
            const double v = values[k];
            // The logarithm is taken of positive values alone; zero goes straight to the floor of
            // -100 dB, and the clamp below holds very small values there too.
            const double dB = v > 0.0 ? 20.0 * std::log10 (v) : pathFloorDb;
            path.lineTo ((float) k, (float) juce::jmax ((double) pathFloorDb, dB));
        }
    }
}

// An index outside the bands asks for the total curve. The reference is to a cached path, which
// the next recomputation empties.
const juce::Path& OsselEQAP::getResponsePath (int j)
{
    if (j < 0 || j >= numBands)
    {
        if (totalPath.isEmpty())
            rebuildPath (totalPath, totalResponse, true);

        return totalPath;
    }

    auto& band = bands[(size_t) j];
    const juce::ScopedLock sl (band.lock);

    if (band.responsePath.isEmpty())
    {
        rebuildPath (band.responsePath, band.response, band.set && band.enabled);
        // The clamp keeps x at 0 while the response is still empty.
        band.responsePath.lineTo ((float) juce::jmax (0, band.response.size() - 1), 1.0f);
    }

    return band.responsePath;
}

// Missing properties fall back to a band that is not set, not enabled, of order 1 and of type
// peakToo on both channels. Shape and order must be read before updateBandRanges, which derives
// the Q range from them.
void OsselEQAP::loadCustomState (juce::ValueTree tree)
{
    for (int j = 0; j < numBands; ++j)
    {
        auto& band = bands[(size_t) j];
        band.enabled = readNumber<int> (tree, keyFor (enabledKey, j), 0) != 0;
        band.set = readNumber<int> (tree, keyFor (setKey, j), 0) != 0;
        // The order counts sections of the cascade and divides the Q range: it stays within the eight.
        band.order = readNumber<int> (tree, keyFor (orderKey, j), 1, 1, FilterBand::maxStages);
        band.useLeft = readNumber<int> (tree, keyFor (useLeftKey, j), 1) != 0;
        band.useRight = readNumber<int> (tree, keyFor (useRightKey, j), 1) != 0;
        // A stored type that FilterBand does not know becomes peakToo.
        band.type = FilterBand::knownType (readNumber<int> (tree, keyFor (filterTypeKey, j), FilterBand::peakToo),
                                           FilterBand::peakToo);
        band.prepare (loadedRampRate);
        // Kept in step with the rate passed to the band above: 441 samples. A later prepare
        // replaces both with the playing rate.
        coefficientGlide[(size_t) j] = (int) (loadedRampRate / 100.0);
        gainParameter (j).setSkewFactor (1.0);
        updateBandRanges (j);

        // The stored Q was read while the range still followed the previous shape and order: apply it again.
        if (auto stored = tree.getChildWithName (qParameter (j).getIdentifier()); stored.hasProperty (valueKey))
            qParameter (j).setPlainValue (readNumber<float> (stored, valueKey, qParameter (j).getPlainValue()));
    }

    limiter.loadState (tree);
}

// Writes the keys that loadCustomState reads, so the two must change together. Frequency, gain and
// Q are parameters and are not written here.
void OsselEQAP::saveCustomState (juce::ValueTree tree)
{
    for (int j = 0; j < numBands; ++j)
    {
        const auto& band = bands[(size_t) j];
        tree.setProperty (keyFor (enabledKey, j), band.enabled.load(), nullptr);
        tree.setProperty (keyFor (setKey, j), band.set.load(), nullptr);
        tree.setProperty (keyFor (filterTypeKey, j), band.type.load(), nullptr);
        tree.setProperty (keyFor (orderKey, j), band.order.load(), nullptr);
        tree.setProperty (keyFor (useLeftKey, j), band.useLeft.load(), nullptr);
        tree.setProperty (keyFor (useRightKey, j), band.useRight.load(), nullptr);
    }

    limiter.saveState (tree);
}

} // namespace tarnwick
