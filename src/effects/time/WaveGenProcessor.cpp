/*
 * Produces a modulation wave block by block in two channels, at a rate worked out from "Freq" in
 * whichever unit it carries and at a level taken from "Amp". Every path to sound goes through
 * renderBlock, which sets the generator's phase increment, aligns its phase when the transport
 * starts, asks for a deferred push if a watched value has moved, and then renders and ramps the
 * gain. The other five parameters reach the generator through applyParameter, called from change
 * messages and from the deferred push. The pushed array links the two sides: the message thread
 * writes it and the audio thread compares it.
 */
#include "effects/time/WaveGenProcessor.h"

#include "core/hosting/InternalPluginTypes.h"
#include "core/modulation/ModulatorSupport.h"
#include "core/shared/MySharedData.h"
#include "effects/time/LfoRanges.h"

#include <cmath>

namespace tarnwick
{

namespace
{
const juce::Identifier generatorChildKey ("WaveGenProcessor");

constexpr float twoPi = 6.2831855f;
constexpr double lowestHz = 0.001, highestHz = 20000.0;
constexpr double shortestMeasures = 1.0 / 256.0;
constexpr float silenceDb = -100.0f;

MidiParam* makeParameter (const juce::String& id, float min, float max)
{
    return new MidiParam (id, juce::NormalisableRange<float> { min, max });
}
} // namespace

double measuresToHz (double measures, double bpm, double numerator)
{
    if (juce::exactlyEqual (bpm, 0.0))
        bpm = 120.0;

    if (juce::exactlyEqual (numerator, 0.0))
        numerator = 4.0;

    // Shorter periods come only from a beat range widened below its start.
    if (! (measures >= shortestMeasures))
        return shortestMeasures;

    return bpm / (numerator * 60.0) / measures;
}

// Members initialise in the order of their declaration, so the parameters are appended in the
// order of ParameterIndex. Moving one of the references in the header would shift the indices that
// embedding effects use.
WaveGenProcessor::WaveGenProcessor()
    : BuiltInEffect(),
      generator (std::make_shared<WaveGenerator>()),
      freq (appendParameter (makeParameter ("Freq", 0.1f, 10.0f))),
      amp (appendParameter (makeParameter ("Amp", 0.0f, 100.0f))),
      warp (appendParameter (makeParameter ("Warp", -100.0f, 100.0f))),
      phase (appendParameter (makeParameter ("Phase", -180.0f, 180.0f))),
      tone (appendParameter (makeParameter ("Tone", 0.0f, 24.0f))),
      toneDepth (appendParameter (makeParameter ("Tone Depth", 4.0f, 128.0f))),
      pitchOffset (appendParameter (makeParameter ("Pitch Offset", -24.0f, 24.0f)))
{
    generator->waveType = WaveGenerator::sine;
    generator->requestRender();
    renderBuffer.clear();
    output.clear();
    noMidi.ensureSize (16);

    typeId = InternalPluginType::lfo;
    enabledParam.setPlainValue (1.0f);

    freq.setSkewFactor (0.5);
    ParameterSetup (freq).units ("Hz").defaultNormalised (0.5f).startPlain (1.0f);
    setBeatRange (freq, 1.0f / 64.0f, 2.0f, 0.25f);

    ParameterSetup (amp).units ("%").defaultNormalised (0.9f).startPlain (100.0f);
    ParameterSetup (warp).displayName ("Skew").units ("%").defaultNormalised (0.5f).startPlain (0.0f);
    ParameterSetup (phase)
        .units (juce::CharPointer_UTF8 ("\xc2\xb0"))
        .wholeNumbers()
        .defaultNormalised (0.5f)
        .startPlain (0.0f);
    ParameterSetup (tone).wholeNumbers().defaultNormalised (0.0f).startPlain (0.0f);
    toneDepth.setSkewFactor (0.5);
    ParameterSetup (toneDepth).wholeNumbers().defaultNormalised (0.5f).startPlain (4.0f);
    ParameterSetup (pitchOffset).units ("semis").wholeNumbers().defaultNormalised (0.5f).startPlain (0.0f);

    // Counts the start values as already pushed, so the first block does not ask for a push on
    // their account.
    notePushedValues();
    listenToParameters<InternalPlugin> (*this, { &freq, &amp, &warp, &phase, &tone, &toneDepth, &pitchOffset });

    loadDefaultPresetOnStart = false;
    registerParameters();
}

WaveGenProcessor::~WaveGenProcessor()
{
    stopWorkers();
    // The deferred call captures this object, so it is cancelled while the members that it would
    // use still exist.
    movedValues.cancel();

    for (auto* param : { &freq, &amp, &warp, &phase, &tone, &toneDepth, &pitchOffset })
        param->removeChangeListener (this);
}

void WaveGenProcessor::prepare (double rate, int samplesPerBlock)
{
    setPlayConfigDetails (2, 2, rate, samplesPerBlock);

    if (renderBuffer.getNumSamples() != samplesPerBlock)
        renderBuffer.setSize (2, samplesPerBlock);

    // The embedding effect's blocks are never longer than its prepared size, so this holds them all.
    output.setSize (2, juce::jmax (samplesPerBlock, output.getNumSamples()));
    generator->setSampleRate ((float) rate);
}

// Three cases: with a play head the block takes the full route through processBlock; without one
// but with a sample rate it comes straight from renderBlock; before any rate is known it is
// silence. The returned buffer is reused, so its contents last until the next call.
const juce::AudioBuffer<float>& WaveGenProcessor::render (int numSamples)
{
    output.setSize (2, numSamples, false, false, true);

    if (getPlayHead() != nullptr)
    {
        processBlock (output, noMidi);
    }
    else if (getSampleRate() > 0.0)
    {
        // Without a transport the frame would pass nothing on: the generator goes on at the rate it was last given.
        renderBlock (numSamples);

        for (int c = 0; c < 2; ++c)
            output.copyFrom (c, 0, renderBuffer, c, 0, numSamples);
    }
    else
    {
        output.clear();
    }

    noMidi.clear();
    return output;
}

void WaveGenProcessor::processInternal (juce::AudioBuffer<float>& block, juce::MidiBuffer&)
{
    const int n = block.getNumSamples();
    renderBlock (n);

    for (int c = 0; c < juce::jmin (2, block.getNumChannels()); ++c)
        block.copyFrom (c, 0, renderBuffer, c, 0, n);
}

double WaveGenProcessor::currentBpm() const
{
    const auto position = sharedData->sharedPlayHead.getPosition();
    return position.hasValue() ? position->getBpm().orFallback (120.0) : 120.0;
}

double WaveGenProcessor::currentNumerator() const
{
    return (double) sharedData->sharedPlayHead.getTimeSigNumerator();
}

void WaveGenProcessor::updateFrequency()
{
    // Leaves the generator's last phase increment in force, which is what lets render go on
    // without a play head.
    if (juce::exactlyEqual (sharedData->deviceSetup.sampleRate.load(), 0.0) || getPlayHead() == nullptr)
        return;

    const double value = freq.getPlainValue();
    double rate = 0.0;

    // Beat mode is read from its atomic; only the other units need the text.
    if (countsInMeasures (freq))
    {
        rate = measuresToHz (value, currentBpm(), currentNumerator());
    }
    else
    {
        const auto units = freq.getUnits();

        if (units == "Hz")
        {
            rate = value;
        }
        else if (units == "sec")
        {
            rate = 1.0 / value;
        }
        else if (units == "ms")
        {
            rate = 1000.0 / value;
        }
        else if (units == "semis")
        {
            const auto& range = freq.getCurrentRange();
            // A range starting at or below 0 and ending at 24 or less is read as semitones around
            // note 60, so a value of 9 becomes note 69, 440 Hz. Any other range holds note numbers
            // themselves. The cast drops fractions, so the pitch moves in whole semitones.
            const int note = range.start <= 0.0f && range.end <= 24.0f ? (int) (value + 60.0) : (int) value;
            rate = 440.0 * std::pow (2.0, (note - 69) / 12.0);
        }
        else if (units == "meas")
        {
            rate = measuresToHz (value, currentBpm(), currentNumerator());
        }
        else
        {
            // An unknown unit is replaced by measures at the middle of the range. This block uses
            // half a measure, which is 1 Hz at 120 bpm in 4/4; later blocks read the parameter
            // again.
            freq.setUnits ("meas");
            freq.setNormalisedValue (0.5f, false, 0.0);
            rate = measuresToHz (0.5, currentBpm(), currentNumerator());
        }
    }

    // A NaN would pass through jlimit, whose comparisons are all false for it. An infinite rate,
    // from a period of 0, is not stopped here and ends at highestHz.
    if (std::isnan (rate))
        return;

    rate = juce::jlimit (lowestHz, highestHz, rate);
    const double ownRate = getSampleRate() > 0.0 ? getSampleRate() : 44100.0;
    // The increment is in radians per sample: 1 Hz at 44100 gives about 0.000142. It uses this
    // processor's own rate, since that is the rate the wave is rendered at.
    generator->setPhaseIncrement ((float) (rate / ownRate) * twoPi);
}

void WaveGenProcessor::renderBlock (int n)
{
    updateFrequency();

    const auto position = sharedData->sharedPlayHead.getPosition();

    if (position.hasValue())
    {
        if (const auto bpm = position->getBpm(); bpm.hasValue())
        {
            if (! juce::exactlyEqual ((float) *bpm, lastTempo))
            {
                updateFrequency();
                lastTempo = (float) *bpm;
            }
        }
        else
        {
            updateFrequency();
            // Matches the fallback of currentBpm, so a tempo of 120 reported later does not count
            // as a change.
            lastTempo = 120.0f;
        }

        // Only the step from stopped to playing aligns the wave. The flag starts out false, so a
        // transport already running at the first block aligns it too. The increment has been
        // updated by now, and the alignment depends on it.
        if (position->getIsPlaying() != transportPlaying)
        {
            if (position->getIsPlaying())
                syncPhaseToTransport (*position);

            transportPlaying = position->getIsPlaying();
        }
    }

    if (generatorValuesMoved())
        movedValues.request();

    if (renderBuffer.getNumSamples() != n)
        renderBuffer.setSize (2, n, false, false, true); // every sample is rendered anew

    generator->renderToBuffer (renderBuffer);

    const float g = targetGain();

    // Ramping from the last block's gain avoids a step at the block edge. The first block fades
    // in, as lastGain starts at 0.
    for (int c = 0; c < renderBuffer.getNumChannels(); ++c)
        renderBuffer.applyGainRamp (c, 0, n, lastGain, g);

    lastGain = g;
}

// In dB, -20 gives 0.1, and -100 or less gives exactly 0. In other units the normalised value is
// the gain. The limit keeps values above 0 dB from boosting the wave.
float WaveGenProcessor::targetGain() const
{
    float g = 0.0f;

    if (amp.getUnits() == "dB")
    {
        const float dB = amp.getPlainValue();
        g = dB > silenceDb ? std::pow (10.0f, dB * 0.05f) : 0.0f;
    }
    else
    {
        g = amp.getNormalisedValue();
    }

    return juce::jlimit (0.0f, 1.0f, g);
}

// Works out how many samples of the bar have passed and moves the phase to where the wave would be
// had it started with the bar. In 4/4 at 120 bpm and 48 kHz, position 6 is half way through a bar:
// 96000 * 0.5 = 48000 samples. Units other than beats run free.
void WaveGenProcessor::syncPhaseToTransport (const juce::AudioPlayHead::PositionInfo& position)
{
    if (! position.getIsPlaying() || ! countsInMeasures (freq))
        return;

    const auto signature = position.getTimeSignature();
    const double numerator = signature.hasValue() ? signature->numerator : 4;
    const double barLength = juce::jlimit (2.0, 20.0, numerator);

    double fraction = 0.0;
    const auto tempo = position.getBpm();

    if (! (tempo.hasValue() && juce::exactlyEqual (*tempo, 0.0)))
    {
        fraction = std::fmod (position.getPpqPosition().orFallback (0.0), barLength) / barLength;
        // A position before the start is negative and so is its remainder; it counts as the start
        // of the bar.
        fraction = juce::jmin (1.0, juce::jmax (0.0, fraction));

        if (juce::exactlyEqual (fraction, 1.0))
            fraction = 0.0;
    }

    const double bpm = tempo.orFallback (120.0);
    const double sinceBarStart = juce::exactlyEqual (fraction, 0.0) ? 0.0
                                                                    : sharedData->deviceSetup.sampleRate * numerator
                                                                          * 60.0 / (bpm > 0.0 ? bpm : 120.0) * fraction;

    const float baseIncrement = generator->getPitchIncrement();
    const float target = std::fmod ((float) sinceBarStart * baseIncrement + generator->getPhaseTarget(), twoPi);
    float lag = target - std::fmod (generator->getPhase(), twoPi);

    // The phase is only moved forwards: a target of 1.0 with the phase at 5.0 gives -4.0, which
    // becomes 2.28.
    if (lag < 0.0f)
        lag += twoPi;

    // The whole lag is caught up, so the wave meets the bar wherever the transport starts.
    generator->advancePhase (lag);
}

void WaveGenProcessor::setBandLimited (bool shouldBeBandLimited)
{
    generator->blepEnabled = shouldBeBandLimited;
    generator->requestRender();
}

void WaveGenProcessor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    InternalPlugin::changeListenerCallback (source);

    for (auto* param : { &freq, &amp, &warp, &phase, &tone, &toneDepth, &pitchOffset })
        if (source == param)
            applyParameter (*param);
}

void WaveGenProcessor::pushMovedValues()
{
    for (auto* param : { &warp, &phase, &tone, &toneDepth, &pitchOffset })
        applyParameter (*param);
}

void WaveGenProcessor::applyParameter (const MidiParam& param)
{
    if (getPlayHead() == nullptr)
        return;

    // "Freq" and "Amp" are read by every block itself.
    if (&param == &warp)
    {
        generator->skew = warp.getPlainValue() / 100.0f;
        generator->requestRender();
    }
    else if (&param == &phase)
    {
        // Degrees become radians, so 90 gives pi / 2.
        generator->setPhaseTarget (phase.getPlainValue() / 180.0f * juce::MathConstants<float>::pi);
    }
    else if (&param == &tone)
    {
        generator->setToneOffset (tone.getPlainValue());
    }
    else if (&param == &pitchOffset)
    {
        generator->setPitchOffset (pitchOffset.getPlainValue());
    }
    else if (&param == &toneDepth)
    {
        generator->setBlepOvertoneDepth (toneDepth.getPlainValue());
    }

    notePushedValues();
    sendChangeMessage();
}

void WaveGenProcessor::notePushedValues()
{
    const MidiParam* watched[numPushed] = { &warp, &phase, &tone, &toneDepth, &pitchOffset };

    for (size_t i = 0; i < (size_t) numPushed; ++i)
        pushed[i].store (watched[i]->getPlainValue(), std::memory_order_relaxed);
}

bool WaveGenProcessor::generatorValuesMoved() const
{
    // Has to list the parameters in the same order as notePushedValues, because the stored values
    // are matched by position alone.
    const MidiParam* watched[numPushed] = { &warp, &phase, &tone, &toneDepth, &pitchOffset };

    for (size_t i = 0; i < (size_t) numPushed; ++i)
        if (! juce::exactlyEqual (pushed[i].load (std::memory_order_relaxed), watched[i]->getPlainValue()))
            return true;

    return false;
}

void WaveGenProcessor::saveCustomState (juce::ValueTree tree)
{
    generator->saveState (tree.getOrCreateChildWithName (generatorChildKey, nullptr));
}

void WaveGenProcessor::loadCustomState (juce::ValueTree tree)
{
    // A state without the child leaves the generator as it is.
    if (const auto child = tree.getChildWithName (generatorChildKey); child.isValid())
        generator->loadState (child);

    sendChangeMessage();
}

} // namespace tarnwick
