/*
 * Adds two delayed copies of the input to the block, one from each tap. The constructor appends
 * the parameters in the order that tapParam counts on, and prepare sizes the rings and scratch
 * blocks. For each block, processInternal turns the parameters into sample counts and writes the
 * input into both rings before it scales the dry signal and lets processTap read, feed back,
 * filter and add. The gains of the last block are kept so that the next one ramps from them.
 * Loading a state restores the tap filters first and then sets ranges and sweep depths again.
 */
#include "effects/time/DelayProcessor.h"

#include "core/hosting/InternalPluginTypes.h"
#include "core/modulation/ModulatorSupport.h"
#include "core/modulation/WaveGenMod.h"
#include "core/shared/MySharedData.h"
#include "dsp/NonFinite.h"
#include "dsp/StoredValue.h"
#include "effects/filters/CircularBuffers.h"
#include "effects/filters/PlainDefault.h"
#include "effects/time/LfoRanges.h"

#include <cmath>

namespace tarnwick
{

namespace
{
constexpr float silenceDb = -100.0f;
// This is -100 dB as a gain, held against the wet and tap gains multiplied: one at -80 dB and the
// other at 0 dB give 0.0001 and still sound, both at -80 dB give 0.00000001 and mute the tap.
constexpr float quietestTap = 0.00001f;
constexpr double ringSeconds = 10.0;
constexpr juce::int64 stalledHostMs = 500;
constexpr float sweepDepth = 0.5f;

const juce::Identifier mixChildKey ("Mix"), valueKey ("value");

float decibelsToGain (float dB)
{
    return dB > silenceDb ? std::pow (10.0f, dB / 20.0f) : 0.0f;
}

// The remainder takes the sign of the position, so a negative one is lifted by one length: -3 in a
// ring of 10 gives 7, while 12.9 loses its fraction and gives 2. The length must not be 0.
int wrapIndex (double position, int length)
{
    const auto r = (long long) position % length;
    return (int) (r < 0 ? r + length : r);
}

MidiParam* makeParameter (const juce::String& id)
{
    return new MidiParam (id, juce::NormalisableRange<float> { 0.0f, 1.0f });
}

/** A parameter of its own name that shares another's value. */
MidiParam* makeLinked (const juce::String& id, const juce::String& shownName, MidiParam& linked)
{
    auto* param = new MidiParam (id, &linked);
    param->setDisplayName (shownName);
    return param;
}

// Counts from 0, unlike the parameter names, which count from 1: the first tap's child is
// "filter0". Stored states depend on these names.
juce::Identifier filterChildKey (int tap)
{
    return juce::Identifier ("filter" + juce::String (tap));
}
} // namespace

// tapParam finds parameters by position, so they must be appended as the enums list them: enabled,
// wet and dry, then twelve for each tap. The second tap's time, for instance, is number 3 + 12 + 2
// = 17.
DelayProcessor::DelayProcessor()
    : BuiltInEffect(),
      enabledProxy (appendProxy (enabledParam)),
      wet (appendParameter (makeParameter ("Wet"))),
      dry (appendParameter (makeParameter ("Dry")))
{
    typeId = InternalPluginType::delay;
    enabledParam.setPlainValue (1.0f);
    lastBlockTime = juce::Time::currentTimeMillis();
    mixParam.setNormalisedValue (1.0f, true, 0.0);
    loadDefaultPresetOnStart = false;

    // The decibel range has to be in place before the plain values are set, so that 0 means 0 dB,
    // the top of the range.
    setUpWetAndDry();
    wet.setPlainValue (0.0f);
    dry.setPlainValue (0.0f);

    for (int tap = 0; tap < numTaps; ++tap)
        addTapParameters (tap);

    tapParam (0, sweepOffset).setPlainValue (3000.0f);
    tapParam (0, timeOffset).setPlainValue (0.5f);
    tapParam (1, sweepOffset).setPlainValue (18000.0f);
    tapParam (1, resOffset).setNormalisedValue (0.2f, true, 0.0);
    tapParam (1, timeOffset).setPlainValue (0.25f);

    registerParameters();
}

DelayProcessor::~DelayProcessor()
{
    stopWorkers();

    // The filters belong to the taps, which are destroyed after this body, so the listener can
    // still be taken off them here.
    for (auto& tap : taps)
        tap->filter.removeChangeListener (this);
}

void DelayProcessor::setUpWetAndDry()
{
    for (auto* param : { &wet, &dry })
    {
        param->setCurrentRange (-80.0f, 0.0f);
        param->setRange (-80.0f, 0.0f);
        param->setUnits ("dB");
        param->setSkewFactor (3.0);
    }

    wet.setDefaultValue (0.7f, true);
    dry.setDefaultValue (1.0f, true);
}

void DelayProcessor::addTapParameters (int index)
{
    // Made before any parameter, because the linked ones below refer to values inside this tap's
    // filter.
    taps[(size_t) index] = std::make_unique<DelayTap>();
    auto& tap = *taps[(size_t) index];
    const auto number = " " + juce::String (index + 1);

    auto& gain = appendParameter (makeParameter ("Gain" + number));
    gain.setDisplayName ("Mix" + number);
    gain.setUnits ("dB");
    gain.setCurrentRange (-80.0f, 0.0f);
    gain.setPlainValue (-10.0f);
    gain.setSkewForCentre (-12.0f);
    gain.setDefaultValue (-6.0f, false);

    auto& feedback = appendParameter (makeParameter ("Feedback" + number));
    feedback.setUnits ("%");
    // The top of 97 becomes a factor of 0.97 in processTap. Staying below 1 makes a repeat lose
    // level each time it goes round the ring.
    feedback.setCurrentRange (0.0f, 97.0f);
    feedback.setPlainValue (0.5f);
    feedback.setDefaultValue (0.0f, true);

    // Beat mode keeps the ranges of the unquantised set-up: the time up to a measure, the offset from 0.
    auto& time = appendParameter (makeParameter ("Time" + number));
    setBeatRange (time, 1.0f / 64.0f, 1.0f, 0.25f);
    time.setBeatQuantisation (ParameterValueObject::beatCommon);
    time.setUnits ("meas");
    time.setDefaultValue (0.25f, false);
    time.setPlainValue (0.25f);

    auto& offset = appendParameter (makeParameter ("Offset" + number));
    offset.setModeRange (ParameterValueObject::beatQuantisedMode, { 0.0f, 1.0f }, 0, ParameterValueObject::noScaleMask);
    offset.setBeatQuantisation (ParameterValueObject::beatCommon);
    offset.setUnits ("meas");
    offset.setNormalisedValue (0.0f, true, 0.0);
    offset.setDefaultValue (0.0f, true);

    auto& pan = appendParameter (makeParameter ("Pan" + number));
    pan.setUnits ("%");
    pan.setCurrentRange (-100.0f, 100.0f);
    pan.setPlainValue (0.0f);
    pan.setDefaultValue (0.5f, true);

    auto& sweep = appendParameter (makeLinked ("Sweep" + number, "Freq" + number, tap.filter.freq));
    sweep.setUnits ("Hz");
    appendParameter (makeLinked ("Res" + number, "Res" + number, tap.filter.res)).setPlainValue (0.5f);
    appendParameter (makeLinked ("Filter Gain" + number, "Gain" + number, tap.filter.gainDb)).setPlainValue (0.5f);

    // The tap's LFO is one of the delay's own modulators, locked to its kind, sweeping the filter's cutoff.
    auto modulator = findOrAddModulator (AutoMod::waveGeneratorType, &sweep);
    auto* lfo = dynamic_cast<WaveGenMod*> (modulator.get());
    jassert (lfo != nullptr);
    lfo->locked = true;

    if (const int modIndex = indexOfModulator (modulator); modIndex >= 0)
        sweep.getValueObject()->setModScalar (modIndex, sweepDepth);

    auto& lfoFreq = appendParameter (makeLinked ("LFO F" + number, "LFO F" + number, lfo->freq));
    lfoFreq.setBeatQuantisation (ParameterValueObject::beatStraight);
    lfoFreq.setUnits ("meas");
    settleIntoQuantisation (lfoFreq);
    appendParameter (makeLinked ("LFO Amt" + number, "LFO Amt" + number, lfo->amp));
    appendParameter (makeLinked ("LFO Skew" + number, "LFO Skew" + number, lfo->skew));
    appendParameter (makeLinked ("LFO Offset" + number, "LFO Offset" + number, lfo->phase));

    // A new AudioBuffer holds undefined samples, which would otherwise be heard as echoes.
    tap.ring.clear();
    tap.scratchStore.clear();
    tap.filter.enabledParam.setPlainValue (1.0f);
    tap.filter.setFilterType (FilterBand::bandPass);
    tap.filter.loadDefaultPresetOnStart = false;
    tap.filter.addChangeListener (this);
    // Reserves room ahead of time, so that copying an ordinary amount of MIDI in processTap need
    // not allocate on the audio thread.
    tap.midiCopy.ensureSize (4096);
}

void DelayProcessor::setPlayHead (juce::AudioPlayHead* newPlayHead)
{
    InternalPlugin::setPlayHead (newPlayHead);

    for (auto& tap : taps)
        tap->filter.setPlayHead (newPlayHead);
}

void DelayProcessor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // A change of a tap filter, its type for instance, reaches the editor as a change of the delay.
    InternalPlugin::changeListenerCallback (source);
    sendChangeMessage();
}

void DelayProcessor::prepare (double rate, int samplesPerBlock)
{
    loadDefaultPresetOnStart = false;
    const int ringLength = (int) (rate * ringSeconds);

    for (auto& tap : taps)
    {
        // The ring is renewed only when its length changes, so preparing again at the same rate
        // keeps the echoes. The write position goes back to 0 because the old one may lie beyond a
        // shorter ring.
        if (tap->ring.getNumSamples() != ringLength)
        {
            tap->ring.setSize (2, ringLength);
            tap->ring.clear();
            tap->writePosition = 0.0;
        }

        if (tap->scratchStore.getNumSamples() < samplesPerBlock)
        {
            tap->scratchStore.setSize (2, samplesPerBlock);
            tap->scratchStore.clear();
        }

        // The scratch block is a view of the store, exactly one block long. It must be set again
        // after the store is resized, since the samples may have moved.
        tap->scratch.setDataToReferTo (tap->scratchStore.getArrayOfWritePointers(), 2, samplesPerBlock);
        tap->filter.loadDefaultPresetOnStart = false;
        tap->filter.prepareToPlay (rate, samplesPerBlock);
    }
}

// Measures go through the tempo: at 120 beats a minute and 4 beats a measure, 120 / (4 * 60) is
// 0.5 measures a second, so 0.25 measures last 500 ms, which is 24000 samples at 48000 Hz. A unit
// not handled below is taken as milliseconds.
double DelayProcessor::timeInSamples (const MidiParam& param) const
{
    const double value = param.getPlainValue();
    const auto position = sharedData->sharedPlayHead.getPosition();
    double tempo = position.hasValue() ? position->getBpm().orFallback (120.0) : 120.0;

    // The tempo is a divisor below, so 0 would give an infinite time.
    if (juce::exactlyEqual (tempo, 0.0))
        tempo = 120.0;

    double beats = sharedData->sharedPlayHead.getTimeSigNumerator();

    // With 0 beats the measures per second would be infinite and every time in measures would
    // shrink to 0.
    if (juce::exactlyEqual (beats, 0.0))
        beats = 4.0;

    double ms = value;

    if (countsInMeasures (param))
    {
        ms = value / (tempo / (beats * 60.0)) * 1000.0;
    }
    else
    {
        const auto units = param.getUnits();

        if (units == "meas")
            ms = value / (tempo / (beats * 60.0)) * 1000.0;
        else if (units == "Hz")
            ms = 1000.0 / value;
        else if (units == "sec")
            ms = value * 1000.0;
    }

    return (double) ((float) sharedData->deviceSetup.sampleRate / 1000.0f) * ms;
}

void DelayProcessor::updateTapTimes()
{
    for (int t = 0; t < numTaps; ++t)
    {
        taps[(size_t) t]->delaySamples = timeInSamples (tapParam (t, timeOffset));
        taps[(size_t) t]->offsetSamples = timeInSamples (tapParam (t, offsetOffset));
    }
}

void DelayProcessor::processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int n = buffer.getNumSamples();

    // An empty ring has to stop here, as wrapIndex would divide by its length.
    if (n == 0 || taps[0]->ring.getNumSamples() == 0)
        return;

    for (auto& tap : taps)
    {
        if (tap->scratch.getNumSamples() != n)
        {
            // Taken before the view moves: if blocks of 256 are followed by one of 512, samples
            // 256 to 511 of the store may be stale and are cleared.
            const int held = tap->scratch.getNumSamples();

            if (tap->scratchStore.getNumSamples() < n)
                tap->scratchStore.setSize (2, n, true, true, false); // only for a block longer than prepared

            for (int c = 0; c < 2 && held < n; ++c)
                tap->scratchStore.clear (c, held, n - held);

            tap->scratch.setDataToReferTo (tap->scratchStore.getArrayOfWritePointers(), 2, n);
        }
    }

    // Worked out afresh for each block, since the tempo may have moved and processTap clamps the
    // results in place.
    updateTapTimes();

    const auto now = juce::Time::currentTimeMillis();

    // This check comes before the input is written, or the clearing would wipe the new block as
    // well.
    if (now - lastBlockTime > stalledHostMs)
        for (auto& tap : taps)
            tap->ring.clear();

    lastBlockTime = now;

    // The rings take the input before the dry gain touches the buffer, so the dry level does not
    // alter the echoes.
    for (auto& tap : taps)
        copyIntoCircularBuffer (tap->ring, (int) tap->writePosition, buffer, 1.0f, 1.0f);

    const float dryGain = decibelsToGain (dry.getPlainValue());

    if (! buffer.hasBeenCleared())
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.applyGainRamp (c, 0, n, previousDryGain, dryGain);

    previousDryGain = dryGain;

    const float wetGain = decibelsToGain (wet.getPlainValue());

    for (int t = 0; t < numTaps; ++t)
        processTap (t, buffer, midi, wetGain);
}

void DelayProcessor::processTap (int index, juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi,
                                 float wetGain)
{
    auto& tap = *taps[(size_t) index];
    const int n = buffer.getNumSamples();
    const int length = tap.ring.getNumSamples();

    const float tapGain = decibelsToGain (tapParam (index, gainOffset).getPlainValue());
    const float joint = wetGain * tapGain;

    // Returning before the write position advances means that, while the tap is muted, each block
    // overwrites the previous one at the same place. The stored gains stay too, and the ramps
    // resume from them.
    if (joint < quietestTap)
        return;

    const float p = tapParam (index, panOffset).getValue();
    // In the centre p is 0.5 and both sides get -3 dB, a gain of about 0.71. Hard left, p is 0:
    // the left side gets 0 dB and the right -24 dB, about 0.06, so the far side is never quite
    // silent.
    const float channelGains[2] = { decibelsToGain (-3.0f * std::pow (2.0f * p, 3.0f)),
                                    decibelsToGain (-3.0f * std::pow (2.0f - 2.0f * p, 3.0f)) };

    // The shortest delay is one block; time and offset together stay within the ring, less one block, so
    // the read never wraps onto an unrelated delay nor falls before the ring's start.
    const double longest = length - n;
    tap.delaySamples = juce::jlimit ((double) n, longest, tap.delaySamples);
    // With a ring of 480000 and blocks of 512, longest is 479488, and a delay of 24000 leaves at
    // most 455488 for the offset. The limits hold only if the ring is at least two blocks long.
    tap.offsetSamples = juce::jlimit (0.0, longest - tap.delaySamples, tap.offsetSamples);

    const int readPosition =
        wrapIndex (tap.writePosition - tap.delaySamples - tap.offsetSamples + 2.0 * length, length);
    // From here on the position marks the end of this block, which is why later lines subtract n
    // to get back to its start.
    tap.writePosition = (double) wrapIndex ((double) n + tap.writePosition, length);

    const bool steady = juce::exactlyEqual (tap.delaySamples, tap.previousDelaySamples);
    copyFromCircularBuffer (tap.scratch, tap.ring, readPosition, steady ? 1.0f : 0.0f, 1.0f);

    if (! steady)
    {
        // The old time fades out over the block while the new one fades in.
        const int fadeOut = wrapIndex (tap.writePosition - n - tap.previousDelaySamples + length, length);
        addFromCircularBuffer (tap.scratch, tap.ring, fadeOut, 1.0f, 0.0f);
        tap.previousDelaySamples = tap.delaySamples;
    }

    // A ring that came to hold a sample beyond the float range would repeat it at every echo, even with no
    // feedback (nought times it is no number either): the tap starts again from silence.
    if (holdsNonFinite (tap.scratch, n))
    {
        // Both must be emptied: samples left in scratch would be written back into the ring by the
        // feedback below.
        tap.ring.clear();
        tap.scratch.clear();
    }

    const float fb = tapParam (index, feedbackOffset).getPlainValue() / 100.0f;
    // Writing the offset's length behind the block cancels the offset inside the loop. With a
    // delay of 24000 and an offset of 6000, echoes come after 30000, 54000 and 78000 samples: the
    // offset shifts the first one and the delay alone spaces the rest.
    addIntoCircularBuffer (tap.ring, wrapIndex (tap.writePosition - tap.offsetSamples - n + length, length),
                           tap.scratch, tap.previousFeedback, fb);
    tap.previousFeedback = fb;

    tap.midiCopy.clear();
    tap.midiCopy.addEvents (midi, 0, -1, 0);
    // The filter runs after the feedback was written, so the ring holds unfiltered sound and a
    // repeat is not filtered again on each round.
    tap.filter.processBlock (tap.scratch, tap.midiCopy);

    for (int k = 0; k < juce::jmin (2, buffer.getNumChannels()); ++k)
    {
        const float target = wetGain * channelGains[k] * joint;

        for (int c = 0; c < 2; ++c)
            buffer.addFromWithRamp (k, 0, tap.scratch.getReadPointer (c), n, tap.previousChannelGain[(size_t) k],
                                    target);

        // Stored after both scratch channels were added, so that the two follow the same ramp.
        tap.previousChannelGain[(size_t) k] = target;
    }
}

void DelayProcessor::setSweepDepths()
{
    auto* first = tapParam (0, sweepOffset).getValueObject();
    auto* second = tapParam (1, sweepOffset).getValueObject();
    first->setModScalar (0, sweepDepth);
    first->setModScalar (1, 0.0f);
    second->setModScalar (0, 0.0f);
    second->setModScalar (1, sweepDepth);
}

void DelayProcessor::loadCustomState (juce::ValueTree tree)
{
    for (int t = 0; t < numTaps; ++t)
    {
        auto& tap = *taps[(size_t) t];
        // The tap's output ramps up from 0 in its next block, so the loaded settings fade in.
        tap.previousChannelGain = {};

        if (auto child = tree.getChildWithName (filterChildKey (t)); child.isValid())
            tap.filter.readNestedState (child.createCopy());
        else
            tap.filter.loadCustomState (tree); // older states keep the filters' keys in the delay's own tree
    }

    // Older states held the wet level as a percentage in a child "Mix", and the effect was always fully wet:
    // only their migration sets the base's mix, which is otherwise the slot's to keep.
    if (auto oldMix = tree.getChildWithName (mixChildKey); oldMix.isValid())
    {
        wet.setNormalisedValue (readNumber<float> (oldMix, valueKey, 100.0f, 0.0f, 100.0f) / 100.0f, true, 0.0);
        mixParam.setNormalisedValue (1.0f, true, 0.0);
    }

    // A lower end of 0 is not the decibel range that decibelsToGain needs, so the range is set up
    // again.
    if (juce::exactlyEqual (wet.getCurrentRange().start, 0.0f))
        setUpWetAndDry();

    for (int t = 0; t < numTaps; ++t)
    {
        auto& res = tapParam (t, resOffset);
        res.setCurrentRange (res.getRange().start, res.getRange().end);
    }

    setSweepDepths();

    for (auto& tap : taps)
        tap->filter.fft.enabledParam.setPlainValue (1.0f);
}

void DelayProcessor::saveCustomState (juce::ValueTree tree)
{
    // Each filter gets a child of its own, the place where loadCustomState looks first.
    for (int t = 0; t < numTaps; ++t)
        taps[(size_t) t]->filter.writeNestedState (tree.getOrCreateChildWithName (filterChildKey (t), nullptr));

    // An older state's "Mix" would otherwise travel on and overwrite the wet level at every load.
    tree.removeChild (tree.getChildWithName (mixChildKey), nullptr);
}

} // namespace tarnwick
