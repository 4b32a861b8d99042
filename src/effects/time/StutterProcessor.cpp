/*
 * Keeps the latest measure of input in a ring placed by the host's bar position, cuts a faded
 * grain out of it and loops that grain at the chosen pitch on top of the dry signal. Parameter
 * callbacks only raise flags; processInternal acts on them, so ring, grain and positions change in
 * the block itself. Within a block the order is resize, parameter changes, grain, recording, then
 * playback. The buffers may refuse to grow until the message thread has made room, so a resize or
 * grain that failed is tried again at a later block.
 */
#include "effects/time/StutterProcessor.h"

#include "core/hosting/InternalPluginTypes.h"
#include "core/shared/MySharedData.h"
#include "dsp/BlockBuffer.h"
#include "effects/filters/CircularBuffers.h"
#include "effects/time/FilterProxies.h"
#include "effects/time/ParameterSpec.h"

namespace tarnwick
{

namespace
{
constexpr int measureViewPoints = 1000;
// About 18 dB down and 18 dB up.
constexpr float lowestLevelGain = 0.125f, highestLevelGain = 8.0f;
constexpr int largestPitchRatio = 4; // +24 semitones

/** A grain length or window: an eighth of a measure, in measures, or in milliseconds once unquantised. */
MidiParam* makeGrainTime (const char* id, const char* shownName, int beatQuantisation)
{
    auto* param = makeParameter (
        { .id = id, .shownName = shownName, .min = 0.01f, .max = 500.0f, .skewCentre = 50.0f, .units = "ms" });
    // A skewed range reaches its middle where the proportion to the power of the skew is one half.
    // 1/16 lies at (0.0625 - 0.0039) / (0.5 - 0.0039) = 0.1181 of this range, which gives a skew
    // of about 0.32.
    const float beatSkew = std::log (0.5f) / std::log (0.11811024f); // centre 1/16 of a measure
    param->setModeRange (ParameterValueObject::beatQuantisedMode, { 1.0f / 256.0f, 0.5f, 0.0f, beatSkew }, 0,
                         ParameterValueObject::noScaleMask);
    param->setBeatQuantisation (beatQuantisation);
    // Set after the quantisation, so 0.125 counts as an eighth of a measure and not as
    // milliseconds.
    param->setPlainValue (0.125f);
    param->setDefaultValue (0.125f, false);
    return param;
}

MidiParam* makeGrainFreq()
{
    auto* param =
        makeParameter ({ .id = "Grain Freq", .shownName = "Freq", .min = 50.0f, .max = 200.0f, .units = "%" });
    param->setModeRange (ParameterValueObject::pitchQuantisedMode, { -24.0f, 24.0f }, 0,
                         ParameterValueObject::allSemitonesMask);
    param->setPitchQuantisation (ParameterValueObject::allSemitonesMask);
    // Zero semitones, the unchanged pitch. As a percentage it would lie below the range, hence the
    // quantisation first.
    param->setPlainValue (0.0f);
    param->setDefaultValue (0.0f, false);
    return param;
}

MidiParam* makeGrainMove()
{
    auto* param = makeParameter ({ .id = "Grain Move", .shownName = "Move", .min = -4.0f, .max = 4.0f, .units = "%" });
    // The symmetric skew gives small moves most of the travel: three quarters of the way up is a
    // move of 4 * 0.5^4 = 0.25.
    param->setModeRange (ParameterValueObject::beatQuantisedMode, { -4.0f, 4.0f, 0.0f, 0.25f, true }, 0,
                         ParameterValueObject::noScaleMask);
    param->setBeatQuantisation (ParameterValueObject::beatCommon);
    param->setPlainValue (0.0f);
    param->setDefaultValue (0.0f, false);
    return param;
}

int wrapInto (juce::int64 position, int length)
{
    // The remainder of a negative number is negative, so the length is added before the second
    // one: -1 in a ring of 100 becomes 99. An empty ring gives 0 instead of a division by zero.
    return length > 0 ? (int) (((position % length) + length) % length) : 0;
}

float rmsOf (const juce::AudioBuffer<float>& buffer, int channel, int n)
{
    return channel < buffer.getNumChannels() && n > 0 ? buffer.getRMSLevel (channel, 0, n) : 0.0f;
}
} // namespace

StutterProcessor::StutterProcessor()
    : BuiltInEffect(),
      engage (appendProxy (enabledParam)),
      mix (appendProxy (mixParam)),
      grainLength (appendParameter (makeGrainTime ("Grain Length", "Size", ParameterValueObject::beatCommon))),
      grainWindow (appendParameter (makeGrainTime ("Grain Window", "Window", ParameterValueObject::beatStraight))),
      grainFreq (appendParameter (makeGrainFreq())),
      grainMove (appendParameter (makeGrainMove())),
      grainPosition (appendParameter (makeParameter (
          { .id = "Grain Position", .shownName = "Position", .min = 0.0f, .max = 100.0f, .units = "%" }))),
      fadeLength (appendParameter (
          makeParameter ({ .id = "Fade Length", .shownName = "Fade", .min = 0.0f, .max = 100.0f, .units = "%" }))),
      thru (appendParameter (makeProxy (thruNode.volume, "Thru", "Thru"))),
      stutters (appendParameter (makeProxy (stutterNode.volume, "Stutters", "Stutters")))
{
    typeId = InternalPluginType::stutter;

    enabledParam.setPlainValue (1.0f);
    enabledParam.setIntegerValues (true);
    enabledParam.buttonMode = MidiParam::toggleButton;

    measureQueue->setSize (measureViewPoints);
    registerParameters();
}

StutterProcessor::~StutterProcessor()
{
    stopWorkers();
}

//==================================================================================================
// Sizes and positions

double StutterProcessor::toSamples (const MidiParam& param) const
{
    // The unit the parameter shows decides the conversion: 0.125 "meas" of a 96000-sample measure
    // is 12000 samples, 50 "ms" at 48000 Hz is 2400. Any other unit is taken as samples already.
    const auto units = param.getUnits();
    const double plain = param.getPlainValue();

    if (units == "meas")
        return plain * getMeasureLength();

    if (units == "ms")
        return plain * rate / 1000.0;

    return plain;
}

double StutterProcessor::getGrainLengthSamples() const
{
    return toSamples (grainLength);
}

double StutterProcessor::getGrainWindowSamples() const
{
    return toSamples (grainWindow);
}

// How much recorded audio one pass of the grain uses up: 12000 samples played an octave higher
// need 24000. The ratio's target is used, not its ramped value, so the size does not drift while
// the pitch glides.
double StutterProcessor::getGrainSpanSamples() const
{
    return getGrainLengthSamples() * pitchRatio.getTargetValue();
}

bool StutterProcessor::isActive() const
{
    return ! juce::exactlyEqual (engage.getPlainValue(), 0.0f);
}

float StutterProcessor::targetPitchRatio() const
{
    const float plain = grainFreq.getPlainValue();

    // Unquantised, the parameter is a percentage from 50 to 200, not semitones.
    if (grainFreq.getUnits() == "semis")
        return (float) std::pow (2.0, plain / 12.0);

    return juce::jlimit (0.5f, 2.0f, plain / 100.0f);
}

//==================================================================================================
// Set-up

void StutterProcessor::prepare (double newRate, int samplesPerBlock)
{
    rate = newRate;
    setPlayConfigDetails (2, 2, newRate, samplesPerBlock);
    reader.prepare ((int) newRate);
    grainPlayer.setGrainLength ((int) (newRate / 20.0));

    const int spm = juce::jmax (1, sharedData->getSamplesPerBar());
    // The longest grain is half a measure or 500 ms, read at four times the speed. The 2 covers
    // the rounding up and the extra sample in buildGrain: a 96000-sample measure at 48000 Hz gives
    // 192002.
    const int longestGrain = largestPitchRatio * juce::jmax (spm / 2, (int) (newRate / 2.0)) + 2;
    grain.reserve (2, longestGrain);
    liveRing.reserve (2, RoomyBuffer::slowerTempoRoom * spm);
    snapshot.reserve (2, RoomyBuffer::slowerTempoRoom * spm);
    // renderGrainLoop asks for at most four samples per output sample plus 2, so a block of 512
    // needs up to 2050 and finds 2051.
    sourceSpan.reserve (2, juce::jmax (largestPitchRatio * samplesPerBlock + 3, spm / 2));
    thruNode.updateSizes();
    stutterNode.updateSizes();
    // After the reservations above, so the room is there and the resize succeeds at once.
    resizeRings (spm);
    sourceSpan.setSize (2, spm / 2);

    prepareBlockBuffer (stutterBuffer, 2, samplesPerBlock);
    rates.assign ((size_t) juce::jmax ((int) newRate, samplesPerBlock), 1.0f);

    // Pitch and gate ramp over 10 ms, the level over 50 ms: 480 and 2400 samples at 48000 Hz.
    const int shortRamp = (int) std::floor (newRate * 0.01);
    pitchRatio.reset (shortRamp);
    gateRamp.reset (shortRamp);
    levelGain.reset ((int) std::floor (newRate * 0.05));
}

// The single & is deliberate in effect: it evaluates all three calls, so each buffer asks for its
// room in the same block. With && the first refusal would hold back the other requests.
void StutterProcessor::resizeRings (int samplesPerMeasure)
{
    // All of them or none: until the message thread has made the room, the rings keep the old measure.
    const bool roomy = liveRing.makeRoomFor (2, samplesPerMeasure) & snapshot.makeRoomFor (2, samplesPerMeasure)
                       & grain.makeRoomFor (2, samplesPerMeasure / 2);

    if (! roomy)
        return;

    liveRing.setSize (2, samplesPerMeasure);
    snapshot.setSize (2, samplesPerMeasure);
    capture.reset (samplesPerMeasure);
    // The new length seldom matches the grain wanted, so processInternal then rebuilds it; until
    // then it is silent.
    grain.setSize (2, samplesPerMeasure / 2);
    measureLength = samplesPerMeasure;
    // Positions from a longer measure would point past the end: 90000 in a ring of 48000 becomes
    // 42000.
    writePosition = wrapInto (writePosition, samplesPerMeasure);
    grainStart = wrapInto (grainStart.load(), samplesPerMeasure);
}

void StutterProcessor::loadCustomState (juce::ValueTree)
{
    auto* vo = grainMove.getValueObject();
    const auto& full = vo->getRange();
    grainMove.setCurrentRange (full.start, full.end);
}

//==================================================================================================
// Parameter changes

void StutterProcessor::parameterValueChanged (int parameterIndex, float newValue)
{
    InternalPlugin::parameterValueChanged (parameterIndex, newValue);

    // The block acts on them, so the rings and positions have one writer.
    if (parameterIndex == engageIndex)
        engageMoved = true;
    else if (parameterIndex == grainPositionIndex)
        positionMoved = true;
    else if (parameterIndex == fadeLengthIndex)
        fadeMoved = true;
}

// A change is found by its flag or by comparing with the value seen last, so one that raised no
// flag is caught too. The exchange stands first in each condition, so the flag is taken down even
// when the values differ.
void StutterProcessor::applyParameterChanges()
{
    const float engageNow = engage.getPlainValue();

    if (engageMoved.exchange (false) || ! juce::exactlyEqual (engageNow, seenEngage))
    {
        seenEngage = engageNow;

        if (juce::exactlyEqual (liveParam.getPlainValue(), 1.0f))
        {
            if (juce::exactlyEqual (engageNow, 1.0f))
                setGrainPosition (-1);
            else
                gateLevel = 1.0f;

            // The grain starts from its beginning, and with the position at 0 buildGrain has no
            // tail to hand over.
            readPosition = 0.0f;
        }
    }

    const float positionNow = grainPosition.getNormalisedValue();

    if (positionMoved.exchange (false) || ! juce::exactlyEqual (positionNow, seenPosition))
    {
        seenPosition = positionNow;
        // The top of the range wraps to the start of the ring: 1.0 of 96000 samples is position 0.
        setGrainPosition (wrapInto ((juce::int64) ((float) liveLength() * positionNow), liveLength()));
        // setGrainPosition may have written a snapped value back. Reading it again keeps the next
        // block from taking that for another move.
        seenPosition = grainPosition.getNormalisedValue();
    }

    const float fadeNow = fadeLength.getPlainValue();

    if (fadeMoved.exchange (false) || ! juce::exactlyEqual (fadeNow, seenFade))
    {
        seenFade = fadeNow;
        // The fades are part of the grain's samples, so a new length means cutting it again.
        rebuildGrain = true;
    }

    gateRamp.setTargetValue (gateLevel.load (std::memory_order_relaxed));
}

// Moves the grain to a position on the window grid; a negative one stands for the present write
// position. Requests are ignored while the grain is no longer than 1/256 of the ring (375 samples
// of 96000).
void StutterProcessor::setGrainPosition (int position)
{
    const int length = liveLength();

    if (position < 0)
        position = writePosition;

    if (length <= 0 || getGrainLengthSamples() <= (double) (length / 256))
        return;

    // A window shorter than a sample would divide by zero.
    const int window = juce::jmax (1, (int) getGrainWindowSamples());
    const int start = grainStart.load (std::memory_order_relaxed);

    // A position inside the stretch the grain already covers changes nothing.
    if (position >= start && position <= start + (int) (getGrainLengthSamples() * pitchRatio.getTargetValue()))
        return;

    // Snaps down to the window's start, or up to the next window when more than 80% through. With
    // a window of 12000, 20000 goes to 12000 and 22000 to 24000; 94000 in a ring of 96000 goes
    // round to 0.
    const int offset = position % window;
    position -= offset;

    if ((double) offset / window > 0.8)
        position = wrapInto ((juce::int64) position + window, length);

    grainStart = wrapInto (position, length);
    grainPosition.setNormalisedValue ((float) grainStart.load() / (float) length, false, 0.0);
    rebuildGrain = true;

    if (gateOn)
        gateLevel = 0.0f;
}

void StutterProcessor::buildGrain (bool handOverTail)
{
    // Returning before the flag is cleared keeps a requested rebuild pending until the effect is
    // engaged.
    if (! isActive())
        return;

    rebuildGrain = false;

    // The unplayed rest of the old grain goes to grainPlayer before the resize below clears it.
    // The new grain then starts at 0.
    if (handOverTail && ! juce::exactlyEqual (readPosition, 0.0f))
    {
        grainPlayer.addGrain (readPosition, grain.view(), 1.0f, lastRate, 0);
        readPosition = 0.0f;
    }

    const int length = liveLength();
    // processInternal compares the grain's length with this same formula; if the two differed, it
    // would rebuild the grain at each block.
    const int e = (int) std::ceil (getGrainLengthSamples() * pitchRatio.getTargetValue()) + 1;

    if (e <= 0 || length <= 0)
        return;

    // At 100% each fade takes half the grain, so the two meet in the middle.
    const int fade = (int) (e * 0.5 * fadeLength.getNormalisedValue());
    const int start = grainStart.load (std::memory_order_relaxed);
    // When the write position lies within the grain's stretch, the copy comes from the snapshot of
    // finished halves, not from the ring being recorded.
    const bool beingWritten = writePosition >= start && writePosition <= (int) ((juce::int64) start + e);
    const auto& source = beingWritten ? snapshot.view() : liveRing.view();

    // Longer than the room made so far: the message thread makes it, and a later block builds the grain.
    if (! grain.setSize (2, e))
    {
        rebuildGrain = true;
        return;
    }

    auto& grainSamples = grain.writeAt (0, e);

    // A pitched grain may be longer than the ring it comes from: the copy goes round as often as needed.
    for (int done = 0, from = start; done < e;)
    {
        // Each run ends at the ring's end or when the grain is full: 12001 samples from 90000 in a
        // ring of 96000 are copied as 6000 and then 6001 from the start.
        const int run = juce::jmin (e - done, length - from);

        for (int c = 0; c < 2; ++c)
            grainSamples.copyFrom (c, done, source, c, from, run);

        done += run;
        from = 0;
    }

    // Fades of at least 1 ms, but never longer than the grain.
    const int f = juce::jmin (e, juce::jmax (fade, (int) (rate / 1000.0)));

    for (int c = 0; c < 2; ++c)
    {
        // Both ends lie near silence, so the jump back at the loop point does not click. In a
        // grain shorter than both fades together the ramps overlap and multiply.
        grainSamples.applyGainRamp (c, 0, f, 0.0f, 1.0f);
        grainSamples.applyGainRamp (c, e - f, f, 1.0f, 0.0f);
    }
}

//==================================================================================================
// The block

double StutterProcessor::barPosition() const
{
    // The place in the bar as a fraction from 0 up to but not including 1: in 4/4, quarter 6 gives
    // 2 / 4 = 0.5. Without a position, at a tempo of 0 or before quarter 0 it is 0.
    const auto position = sharedData->sharedPlayHead.getPosition();

    if (! position.hasValue() || juce::exactlyEqual (position->getBpm().orFallback (120.0), 0.0))
        return 0.0;

    const auto signature = position->getTimeSignature();
    const int numerator = juce::jlimit (2, 20, signature.hasValue() ? signature->numerator : 4);
    const double quarters = position->getPpqPosition().orFallback (0.0);
    const double e = std::fmod (quarters, (double) numerator) / numerator;
    return e < 0.0 || e >= 1.0 ? 0.0 : e;
}

void StutterProcessor::recordBlock (const juce::AudioBuffer<float>& buffer)
{
    const auto& live = liveRing.view();
    const int length = live.getNumSamples();
    const int n = buffer.getNumSamples();

    // Taken from the host at each block instead of running on, so the ring follows jumps and loops
    // of the transport: the middle of the bar is the middle of the ring.
    writePosition = wrapInto ((juce::int64) ((double) length * barPosition()), length);
    copyIntoCircularBuffer (liveRing.writeAt (writePosition, n), writePosition, buffer, 1.0f, 1.0f);
    // The capture needs the block's starting position, so it records before the position moves on.
    capture.record (buffer, writePosition);
    writePosition = (writePosition + n) % length;
    capture.setWritePosition (writePosition);

    // A completed half of the measure is kept, so a grain never reads what is being overwritten.
    const int half = length / 2;

    // True when this block reached or passed a half's boundary. With 96000 samples and blocks of
    // 512, position 48100 means the first half is complete, and 100 means the second is.
    if (half > 0 && writePosition % half < n)
    {
        const int from = writePosition < n ? half : 0;

        for (int c = 0; c < 2; ++c)
            snapshot.writeAt (from, half).copyFrom (c, from, live, c, from, half);
    }
}

void StutterProcessor::feedMeasureView (const juce::AudioBuffer<float>& buffer)
{
    // One point for each thousandth of the measure, or each sample when the measure is shorter
    // than that: every 96th sample of 96000.
    const int g = juce::jmax (1, liveLength() / measureViewPoints);
    const int n = buffer.getNumSamples();
    const auto* left = buffer.getReadPointer (0);

    for (int i = meterPhase % g, k = 0; k < (n - meterPhase) / g; i += g, ++k)
        measureQueue->pushSample (left[i]);

    meterPhase = (n + meterPhase) % g;
}

// Lays out `count` samples of the looping grain in a row, so the reader need not know about the
// loop. A grain of 1000 read from 900 for 514 samples gives runs of 100 and 414.
void StutterProcessor::fillSourceSpan (int count)
{
    auto& span = sourceSpan.get();
    const int length = liveLength();

    for (int done = 0; done < count;)
    {
        // Looked up in each round, because buildGrain below may have changed the grain's length.
        const auto& grainSamples = grain.view();
        const int grainLengthNow = grainSamples.getNumSamples();

        if (grainLengthNow <= 0)
            break;

        const int from = done == 0 ? (int) std::fmod (readPosition, (float) grainLengthNow) : 0;
        const int run = juce::jmin (count - done, grainLengthNow - from);

        for (int c = 0; c < 2; ++c)
            span.copyFrom (c, done, grainSamples, c, from, run);

        done += run;

        if (done < count && ! juce::exactlyEqual (grainMove.getPlainValue(), 0.0f))
        {
            if (grainMove.getUnits() == "meas")
            {
                // A move of 1 shifts the start by one grain: 0.125 * 96000 = 12000 samples.
                // Negative moves go backwards and wrap.
                const double step = grainLength.getPlainValue() * (double) length * grainMove.getPlainValue();
                grainStart = wrapInto ((juce::int64) (grainStart.load() + step), length);
            }

            buildGrain (true);
        }
    }
}

void StutterProcessor::renderGrainLoop (int n)
{
    const double f0 = std::fmod ((double) readPosition, 1.0);
    double sum = 0.0;

    for (int i = 0; i < n; ++i)
    {
        rates[(size_t) i] = pitchRatio.getNextValue();
        sum += rates[(size_t) i];
    }

    // Set before fillSourceSpan, where buildGrain may pass it on with the old grain's tail.
    if (n > 0)
        lastRate = rates[(size_t) n - 1];

    // The span starts at the whole sample below the read position, so the fraction counts too: 512
    // samples at 1.5 from a fraction of 0.25 need ceil(768.25) + 1 = 770.
    const int m = (int) std::ceil (sum + f0) + 1;

    // A block longer than prepared may need more than the room made so far: it stays silent meanwhile.
    if (! sourceSpan.setSize (2, m))
    {
        stutterBuffer.clear();
        return;
    }

    fillSourceSpan (m);

    reader.readWithRates (sourceSpan.view(), stutterBuffer, { rates.data(), (size_t) n }, (float) f0);

    if (const int grainLengthNow = grain.getNumSamples(); grainLengthNow > 0)
        readPosition = (float) std::fmod (sum + readPosition, (double) grainLengthNow);
}

void StutterProcessor::followInputLevel (float inputLevel, int n)
{
    const float stutterLevel = 0.5f * rmsOf (stutterBuffer, 1, n) + 0.5f * rmsOf (stutterBuffer, 0, n);
    float target = 1.0f; // both silent: nothing to follow

    if (stutterLevel > 0.0f)
        target = juce::jlimit (lowestLevelGain, highestLevelGain, inputLevel / stutterLevel);
    else if (inputLevel > 0.0f)
        target = highestLevelGain;

    const float previous = levelGain.getCurrentValue();
    levelGain.setTargetValue (target);
    // Moves the smoothed gain on by a block. The ramp below runs from the old value to the new, so
    // the next block begins where this one ended.
    levelGain.skip (n);

    for (int c = 0; c < 2; ++c)
        stutterBuffer.applyGainRamp (c, 0, n, previous, levelGain.getCurrentValue());
}

void StutterProcessor::processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int n = buffer.getNumSamples();

    // A change of tempo or metre resizes and clears the rings.
    if (const int spm = sharedData->getSamplesPerBar(); spm > 0 && spm != liveLength())
        resizeRings (spm);

    // Before the parameter changes, because setGrainPosition and buildGrain measure the grain by
    // this target.
    pitchRatio.setTargetValue (targetPitchRatio());
    applyParameterChanges();

    if ((int) std::ceil (getGrainLengthSamples() * pitchRatio.getTargetValue()) + 1 != grain.getNumSamples()
        || rebuildGrain)
        buildGrain (true);

    // Measured before thruNode works on the buffer, so the "Thru" level does not affect the
    // loudness to follow. The recording below comes first for the same reason.
    float inputLevel = rmsOf (buffer, 0, n);

    if (buffer.getNumChannels() > 1)
        inputLevel = 0.5f * inputLevel + 0.5f * rmsOf (buffer, 1, n);

    recordBlock (buffer);
    feedMeasureView (buffer);
    thruNode.process (buffer);

    // Sized and cleared every block, so nothing stale is amplified while disengaged.
    stutterBuffer.setSize (2, n, false, false, true);
    stutterBuffer.clear();

    if (isActive())
        renderGrainLoop (n);

    // Tails handed over earlier still sound after the effect is disengaged, and mixed in here they
    // share the level and the "Stutters" volume.
    grainPlayer.mixInto (stutterBuffer);

    if (dynamicsOn)
        followInputLevel (inputLevel, n);

    stutterNode.process (stutterBuffer);

    for (int c = 0; c < juce::jmin (2, buffer.getNumChannels()); ++c)
        buffer.addFrom (c, 0, stutterBuffer, c, 0, n);

    // Relaxed order is enough for a single number on which no other data depends.
    shownReadPosition.store (readPosition, std::memory_order_relaxed);
}

} // namespace tarnwick
