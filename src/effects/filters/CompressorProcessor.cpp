/*
 * Compresses or expands a stereo signal with a gain worked out per sample from a separate detector
 * signal. In each block the input goes into a delay ring, the detector is filled from the main or
 * sidechain channels and equalised, and runDetector turns its level into two gain curves. These
 * are applied to the delayed audio, so the gain can move ahead of a peak by the look-ahead time,
 * and make-up and post gain follow. Both rings share one write position, and the order of the
 * steps in processInternal decides which signal each level is measured on. Meter values reach the
 * editor through the queues.
 */
#include "effects/filters/CompressorProcessor.h"

#include "core/hosting/InternalPluginTypes.h"
#include "core/shared/MySharedData.h"
#include "dsp/BlockBuffer.h"
#include "dsp/StoredValue.h"
#include "effects/filters/CircularBuffers.h"
#include "effects/filters/PlainDefault.h"

namespace tarnwick
{

namespace
{
constexpr float silenceDb = -100.0f;
constexpr double postGainRampSeconds = 0.2;
constexpr float detectorWindowSeconds = 1.0e-4f;
constexpr int curvePointEvery = 20; // samples between points of the transfer-curve graph
constexpr float lowestHistoryRate = 10.0f, highestHistoryRate = 1000.0f;

const juce::Identifier modeKey { "compressorMode" }, midCompByKey { "midCompBy" }, sideCompByKey { "sideCompBy" },
    useMidSideKey { "useMidSideMode" }, valueKey { "value" };

// At -100 dB and below the result is exactly 0, a true mute; -20 dB gives 0.1.
float dbToGain (float dB)
{
    return dB > silenceDb ? std::pow (10.0f, 0.05f * dB) : 0.0f;
}

/** A meter value in dB: -60 for silence and anything below it, at most `ceiling`. */
float meterDb (float level, float ceiling)
{
    // Written as a negation so that a NaN level also shows as -60.
    if (! (level > 0.0f))
        return -60.0f;

    const float dB = juce::jmax (silenceDb, 20.0f * std::log10 (level));
    return dB < -60.0f ? -60.0f : juce::jmin (dB, ceiling);
}

MidiParam* makeParameter (const juce::String& id, const juce::String& shownName = {})
{
    auto* param = new MidiParam (id, juce::NormalisableRange<float> { 0.0f, 1.0f });

    if (shownName.isNotEmpty())
        param->setDisplayName (shownName);

    return param;
}

MidiParam* makeSwitch (const juce::String& id, const juce::String& shownName, float startNormalised)
{
    auto* param = makeParameter (id, shownName);
    param->buttonMode = MidiParam::toggleButton;
    param->setIntegerValues (true);
    param->setDefaultValue (startNormalised, true);
    param->setNormalisedValue (startNormalised, false, 0.0);
    return param;
}

MidiParam* makePercent (const juce::String& id)
{
    auto* param = makeParameter (id);
    param->setCurrentRange (0.0f, 100.0f);
    param->setUnits ("%");
    param->setDefaultValue (0.0f, true);
    param->setNormalisedValue (0.0f, false, 0.0);
    return param;
}

/** Stored and shown, without a function in the sound. */
MidiParam* makeInactivePercent (const juce::String& id)
{
    auto* param = makePercent (id);
    param->setActive (false);
    return param;
}
} // namespace

//==================================================================================================

void CompressorProcessor::SlidingWindow::setCapacity (int capacity)
{
    // The only place where the window's storage is allocated; at least one sample is kept, so that
    // push always has a slot. It must run before a larger size is asked for.
    samples.assign ((size_t) juce::jmax (1, capacity), 0.0f);
    setSize (size);
}

// Clamps to the capacity and empties the window without allocating, so it can be called from the
// audio thread. The zeros match the sum and the peak set here, which is what lets push go on by
// differences.
void CompressorProcessor::SlidingWindow::setSize (int length)
{
    size = juce::jlimit (1, (int) samples.size(), length);
    position = 0;
    passesSinceSum = 0;
    sumOfSquares = 0.0;
    knownPeak = 0.0f;
    peakIsKnown = true;
    std::fill (samples.begin(), samples.begin() + size, 0.0f);
}

void CompressorProcessor::SlidingWindow::push (float x)
{
    // The window always counts as full, with zeros at first, so the slot at position holds the
    // oldest sample.
    const float leaving = samples[(size_t) position];
    samples[(size_t) position] = x;

    // The peak stays known while the sample that leaves is not it; otherwise it is sought again when asked for.
    if (peakIsKnown)
    {
        // An equal value may still be elsewhere in the window, but only a search can tell. Once
        // unknown, the peak stays so until peak() is called, so a caller that reads only the RMS
        // never pays for the search.
        if (juce::exactlyEqual (std::abs (leaving), knownPeak) && knownPeak > 0.0f)
            peakIsKnown = false;
        else
            knownPeak = juce::jmax (knownPeak, std::abs (x));
    }

    sumOfSquares += (double) x * x - (double) leaving * leaving;
    position = position + 1 < size ? position + 1 : 0;

    // Summed afresh now and then, so that rounding never builds up.
    if (position == 0 && ++passesSinceSum * size >= 4096)
    {
        passesSinceSum = 0;
        sumOfSquares = 0.0;

        for (int i = 0; i < size; ++i)
            sumOfSquares += (double) samples[(size_t) i] * samples[(size_t) i];
    }
}

float CompressorProcessor::SlidingWindow::peak()
{
    if (peakIsKnown)
        return knownPeak;

    float highest = 0.0f;

    for (int i = 0; i < size; ++i)
        highest = juce::jmax (highest, std::abs (samples[(size_t) i]));

    knownPeak = highest;
    peakIsKnown = true;
    return highest;
}

float CompressorProcessor::SlidingWindow::rms() const
{
    // Rounding can leave the running sum a little below zero after a loud passage, and the square
    // root would then give NaN. The divisor is the full size, so a window that is still filling
    // reads low.
    return (float) std::sqrt (juce::jmax (0.0, sumOfSquares) / size);
}

//==================================================================================================

CompressorProcessor::CompressorProcessor()
    : BuiltInEffect (stereoBuses().withInput ("Sidechain", juce::AudioChannelSet::stereo(), true)),
      enabledProxy (appendProxy (enabledParam)),
      mixProxy (appendProxy (mixParam)),
      preGain (appendParameter (makeParameter ("PreGain", "Pre"))),
      threshold (appendParameter (makeParameter ("Threshold"))),
      ratio (appendParameter (makeParameter ("Ratio"))),
      attack (appendParameter (makeParameter ("Attack"))),
      release (appendParameter (makeParameter ("Release"))),
      knee (appendParameter (makeParameter ("Knee"))),
      lookahead (appendParameter (makeParameter ("Lookahead"))),
      postGain (appendParameter (makeParameter ("PostGain", "Post"))),
      autoMakeup (appendParameter (makeSwitch ("AutoMakeup", "Auto", 0.0f))),
      sidechain (appendParameter (makeSwitch ("Sidechain", {}, 0.0f))),
      midSideMode (appendParameter (makeParameter ("Mid Side Mode"))),
      stereoLink (appendParameter (makePercent ("Stereo Link"))),
      autoRelease (appendParameter (makeSwitch ("AutoRelease", "Auto", 0.0f))),
      usePeak (appendParameter (makeSwitch ("Use Peak", "Peak", 1.0f))),
      softClip (appendParameter (makeInactivePercent ("Soft Clip"))),
      saturation (appendParameter (makeInactivePercent ("Saturation"))),
      tanhSaturation (appendParameter (makeInactivePercent ("TanH Saturation"))),
      enableEQ (appendParameter (new MidiParam ("Enable EQ", &detectorEQ.enabledParam)))
{
    typeId = InternalPluginType::compressor;
    // The detector equaliser belongs to the compressor and takes its settings from the
    // compressor's state.
    detectorEQ.loadDefaultPresetOnStart = false;

    // The switch shares the detector's "Enabled", which the base stores only for the host; as a setting of
    // the compressor's own it is stored everywhere, under its own name.
    enableEQ.setDisplayName ("Enable EQ");
    enableEQ.saveMode = MidiParam::savedEverywhere;
    mixParam.setNormalisedValue (1.0f, false, 0.0);

    for (auto& queue : queues)
        queue = new LockFreeQueue();

    for (auto& gain : postGains)
        gain.setCurrentAndTargetValue (1.0f); // a silent channel must not mute the other

    preGain.setCurrentRange (0.0f, 20.0f);
    preGain.setUnits ("dB");
    setPlainDefault (preGain, 0.0f);
    preGain.setPlainValue (0.0f);

    threshold.setRange (-60.0f, 0.0f);
    threshold.setCurrentRange (-60.0f, 0.0f);
    threshold.setUnits ("dB");
    // The default and the starting value are set separately: a new compressor starts at -15 dB,
    // while a reset goes to -12.
    setPlainDefault (threshold, -12.0f);
    threshold.setPlainValue (-15.0f);

    // This is a slope, not the usual n:1: the share of the distance from the threshold that
    // becomes gain change. In mode 0, 0.5 acts as 2:1, 0.75 as 4:1, and 1 holds the output at the
    // threshold.
    ratio.setRange (0.1f, 1.0f);
    ratio.setCurrentRange (0.1f, 1.0f);
    setPlainDefault (ratio, 0.5f);
    ratio.setPlainValue (0.5f);

    attack.setCurrentRange (0.01f, 400.0f);
    attack.setSkewFactor (0.1);
    attack.setUnits ("ms");
    setPlainDefault (attack, 1.0f);
    attack.setPlainValue (1.0f);

    release.setRange (0.1f, 5000.0f);
    release.setCurrentRange (0.1f, 5000.0f);
    release.setSkewForCentre (50.0f);
    release.setUnits ("ms");
    setPlainDefault (release, 50.0f);
    release.setPlainValue (50.0f);

    knee.setDefaultValue (0.5f, true);
    // The knee stays normalised, and currentCurve multiplies it by 24 dB.
    knee.setNormalisedValue (0.5f, false, 0.0);

    lookahead.setCurrentRange (0.0f, 10.0f);
    lookahead.setUnits ("ms");
    setPlainDefault (lookahead, 0.0f);
    lookahead.setPlainValue (0.0f);

    postGain.setCurrentRange (-80.0f, 24.0f);
    postGain.setSkewForCentre (0.0f);
    postGain.setUnits ("dB");
    setPlainDefault (postGain, 0.0f);
    postGain.setPlainValue (0.0f);

    autoMakeup.setColour (juce::Colours::purple);
    autoRelease.setColour (juce::Colours::purple);
    usePeak.setColour (juce::Colours::whitesmoke);
    softClip.setColour (juce::Colours::yellow);

    midSideMode.setCurrentRange (0.0f, 4.0f);
    midSideMode.setIntegerValues (true);
    midSideMode.setDefaultValue (0.0f, true);
    midSideMode.setNormalisedValue (0.0f, false, 0.0);

    registerParameters();
}

CompressorProcessor::~CompressorProcessor()
{
    stopWorkers();
}

double CompressorProcessor::getSharedSampleRate() const
{
    return sharedData->deviceSetup.sampleRate;
}

bool CompressorProcessor::isTransportPlaying() const
{
    const auto position = sharedData->sharedPlayHead.getPosition();
    return position.hasValue() && position->getIsPlaying();
}

// 5 ms at 48 kHz gives 240 samples. The upper limit keeps the read position within one turn of the
// ring, so the ring must have been allocated by prepare first.
int CompressorProcessor::lookaheadSamples() const
{
    const int wanted = (int) (lookahead.getPlainValue() * getSharedSampleRate() * 0.001);
    return juce::jlimit (0, lookaheadRing.getNumSamples() - 1, wanted);
}

void CompressorProcessor::setPlayHead (juce::AudioPlayHead* newPlayHead)
{
    InternalPlugin::setPlayHead (newPlayHead);
    detectorEQ.setPlayHead (newPlayHead);
}

// Heard from the next block on, since runDetector takes a new curve each time; the flag is for the
// drawn curve.
void CompressorProcessor::setCompressorMode (int newMode)
{
    mode = newMode;
    curveDirty = true;
}

void CompressorProcessor::parameterValueChanged (int parameterIndex, float)
{
    const double rate = getSharedSampleRate();

    if (! (rate > 0.0))
        return;

    if (parameterIndex == thresholdIndex || parameterIndex == ratioIndex || parameterIndex == kneeIndex)
        curveDirty = true;

    // Worked out again on a change of any parameter, so the look-ahead needs no case of its own.
    setLatencySamples ((int) (lookahead.getPlainValue() * rate / 1000.0));
    sendChangeMessage();
}

//==================================================================================================
// The static curve

CompressorProcessor::Curve CompressorProcessor::currentCurve() const
{
    // A copy of the settings, so that a whole block runs on one consistent curve even if the user
    // moves a control meanwhile.
    Curve curve {};
    curve.thresholdDb = threshold.getPlainValue();
    curve.ratio = ratio.getPlainValue();
    curve.mode = mode.load();

    // The knee's ends and the output levels there, from the hard curve.
    const float width = 24.0f * knee.getPlainValue();
    curve.hasKnee = ! juce::exactlyEqual (width, 0.0f);
    curve.kneeWidth = width;
    curve.kneeStart = curve.thresholdDb - width;
    const float kneeEnd = curve.thresholdDb + width;
    // The change from hardDb is added to the input here, and reductionDb takes the input away
    // again, so only the difference counts. With threshold -15, ratio 0.5, width 12 and mode 0,
    // the upper end is -3 + 6 = 3 and the lower end stays at -27.
    const auto outputAt = [&curve] (float v)
    { return v + (v <= -200.0f ? 0.0f : curve.hardDb (juce::jmax (silenceDb, v))); };
    curve.kneeStartOut = outputAt (curve.kneeStart);
    curve.kneeEndOut = outputAt (kneeEnd);

    // Below the knee's lower end (or the threshold) modes 0 and 3 do nothing, above its upper end modes 1
    // and 2; any other mode nowhere.
    const bool kneeActs = curve.hasKnee && width - 0.1f > 0.0f;
    const float below = kneeActs ? curve.thresholdDb - width + 0.1f : curve.thresholdDb;
    const float above = kneeActs ? curve.thresholdDb + width - 0.1f : curve.thresholdDb;

    switch (curve.mode)
    {
        case 0:
        case 3:
            // The bounds are linear, so that the envelope can be compared without a logarithm.
            // With threshold -15 and width 12, the lower one is -26.9 dB, about 0.045.
            curve.neutralBelow = std::pow (10.0f, below / 20.0f);
            curve.neutralAbove = std::numeric_limits<float>::infinity();
            break;
        case 1:
        case 2:
            curve.neutralBelow = 0.0f;
            curve.neutralAbove = std::pow (10.0f, above / 20.0f);
            break;
        default:
            // An infinite lower bound makes every finite level neutral, so an unknown mode passes
            // the sound at unity gain.
            curve.neutralBelow = std::numeric_limits<float>::infinity();
            curve.neutralAbove = 0.0f;
            break;
    }

    return curve;
}

// The shortcut for the samples that need no gain change: runDetector skips the logarithm and the
// exponential for them. It must not call a level neutral where reductionDb would give anything but
// 0.
bool CompressorProcessor::Curve::isNeutral (float level) const
{
    return level < neutralBelow || level > neutralAbove;
}

// Positive results turn the level down, negative ones up. With threshold -15 and ratio 0.5, a
// level of -5 dB gives 5 in mode 0 and -5 in mode 3; a level of -25 dB gives -5 in mode 1 and 5 in
// mode 2.
float CompressorProcessor::Curve::hardDb (float x) const
{
    switch (mode)
    {
        case 0: return x > thresholdDb ? ratio * (x - thresholdDb) : 0.0f;
        case 1: return x < thresholdDb ? -ratio * (thresholdDb - x) : 0.0f;
        case 2: return x < thresholdDb ? ratio * (thresholdDb - x) : 0.0f;
        case 3: return x > thresholdDb ? -ratio * (x - thresholdDb) : 0.0f;
        default: return 0.0f;
    }
}

float CompressorProcessor::Curve::reductionDb (float level) const
{
    constexpr float decibelsPerOctave = 6.0205999f; // 20 log10 (2)
    // Silence counts as -100 dB, which also bounds the boost in mode 1: with threshold -15 and
    // ratio 0.5, it is at most 42.5 dB.
    const float x = level > 0.0f ? juce::jmax (silenceDb, decibelsPerOctave * std::log2 (level)) : silenceDb;

    if (! hasKnee || std::abs (x - thresholdDb) >= kneeWidth - 0.1f)
        return hardDb (x);

    // A quadratic Bezier through the knee's ends, with the threshold as its control point: in mode 0 the
    // reduction inside the knee is ratio * width * t^2, joining the hard curve smoothly at both ends.
    const float along = juce::jlimit (0.0f, 1.0f, (x - kneeStart) / (2.0f * kneeWidth));
    const float rest = 1.0f - along;
    return rest * rest * kneeStartOut + 2.0f * along * rest * thresholdDb + along * along * kneeEndOut - x;
}

// Takes a linear level, not dB, and rebuilds the curve on each call, so it suits drawing better
// than per-sample work.
float CompressorProcessor::getGainReductionDb (float level) const
{
    return currentCurve().reductionDb (level);
}

//==================================================================================================
// The signal path

void CompressorProcessor::prepare (double rate, int samplesPerBlock)
{
    // The ring holds half a second, and always a whole block beyond the longest look-ahead.
    const int ringLength = juce::jmax ((int) std::floor (rate / 2.0), 2 * samplesPerBlock + (int) (rate * 0.011));

    // A repeated prepare with the same length keeps the delayed audio. The two rings are always
    // sized and cleared together because they share writePosition.
    if (lookaheadRing.getNumSamples() != ringLength)
    {
        lookaheadRing.setSize (2, ringLength);
        rawRing.setSize (2, ringLength);
        lookaheadRing.clear();
        rawRing.clear();
        writePosition = 0;
    }

    detectorEQ.prepareToPlay (rate, samplesPerBlock);

    for (auto* work : { &detectorBuffer, &delayedCopy, &midSideBuffer, &delayedRaw })
        prepareBlockBuffer (*work, 2, samplesPerBlock);

    for (auto& curve : gainCurves)
        curve.assign ((size_t) samplesPerBlock, 1.0f);

    for (auto& window : detectorWindows)
    {
        // 0.1 ms is 4 samples at 48 kHz. Below 10 kHz the product truncates to 0, and both the
        // capacity and the size are then held at 1.
        window.setCapacity (juce::jmax (1, (int) (rate * detectorWindowSeconds)));
        window.setSize ((int) (rate * detectorWindowSeconds));
    }

    for (auto& gain : postGains)
    {
        gain.reset ((int) std::floor (rate * postGainRampSeconds));
        // Ends any ramp that was under way, so playback starts at the gain last asked for.
        gain.setCurrentAndTargetValue (gain.getTargetValue());
    }

    const double shared = getSharedSampleRate() > 0.0 ? getSharedSampleRate() : rate;
    const int meterWindow =
        (int) (2.0 * shared / juce::jlimit (lowestHistoryRate, highestHistoryRate, historyRate.load()));

    // Room for two periods of the slowest meter zoom, so the editor's zoom never needs more.
    for (auto* history : { &inputHistory, &outputHistory })
    {
        // At 48 kHz this is 2 * 48000 / 10 = 9600 samples. measureLevels can then change the size
        // on the audio thread without allocating.
        history->setCapacity ((int) (2.0 * juce::jmax (shared, rate) / lowestHistoryRate));
        history->setSize (meterWindow);
    }
    detectorMidi.ensureSize (256);

    setLatencySamples ((int) (lookahead.getPlainValue() * shared / 1000.0));
}

void CompressorProcessor::processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int n = buffer.getNumSamples();

    if (juce::exactlyEqual (enabledParam.getPlainValue(), 0.0f) || n == 0 || buffer.getNumChannels() < 2)
        return;

    // Scratch for this block, written before it is read: a longer block after a shorter one reuses the storage.
    for (auto* work : { &detectorBuffer, &delayedCopy, &midSideBuffer, &delayedRaw })
        work->setSize (2, n, false, false, true);

    // The first of the two channels that the detector hears: 0 for the main input, 2 for the
    // sidechain. The code below also uses channel c0 + 1, so a buffer with a third channel must
    // have a fourth.
    const int c0 = buffer.getNumChannels() > 2 && sidechain.getPlainValue() > 0.0f ? 2 : 0;

    // The input the make-up gain compares with: the detected channels before the pre gain, delayed as the
    // output is, so that a note after a quiet passage is not met with the quiet passage's level.
    const juce::AudioBuffer<float> detected (buffer.getArrayOfWritePointers() + c0, 2, n);
    copyIntoCircularBuffer (rawRing, writePosition, detected, 1.0f, 1.0f);

    // detected is a view onto the buffer, not a copy, so it has to be stored and measured before
    // the pre gain changes it.
    for (int k = 0; k < 2; ++k)
        inputRms[(size_t) k] = detected.getRMSLevel (k, 0, n);

    // With 10 dB set, p is about 3.16 and the applied gain p * p is 10, or 20 dB.
    const float p = dbToGain (preGain.getPlainValue());

    if (! buffer.hasBeenCleared())
        buffer.applyGain (p * p); // the pre gain acts twice

    // Written before it is read below, so a look-ahead of 0 returns this very block. The ring has
    // two channels, so just the main input is delayed.
    copyIntoCircularBuffer (lookaheadRing, writePosition, buffer, 1.0f, 1.0f);
    fillDetector (buffer, c0, n);

    if (detectorEQ.enabledParam.getPlainValue() > 0.0f)
    {
        detectorMidi.clear();
        detectorEQ.processBlock (detectorBuffer, detectorMidi);
    }

    runDetector (n);

    const int ringLength = lookaheadRing.getNumSamples();
    // Adding the ring length keeps the sum positive before the modulo: with a ring of 24000, a
    // look-ahead of 240 and a write position of 100, reading starts at 23860.
    const int readPosition = (ringLength - lookaheadSamples() + writePosition) % ringLength;
    juce::AudioBuffer<float> mainChannels (buffer.getArrayOfWritePointers(), 2, n);
    copyFromCircularBuffer (mainChannels, lookaheadRing, readPosition, 1.0f, 1.0f);
    // The buffer is about to be compressed, so this copy keeps the delayed input for the input
    // meter, and delayedRaw keeps the one without pre gain for the make-up.
    copyFromCircularBuffer (delayedCopy, lookaheadRing, readPosition, 1.0f, 1.0f);
    copyFromCircularBuffer (delayedRaw, rawRing, readPosition, 1.0f, 1.0f);
    // Advanced last, since both the writes and the read position above count from the start of
    // this block.
    writePosition = (writePosition + n) % ringLength;

    // The sidechain is not delayed, so only the main input is measured again behind the look-ahead.
    if (c0 == 0)
        for (int k = 0; k < 2; ++k)
            inputRms[(size_t) k] = delayedRaw.getRMSLevel (k, 0, n);

    applyGainCurves (buffer, n);

    // Comes before the make-up and post gain, so the output meter shows the compression alone.
    if (isTransportPlaying())
        measureLevels (buffer, n);

    applyMakeupAndPostGain (buffer, c0, n);

    // Replaces the output with the detector's signal as equalised, without delay, compression or
    // post gain.
    if (audition)
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, detectorBuffer, c, 0, n);

    // Nothing of the sidechain leaves the compressor.
    for (int c = 2; c < buffer.getNumChannels(); ++c)
        buffer.clear (c, 0, n);
}

void CompressorProcessor::fillDetector (const juce::AudioBuffer<float>& buffer, int c0, int n)
{
    const float* a = buffer.getReadPointer (c0);
    const float* b = buffer.getReadPointer (c0 + 1);
    float* d0 = detectorBuffer.getWritePointer (0);
    float* d1 = detectorBuffer.getWritePointer (1);

    if (useMidSideMode)
    {
        // Detector channel 0 follows the sum and channel 1 the difference, so these are what the
        // values 0 and 1 of midCompBy and sideCompBy refer to.
        for (int i = 0; i < n; ++i)
        {
            d0[i] = a[i] + b[i];
            d1[i] = b[i] - a[i];
        }

        return;
    }

    // Unlinked, each detector hears its channel with half the other taken away: left and right at 50 %.
    const float unlinked = 1.0f - stereoLink.getPlainValue() / 100.0f;

    for (int i = 0; i < n; ++i)
    {
        const float m = 0.5f * (a[i] + b[i]);
        const float d = unlinked * (b[i] - a[i]);
        d0[i] = m - d;
        d1[i] = m + d;
    }
}

void CompressorProcessor::runDetector (int n)
{
    const double rate = getSharedSampleRate() > 0.0 ? getSharedSampleRate() : getSampleRate();
    // The share of the distance to the level that remains after one sample: 1 ms at 48 kHz gives
    // exp (-1 / 48), about 0.979, so about 37 % of a step is left after 1 ms.
    const float attackCoefficient = (float) std::exp (-1000.0 / (attack.getPlainValue() * rate));
    const float releaseSetting = (float) std::exp (-1000.0 / (release.getPlainValue() * rate));
    const bool peakDetection = usePeak.getPlainValue() > 0.0f;
    const bool automaticRelease = autoRelease.getPlainValue() > 0.0f;
    // The window keeps both measures up to date; each is read only where the level or the release needs it.
    const bool needsRms = automaticRelease || ! peakDetection, needsPeak = automaticRelease || peakDetection;
    const auto curve = currentCurve();
    // Modes 0 and 3 act above the threshold, so a rising level is the onset and takes the attack
    // time. Modes 1 and 2 act below it, and there the onset is a falling level.
    const bool attacksOnRise = curve.mode == 0 || curve.mode == 3;
    const bool attacksOnFall = curve.mode == 1 || curve.mode == 2;
    constexpr float decibelsToNepers = 0.11512925f; // ln (10) / 20
    const MeterTicks ticks { (float) (getSharedSampleRate()
                                      / juce::jlimit (lowestHistoryRate, highestHistoryRate, historyRate.load())),
                             isTransportPlaying() };

    for (int c = 0; c < 2; ++c)
    {
        auto& gains = gainCurves[(size_t) c];

        if ((int) gains.size() < n)
            gains.resize ((size_t) n); // only for a block beyond the prepared size

        auto& window = detectorWindows[(size_t) c];
        auto& envelope = envelopes[(size_t) c];
        const float* x = detectorBuffer.getReadPointer (c);
        float releaseCoefficient = releaseSetting;

        // The automatic release follows the latest window; its coefficient is worked out only for the samples
        // that release.
        double releaseMs = 0.0;
        bool releaseMsIsNew = false;

        // Spares the exponential for samples that attack. If several samples attack in a row, only
        // the latest release time is converted when the release begins.
        const auto releasing = [&]
        {
            if (releaseMsIsNew)
            {
                releaseCoefficient = (float) std::exp (-1000.0 / (releaseMs * rate));
                releaseMsIsNew = false;
            }

            return releaseCoefficient;
        };

        for (int i = 0; i < n; ++i)
        {
            window.push (x[i]);
            const float rms = needsRms ? window.rms() : 0.0f, peak = needsPeak ? window.peak() : 0.0f;
            const float level = peakDetection ? peak : rms;

            if (automaticRelease && rms > 0.0f)
            {
                // The release lengthens with the window's crest factor: a peak equal to the RMS
                // gives 20 ms, a peak of twice the RMS 40 ms. During silence the last value stays
                // in use.
                releaseMs = juce::jlimit (0.005, 5000.0, 20.0 * peak / rms);
                releaseMsIsNew = true;
            }

            // Left at 0 in a mode without attack or release, which makes the envelope equal to the
            // level.
            float k = 0.0f;

            if (attacksOnRise)
                k = level > envelope ? attackCoefficient : releasing();
            else if (attacksOnFall)
                k = envelope > level ? attackCoefficient : releasing();

            // The envelope is a linear level and carries over from block to block, separately for
            // each channel.
            envelope = (envelope - level) * k + level;

            float gain = 1.0f;

            if (! curve.isNeutral (envelope))
            {
                const float reduction = curve.reductionDb (envelope);
                // The reduction is positive for attenuation, so its sign is turned here: 5 dB
                // gives exp (-0.576), about 0.56. From 100 dB on, the gain is 0.
                gain = -reduction > silenceDb ? std::exp (-reduction * decibelsToNepers) : 0.0f;
            }

            gains[(size_t) i] = gain;

            // The meters follow the first detector alone. Their counter and followers exist once
            // and would advance twice per sample if both channels fed them.
            if (c == 0)
                pushDetectorMeters (level, gain, envelope, ticks);
        }
    }
}

void CompressorProcessor::pushDetectorMeters (float level, float gain, float envelope, MeterTicks meter)
{
    const float ticks = meter.samplesPerValue;
    // At 48 kHz and a history rate of 100 values a second, one value goes out every 480 samples.
    // The counter runs on while the transport is stopped, although no meter values are pushed
    // then.
    const int period = juce::jmax (1, (int) ticks);
    detectorCounter = detectorCounter + 1 < period ? detectorCounter + 1 : 0;

    const float share = 1.0f / juce::jmax (1.0f, ticks); // each sample's share of a falling meter

    const auto follow = [share] (float& follower, float value, bool jumpsUp)
    {
        if (jumpsUp ? value > follower : follower > value)
            follower = value;
        else
            follower += (value - follower) * share;
    };

    // The two levels jump up to a peak and fall back slowly, while the gain jumps down to a dip
    // and recovers slowly. Short events between two pushed values therefore still show.
    follow (detectorInputFollower, level, true);
    follow (detectorOutputFollower, gain * level, true);
    follow (gainFollower, gain, false);

    // Kept out of the denormal range.
    detectorInputFollower = (detectorInputFollower + 0.1f) - 0.1f;
    detectorOutputFollower = (detectorOutputFollower + 0.1f) - 0.1f;

    if (detectorCounter == 0 && meter.playing)
    {
        queues[detectorInputQueue]->pushSample (meterDb (detectorInputFollower, 0.0f));
        queues[detectorOutputQueue]->pushSample (meterDb (detectorOutputFollower, 0.0f));
        queues[gainQueue]->pushSample (meterDb (gainFollower, 60.0f));
    }

    // Pushed whether or not the transport plays. The count starts again with each meter period, so
    // a period of 50 gives points at 0, 20 and 40 and then at 0 again. Both values are linear,
    // unlike the meters'.
    if (detectorCounter % curvePointEvery == 0)
    {
        queues[curveInputQueue]->pushSample (envelope);
        queues[curveOutputQueue]->pushSample (envelope * gain);
    }
}

void CompressorProcessor::applyGainCurves (juce::AudioBuffer<float>& buffer, int n)
{
    if (! useMidSideMode)
    {
        // Every channel is scaled, the even ones by curve 0 and the odd ones by curve 1. The
        // sidechain channels are included, and the automatic make-up measures them afterwards.
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            juce::FloatVectorOperations::multiply (buffer.getWritePointer (c), gainCurves[(size_t) c % 2].data(), n);

        return;
    }

    float* mid = midSideBuffer.getWritePointer (0);
    float* side = midSideBuffer.getWritePointer (1);
    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);

    for (int i = 0; i < n; ++i)
    {
        // The halves here make the plain sums at the end an exact inverse: 0.8 and 0.2 become a
        // mid of 0.5 and a side of -0.3, and 0.5 + 0.3 and 0.5 - 0.3 restore them. The signs of
        // the side must match in both places.
        mid[i] = 0.5f * (left[i] + right[i]);
        side[i] = 0.5f * (right[i] - left[i]);
    }

    // Each of mid and side follows the curve its key names; any other value leaves it as it is.
    const int sources[] = { midCompBy, sideCompBy };

    for (int s = 0; s < 2; ++s)
        if (sources[s] == 0 || sources[s] == 1)
            juce::FloatVectorOperations::multiply (midSideBuffer.getWritePointer (s),
                                                   gainCurves[(size_t) sources[s]].data(), n);

    for (int i = 0; i < n; ++i)
    {
        left[i] = mid[i] - side[i];
        right[i] = mid[i] + side[i];
    }
}

void CompressorProcessor::measureLevels (const juce::AudioBuffer<float>& buffer, int n)
{
    const double ticks =
        getSharedSampleRate() / juce::jlimit (lowestHistoryRate, highestHistoryRate, historyRate.load());
    const int period = juce::jmax (1, (int) ticks);

    // A new rate or meter zoom takes a new window; the same one keeps what it holds.
    for (auto* history : { &inputHistory, &outputHistory })
        if (history->getSize() != 2 * period)
            history->setSize (2 * period);

    const float* in0 = delayedCopy.getReadPointer (0);
    const float* in1 = delayedCopy.getReadPointer (1);
    const float* out0 = buffer.getReadPointer (0);
    const float* out1 = buffer.getReadPointer (1);

    for (int i = 0; i < n; ++i)
    {
        // One value for both channels: the mean of their magnitudes, so opposite phases do not
        // cancel in the meter.
        inputHistory.push (0.5f * std::abs (in0[i]) + 0.5f * std::abs (in1[i]));
        outputHistory.push (0.5f * std::abs (out0[i]) + 0.5f * std::abs (out1[i]));
        meterCounter = (meterCounter + 1) % period;

        if (meterCounter == 0)
        {
            queues[inputLevelQueue]->pushSample (meterDb (inputHistory.rms(), 20.0f));
            queues[outputLevelQueue]->pushSample (meterDb (outputHistory.rms(), 20.0f));
        }
    }
}

void CompressorProcessor::applyMakeupAndPostGain (juce::AudioBuffer<float>& buffer, int c0, int n)
{
    if (autoMakeup.getPlainValue() >= 1.0f)
    {
        for (int k = 0; k < 2; ++k)
        {
            if (buffer.hasBeenCleared() || c0 + k >= buffer.getNumChannels())
                continue;

            const float out = buffer.getRMSLevel (c0 + k, 0, n);

            // A silent output keeps the previous target, which also avoids a division by zero.
            if (out > 0.0f)
            {
                // Both post gains act on every channel, so each takes a square root. If the RMS
                // falls from 0.4 to 0.1 in both channels, each gain becomes 2 and together they
                // restore the factor of 4. When the channels differ, both get the geometric mean
                // of the two ratios.
                const float target = std::sqrt (inputRms[(size_t) k] / out);

                // A target that has hardly moved must not start the 0.2 s ramp again.
                if (! juce::approximatelyEqual (target, postGains[(size_t) k].getTargetValue()))
                    postGains[(size_t) k].setTargetValue (target);
            }
        }
    }
    else
    {
        // With 6 dB set, the two gains together give 12 dB.
        const float target = dbToGain (postGain.getPlainValue()); // it acts twice, as the pre gain does

        for (auto& gain : postGains)
            gain.setTargetValue (target);
    }

    for (auto& gain : postGains)
    {
        const float g0 = gain.getCurrentValue();
        // The smoother moves on by the whole block even if there is nothing to scale, so its ramp
        // keeps to time. The next block starts at this block's g1, so the gain has no step between
        // blocks.
        gain.skip (n);
        const float g1 = gain.getCurrentValue();

        if (! buffer.hasBeenCleared())
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.applyGainRamp (c, 0, n, g0, g1);
    }
}

//==================================================================================================
// State

void CompressorProcessor::loadCustomState (juce::ValueTree tree)
{
    // A key missing from the state falls back to 0, so nothing of the previous state stays in
    // these four settings.
    mode = readNumber<int> (tree, modeKey, 0);
    midCompBy = readNumber<int> (tree, midCompByKey, 0);
    sideCompBy = readNumber<int> (tree, sideCompByKey, 0);
    useMidSideMode = readNumber<int> (tree, useMidSideKey, 0) != 0;
    curveDirty = true;

    // The detector equaliser's bands as the user set them; a band missing from the state keeps its values.
    for (int j = 0; j < OsselEQAP::numBands; ++j)
        for (auto* param :
             { &detectorEQ.frequencyParameter (j), &detectorEQ.gainParameter (j), &detectorEQ.qParameter (j) })
            if (tree.getChildWithName (param->getIdentifier()).hasProperty (valueKey))
                param->loadState (tree);

    // Reads from the same tree, into which saveCustomState lets the equaliser write its own
    // settings.
    detectorEQ.loadCustomState (tree);
}

// The equaliser's band parameters go straight into the compressor's tree, not into a child of
// their own. loadCustomState finds them by identifier, so these must differ from those of the
// compressor's parameters.
void CompressorProcessor::saveCustomState (juce::ValueTree tree)
{
    tree.setProperty (modeKey, mode.load(), nullptr);
    tree.setProperty (midCompByKey, midCompBy.load(), nullptr);
    tree.setProperty (sideCompByKey, sideCompBy.load(), nullptr);
    tree.setProperty (useMidSideKey, useMidSideMode.load(), nullptr);
    detectorEQ.saveCustomState (tree);

    for (int j = 0; j < OsselEQAP::numBands; ++j)
        for (auto* param :
             { &detectorEQ.frequencyParameter (j), &detectorEQ.gainParameter (j), &detectorEQ.qParameter (j) })
            param->saveState (tree);
}

} // namespace tarnwick
