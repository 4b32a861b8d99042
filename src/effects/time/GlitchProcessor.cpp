/*
 * Replays pieces of a two-measure recording of the input and adds them to it. processInternal
 * first corrects the ring's length, records the block while the transport plays, then calls
 * renderGlitch. That loop asks checkStep whether a new step has begun, lets startGlitch choose
 * direction, pitch and segment, and reads the segment until its repeats are used up.
 * pattern.currentStep ties these methods together: it holds the step whose glitch is playing, or
 * -1 for none. The state that must survive a block, such as position, rate and repeat count, lives
 * in members.
 */
#include "effects/time/GlitchProcessor.h"

#include "core/hosting/InternalPluginTypes.h"
#include "core/shared/MySharedData.h"
#include "dsp/BlockBuffer.h"
#include "dsp/StoredValue.h"
#include "effects/filters/CircularBuffers.h"
#include "effects/filters/FilterBand.h"
#include "effects/time/FilterProxies.h"
#include "effects/time/ParameterSpec.h"

namespace tarnwick
{

namespace
{
constexpr float silenceDb = -100.0f;
constexpr float lengthSkewCentre = 0.2f;

// Gives "prob0", "prob1" and so on. Saving and loading both build their keys here, so a change to
// the text would keep stored patterns from being found.
juce::Identifier probabilityKey (int step)
{
    return juce::Identifier ("prob" + juce::String (step));
}

// Turns decibels into a linear factor, so -20 gives 0.1. At -100 and below the result is exactly
// 0, which lets the fades reach true silence.
float gainOfDb (double dB)
{
    return dB > silenceDb ? (float) std::pow (10.0, dB * 0.05) : 0.0f;
}

} // namespace

// The references are initialised in the order the header declares them, not the order written
// here. That order also fixes each parameter's place in the list, so it must agree with
// ParameterIndex. The filter, the envelope and the two nodes are declared earlier, so the proxies
// find their sources already built.
GlitchProcessor::GlitchProcessor()
    : BuiltInEffect(),
      enabled (appendProxy (enabledParam)),
      dry (appendParameter (makeProxy (dryNode.volume, "Dry", "Dry"))),
      wet (appendParameter (makeProxy (wetNode.volume, "Wet", "Wet"))),
      length (appendParameter (makeParameter ({ .id = "Length", .shownName = "Length" }))),
      repeats (appendParameter (makeParameter ({ .id = "Repeats",
                                                 .shownName = "Repeats",
                                                 .min = 1.0f,
                                                 .max = 16.0f,
                                                 .start = 8.0f,
                                                 .defaultNormalised = 0.5f,
                                                 .wholeNumbers = true }))),
      decayDb (appendParameter (makeParameter ({ .id = "Decay",
                                                 .shownName = "Decay",
                                                 .min = 0.0f,
                                                 .max = 3.0f,
                                                 .start = 0.2f,
                                                 .defaultNormalised = 0.5f,
                                                 .units = "dB" }))),
      pan (appendParameter (makeProxy (wetNode.pan, "Pan", "Pan"))),
      reverseChance (appendParameter (makeParameter ({ .id = "Reverse Chance",
                                                       .shownName = "Reverse Chance",
                                                       .min = 0.0f,
                                                       .max = 100.0f,
                                                       .start = 0.0f,
                                                       .defaultNormalised = 0.5f,
                                                       .units = "%" }))),
      pitchChance (appendParameter (makeParameter ({ .id = "Pitch Chance",
                                                     .shownName = "Pitch Chance",
                                                     .min = 0.0f,
                                                     .max = 100.0f,
                                                     .start = 0.0f,
                                                     .defaultNormalised = 0.5f,
                                                     .units = "%" }))),
      pitchShift (appendParameter (makeParameter ({ .id = "Pitch Shift",
                                                    .shownName = "Pitch Shift",
                                                    .min = -12.0f,
                                                    .max = 12.0f,
                                                    .start = 0.0f,
                                                    .defaultNormalised = 0.5f,
                                                    .units = "semis" }))),
      pitchRamp (appendParameter (makeParameter ({ .id = "Pitch Ramp",
                                                   .shownName = "Pitch Ramp",
                                                   .min = 0.0f,
                                                   .max = 100.0f,
                                                   .start = 50.0f,
                                                   .defaultNormalised = 0.0f,
                                                   .units = "%" })))
{
    typeId = InternalPluginType::glitch;
    mixParam.setNormalisedValue (1.0f, false, 0.0);

    filter.enabledParam.setPlainValue (1.0f);
    filter.setFilterType (FilterBand::bandPass);
    filter.loadDefaultPresetOnStart = false;

    const auto shownName = [] (int index, const juce::String& name)
    { return index == AutoFilterProcessor::lfoFreqIndex ? juce::String ("Filter LFO F") : "Filter " + name; };

    // These proxies follow the eleven parameters above and must fill places 11 to 19, because
    // filterLfoFreqIndex and attackIndex are fixed at 16 and 20. A filter with more or fewer
    // parameters would shift the LFO and envelope proxies away from those indices.
    for (auto* proxy : makeFilterProxies (filter, shownName))
        appendParameter (proxy);

    const std::pair<const char*, const char*> envelopeNames[] = { { "ADSR Attack", "Attack" },
                                                                  { "ADSR Decay", "Decay" },
                                                                  { "ADSR Sustain", "Sustain" },
                                                                  { "ADSR Release", "Release" } };
    MidiParam* envelopeParams[] = { &envelope.attack, &envelope.decay, &envelope.sustain, &envelope.release };
    const float envelopeDefaults[] = { 0.0f, 0.5f, 1.0f, 1.0f };

    for (int i = 0; i < 4; ++i)
        appendParameter (makeProxy (*envelopeParams[i], envelopeNames[i].second, envelopeNames[i].first))
            .setDefaultValue (envelopeDefaults[i], true);

    configureParameters();
    length.setPlainValue (0.5f);
    pan.setCurrentRange (wetNode.pan.getRange().start, wetNode.pan.getRange().end);

    // The filter's own "Freq" is the target, at the depth that finding the modulator leaves.
    linkFilterLfo (*this, filter.freq, filterLfoFreqIndex);
    registerParameters();
}

GlitchProcessor::~GlitchProcessor()
{
    // Called in this body because the members are destroyed as soon as it ends.
    stopWorkers();
}

// Runs in the constructor and again after each load, so it must be repeatable without disturbing a
// value that is already set.
void GlitchProcessor::configureParameters()
{
    repeats.setCurrentRange (1.0f, 16.0f);
    repeats.setIntegerValues (true);

    pitchShift.setCurrentRange (-12.0f, 12.0f);
    pitchShift.setUnits ("semis");
    pitchShift.setModeRange (ParameterValueObject::pitchQuantisedMode, { -12.0f, 12.0f }, 0,
                             ParameterValueObject::allSemitonesMask);
    pitchShift.setPitchQuantisation (ParameterValueObject::allSemitonesMask);

    // The beat mode gets the range of its own table, not the default 1/64..4 measures. What is already set
    // is left alone, so that a loaded value never passes through another range or skew.
    const float shortest = 1.0f / 64.0f;
    const auto& beat = length.getValueObject()->getBeatSettings();

    if (beat.enabled == 0 || ! juce::exactlyEqual (beat.fullRange.start, shortest)
        || ! juce::exactlyEqual (beat.fullRange.end, 1.0f))
        length.setModeRange (ParameterValueObject::beatQuantisedMode, { shortest, 1.0f }, 0,
                             ParameterValueObject::noScaleMask);

    length.setBeatQuantisation (ParameterValueObject::beatStraight);
    length.setCurrentRange (shortest, 1.0f);
    length.setUnits ("meas");
    length.textPrefix = "1/";
    // Centred on 0.2 of the narrowed range in a new instance as after a load, so that the skew never
    // changes under a loaded value and a loaded state saves as itself.
    const auto skew = std::log (0.5f) / std::log ((lengthSkewCentre - shortest) / (1.0f - shortest));

    // The skew puts 0.2 measure at the middle of the control: (0.2 - 1/64) / (1 - 1/64) is about
    // 0.187, and raising that to a skew of about 0.414 gives 0.5.
    if (! juce::approximatelyEqual (length.getValueObject()->getRange().skew, skew))
        length.setSkewForCentre (lengthSkewCentre);

    length.setDefaultValue (0.5f, true);
}

void GlitchProcessor::setPlayHead (juce::AudioPlayHead* newPlayHead)
{
    InternalPlugin::setPlayHead (newPlayHead);
    filter.setPlayHead (newPlayHead);
}

//==================================================================================================
// State

void GlitchProcessor::saveCustomState (juce::ValueTree tree)
{
    filter.writeNestedState (tree);

    for (int i = 0; i < ChanceSequence::numSteps; ++i)
        tree.setProperty (probabilityKey (i), pattern.probabilityOf (i), nullptr);
}

void GlitchProcessor::loadCustomState (juce::ValueTree tree)
{
    filter.readNestedState (tree);

    for (int i = 0; i < ChanceSequence::numSteps; ++i)
        pattern.probabilities[(size_t) i] = readNumber<float> (tree, probabilityKey (i), 0.0f, 0.0f, 1.0f);

    configureParameters();
}

//==================================================================================================
// Positions

double GlitchProcessor::getTailLengthSeconds() const
{
    const int ringLength = ring.getNumSamples();

    if (! (sampleRate > 0.0) || ringLength <= 0)
        return 0.0;

    // The segment may run over the end of the ring, so its length is taken modulo the ring. From
    // 180000 to 12000 in a ring of 192000 is 24000 samples, and eight repeats of that at 48 kHz
    // make a tail of 4 seconds.
    const int segment = ((segmentEnd - segmentStart) % ringLength + ringLength) % ringLength;
    return segment * (double) repeats.getPlainValue() / sampleRate;
}

float GlitchProcessor::getPlayPositionInMeasure() const
{
    const auto position = sharedData->sharedPlayHead.getPosition();
    const int spm = sharedData->getSamplesPerBar();

    if (! (position->getBpm().orFallback (0.0) > 0.0) || ! (sharedData->deviceSetup.sampleRate > 0.0) || spm <= 0)
        return 0.0f;

    // The ring holds two measures, so the second is folded onto the first: position 120000 with
    // 96000 samples per measure gives 0.25.
    return std::fmod (playPosition.load (std::memory_order_relaxed), (float) spm) / (float) spm;
}

//==================================================================================================
// The block

void GlitchProcessor::prepare (double rateHz, int samplesPerBlock)
{
    sampleRate = rateHz;
    setPlayConfigDetails (2, 2, rateHz, samplesPerBlock);
    prepareBlockBuffer (workBuffer, 2, samplesPerBlock);

    // Two measures, room for a slower tempo than the present one; tempi slower still grow the room.
    ring.reserve (2,
                  juce::jmax (2 * RoomyBuffer::slowerTempoRoom * sharedData->getSamplesPerBar(), 2 * samplesPerBlock));
    // Only a provisional length. The first processed block compares it with two measures and
    // resizes the ring if it differs.
    ring.setSize (2, 2 * samplesPerBlock);

    filter.loadDefaultPresetOnStart = false;
    filter.prepareToPlay (rateHz, samplesPerBlock);
    envelope.setSampleRate ((int) rateHz);
    dryNode.updateSizes();
    wetNode.updateSizes();
}

void GlitchProcessor::resizeRing (int samplesPerMeasure)
{
    // Until the message thread has made the room for a slower tempo the ring keeps its length, emptied as by
    // any resize, and a later block resizes it again.
    if (! ring.setSize (2, 2 * samplesPerMeasure))
        ring.setSize (2, ring.getNumSamples());

    // The length is read back from the ring, since the request for two measures may have been
    // refused.
    capture.reset (ring.getNumSamples());

    // The recording is gone: a glitch that was playing ends, and every position starts again.
    pattern.currentStep = -1;
    writePosition = segmentStart = segmentEnd = repeatCount = 0;
    playPosition = 0.0f;
}

// Called for each sample, but the write position moves only once per block, so only a block's
// first call can find a new step. With 96000 samples per measure a step is 6000 long, and write
// position 102000 is step 17 of the ring, which is step 1 of the pattern.
void GlitchProcessor::checkStep (int spm)
{
    const int stepLength = juce::jmax (1, (int) ((float) spm * 0.0625f));
    const int step = (writePosition / stepLength) % ChanceSequence::numSteps;

    if (step == lastStep)
        return;

    lastStep = step;

    // nextFloat stays below 1, so a probability of 1 always starts a glitch and 0 never does.
    if (! (pattern.probabilityOf (step) > pattern.random.nextFloat()))
    {
        // A lost draw only releases the envelope. currentStep is left as it is, so a glitch that
        // is still playing reads on beneath the release.
        envelope.noteOff (true);
        return;
    }

    startGlitch (step, spm);
}

void GlitchProcessor::startGlitch (int step, int spm)
{
    const int ringLength = ring.getNumSamples();
    const int len = (int) (length.getPlainValue() * (float) spm);

    pattern.currentStep = step;
    envelope.noteOn (true);

    targetRate = rate = reverseChance.getNormalisedValue() >= chance.nextFloat() ? -1.0f : 1.0f;

    // A pitched glitch plays forward, whatever the direction drawn.
    if (pitchChance.getNormalisedValue() > chance.nextFloat())
        targetRate = rate = (float) std::pow (2.0, pitchShift.getPlainValue() / 12.0);

    segmentStart = (int) ((float) step * (float) spm * 0.0625f);
    // The segment grows with the rate, so a repeat lasts about as long at any starting pitch. At
    // rate 2 and a length of 12000 it covers 24000 recorded samples.
    segmentEnd = ((int) (std::abs (targetRate) * (float) len) + segmentStart) % ringLength;

    const bool wraps = segmentEnd < segmentStart;
    const bool beingWritten = wraps ? (writePosition > segmentStart || writePosition < segmentEnd)
                                    : (writePosition > segmentStart && writePosition < segmentEnd);

    // Never replay the part of the ring that is being overwritten: take the other measure.
    if (beingWritten)
    {
        // With 96000 samples per measure, step 4 starts at 24000. If the write position is 24300
        // and the segment ends at 36000, it moves to 120000 to 132000, which holds the same step
        // of the measure before.
        const int twoMeasures = juce::jmax (1, 2 * spm);
        segmentStart = (int) (segmentStart + spm) % twoMeasures;
        segmentEnd = (int) (segmentEnd + spm) % twoMeasures;
    }

    repeatCount = 0;
    // A reversed glitch starts at the segment's end and reads down to its start.
    playPosition = (float) (targetRate > 0.0f ? segmentStart : segmentEnd);
}

void GlitchProcessor::renderGlitch (int spm, int segmentLength)
{
    const auto& recording = ring.view();
    const int ringLength = recording.getNumSamples();
    const int n = workBuffer.getNumSamples();
    const double ramp = pitchRamp.getNormalisedValue();
    // The fade takes a tenth of the segment but at most 20 ms, which is 960 samples at 48 kHz. An
    // empty segment gives a width of 0, and the test below then skips the fade and its division.
    const float fadeWidth = juce::jmin ((float) segmentLength / 10.0f, (float) (sampleRate / 50.0));
    float position = playPosition.load (std::memory_order_relaxed);
    float g = rate;
    bool played = false;

    for (int i = 0; i < n; ++i)
    {
        checkStep (spm);

        if (pattern.currentStep.load (std::memory_order_relaxed) == -1)
            continue;

        if (! played)
            position = playPosition.load (std::memory_order_relaxed); // a glitch may have started just now

        played = true;
        const float h = targetRate < 0.0f ? -1.0f : 1.0f;
        // The first pass plays at full level. With a decay of 0.2 dB the fourth pass, at a count
        // of 3, is 0.6 dB down, a factor of about 0.93.
        decayGain = repeatCount == 0 ? 1.0f : gainOfDb (-(double) decayDb.getPlainValue() * repeatCount);

        // Within a block the rate drifts towards normal speed by at most 2 % of the distance. From
        // rate 2 with a ramp of 50 %, halfway through the block it is 1.995.
        g = (float) juce::jlimit (-4.0, 4.0, rate + (h - rate) * (0.02 * ramp) * i / n);
        position += g;

        float fade = 1.0f;
        const float distance =
            juce::jmin (std::abs (position - (float) segmentEnd), std::abs (position - (float) segmentStart));

        // The fade is linear in decibels: 0 dB at the full width, -50 dB halfway, and silence on
        // the boundary itself.
        if (distance < fadeWidth)
            fade = gainOfDb ((1.0 - distance / fadeWidth) * -100.0);

        // The window is just one step wide because a segment that wraps has its end below its
        // start. A plain "past the end" test would finish such a segment at once. It must also
        // come before the position is wrapped, since a reversed segment starting at 0 is left
        // through a negative position.
        const bool crossed = g >= 0.0f ? ((float) segmentEnd <= position && position <= (float) segmentEnd + g)
                                       : ((float) segmentStart + g <= position && position < (float) segmentStart);

        if (crossed)
        {
            ++repeatCount;
            // Length is read again here, so a change to it takes effect from the next repeat.
            const int len = (int) (length.getPlainValue() * (float) spm);
            g = (float) (rate + (h - rate) * ramp);
            segmentEnd = (segmentStart + (int) (std::abs (g) * (float) len) + ringLength) % ringLength;
            position = (float) (targetRate > 0.0f ? segmentStart : segmentEnd);

            // The count goes up after a completed pass, so a setting of 1 plays the segment once.
            // The sample that ends the glitch stays silent.
            if (repeatCount >= (int) repeats.getPlainValue())
            {
                pattern.currentStep = -1;
                continue;
            }
        }

        if (position >= (float) ringLength)
            position -= (float) ringLength;
        else if (position < 0.0f)
            position += (float) ringLength;

        // Adding the ring length to a tiny negative position can round to the ring length itself,
        // so the index is clamped. The last sample then stands in for its missing neighbour.
        const int k = juce::jlimit (0, ringLength - 1, (int) position);
        const float f = position - (float) k;

        for (int c = 0; c < 2; ++c)
        {
            const float a = recording.getSample (c, k);
            const float b = k + 1 < ringLength ? recording.getSample (c, k + 1) : a;
            workBuffer.setSample (c, i, std::lerp (a, b, f) * fade * decayGain);
        }
    }

    // The next block continues from the last rate reached. A block without a glitch leaves the
    // rate alone.
    if (played)
        rate = g;

    playPosition.store (position, std::memory_order_relaxed);
}

void GlitchProcessor::processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int n = buffer.getNumSamples();
    const int spm = juce::jmax (1, sharedData->getSamplesPerBar());
    const int ringLength = ring.getNumSamples();
    int segmentLength = segmentEnd - segmentStart;

    if (segmentLength < 0)
        segmentLength += ringLength;

    if (ringLength != 2 * spm)
    {
        resizeRing (spm);
        segmentLength = 0;
    }

    if (workBuffer.getNumSamples() != n)
        workBuffer.setSize (2, n, false, false, true);

    // renderGlitch skips the samples where no glitch plays, so anything left from the last block
    // would be heard again.
    workBuffer.clear();

    const auto position = sharedData->sharedPlayHead.getPosition();

    if (position.hasValue() && position->getIsPlaying())
    {
        // Recording comes before the dry strip, so Dry and its level never affect what a glitch
        // replays. It also precedes renderGlitch, whose step check therefore sees the position at
        // the end of this block.
        copyIntoCircularBuffer (ring.writeAt (writePosition, n), writePosition, buffer, 1.0f, 1.0f);
        capture.record (buffer, writePosition);
        writePosition = (writePosition + n) % ring.getNumSamples();
    }
    else
    {
        // Recording begins at the ring's start again on the next play, so the steps count from
        // where playback began and not from the host's bar line.
        writePosition = 0;
    }

    capture.setWritePosition (writePosition);

    renderGlitch (spm, segmentLength);

    // The filter and envelope also run on blocks without a glitch, so both keep advancing on
    // silence between glitches.
    filter.processBlock (workBuffer, midi);
    dryNode.process (buffer);
    envelope.applyToBuffer (workBuffer);
    wetNode.process (workBuffer);

    for (int c = 0; c < juce::jmin (2, buffer.getNumChannels()); ++c)
        buffer.addFrom (c, 0, workBuffer, c, 0, n);
}

} // namespace tarnwick
