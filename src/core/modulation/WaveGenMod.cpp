#include "core/modulation/WaveGenMod.h"

#include "core/modulation/ModulatorSupport.h"
#include "core/shared/MySharedData.h"

#include <cmath>

namespace tarnwick
{

namespace
{
const juce::Identifier generatorChildKey ("WaveGenProcessor");

constexpr double twoPi = juce::MathConstants<double>::twoPi;
constexpr double slowestBeatRateHz = 1.0 / 256.0;
constexpr double shortestCycleMeasures = 1.0 / 256.0;

/** Beat mode: a cycle of 1/64 to 2 measures, half a measure at the middle of the travel. */
juce::NormalisableRange<float> measuresPerCycle()
{
    constexpr float start = 1.0f / 64.0f, end = 2.0f, centre = 0.5f;
    return { start, end, 0.0f, std::log (0.5f) / std::log ((centre - start) / (end - start)) };
}

float phaseRadians (float degrees)
{
    return degrees / 180.0f * juce::MathConstants<float>::pi;
}
} // namespace

WaveGenMod::WaveGenMod() : generator (std::make_shared<WaveGenerator>())
{
    modType = waveGeneratorType;

    generator->blepEnabled = false; // an LFO's jumps are meant to be heard as jumps
    generator->requestRender();

    ParameterSetup (freq).units ("Hz").defaultNormalised (0.5f).startPlain (1.0f);
    freq.setModeRange (ParameterValueObject::beatQuantisedMode, measuresPerCycle(), 0,
                       ParameterValueObject::noScaleMask);
    ParameterSetup (amp).units ("%").defaultPlain (50.0f).startPlain (50.0f);
    ParameterSetup (offset).defaultPlain (0.0f).startPlain (0.0f);
    ParameterSetup (phase).units (juce::CharPointer_UTF8 ("\xc2\xb0")).defaultPlain (0.0f).startPlain (0.0f);
    ParameterSetup (skew).units ("%").defaultPlain (0.0f).startPlain (0.0f);

    generator->volume = juce::jlimit (0.0f, 1.0f, amp.getPlainValue() / 100.0f);
    updateRate();
    setCurrentState (new ModState());
    listenToParameters (*this, { &freq, &amp, &phase, &skew });
}

WaveGenMod::~WaveGenMod()
{
    masterReference.clear();
}

double WaveGenMod::getRateHz() const
{
    const double value = freq.getPlainValue();

    if (! countsInMeasures (freq))
        return value;

    if (value < shortestCycleMeasures)
        return slowestBeatRateHz;

    const auto& transport = sharedData->sharedPlayHead;
    const double bpm = transport.getBpm() > 0.0 ? transport.getBpm() : 120.0;
    const int beats = transport.getTimeSigNumerator() > 0 ? transport.getTimeSigNumerator() : 4;
    return bpm / (beats * 60.0) / value;
}

void WaveGenMod::updateRate()
{
    const double sampleRate = sharedData->deviceSetup.sampleRate;

    if (! (sampleRate > 0.0))
        return;

    generator->setPhaseIncrement ((float) (getRateHz() / sampleRate * twoPi));
}

void WaveGenMod::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &amp)
    {
        generator->volume = juce::jlimit (0.0f, 1.0f, amp.getPlainValue() / 100.0f);
    }
    else if (source == &skew)
    {
        generator->skew = skew.getPlainValue() / 100.0f;
        generator->requestRender();
    }
    else if (source == &phase)
    {
        generator->setPhaseTarget (phaseRadians (phase.getPlainValue())); // the block's ramp glides there
    }
}

void WaveGenMod::process (const ModState::Ptr& state)
{
    beginBlock (state);
    updateRate();

    const double sharedRate = sharedData->deviceSetup.sampleRate;
    const double sampleRate = sharedRate > 0.0 ? sharedRate : 44100.0;

    // The phase ramp is as long in time at any rate.
    if (sharedRate > 0.0 && ! juce::exactlyEqual ((double) generator->getSampleRate(), sharedRate))
        generator->setSampleRate ((float) sharedRate);

    const auto position = playHead.getPosition();
    const double ppq = position->getPpqPosition().orFallback (0.0);
    const double tempo = position->getBpm().orFallback (120.0);
    const double bpm = tempo > 0.0 ? tempo : 120.0;
    const double period = generator->getPeriodInSamples();

    // Cycles played since the song start, from the time itself, so the metre plays no part in the rate.
    double cycles = 0.0;

    if (std::isfinite (period) && period > 0.0)
    {
        const double played = ppq * 60.0 / bpm * sampleRate / period;
        cycles = played - std::floor (played);
    }

    applyDepth();

    const double phaseOffset = generator->advancePhaseTarget (state->numSamples);
    generator->setPhase ((float) std::fmod (cycles * twoPi + phaseOffset + twoPi, twoPi));

    const float value = generator->getCurrentValue();
    state->value = value;
    setCurrentState (state);
    history.pushSample (value);
}

void WaveGenMod::applyDepth()
{
    const bool unipolar = range.getPlainValue() < 0.5f;
    const float gain = amp.getPlainValue() / 100.0f * (unipolar ? 0.5f : 1.0f);
    generator->offset = unipolar ? 1.0f : 0.0f;
    generator->volume = juce::jlimit (0.0f, 1.0f, gain);
}

void WaveGenMod::saveState (juce::ValueTree tree)
{
    saveParameters (tree, { &freq, &amp, &skew, &phase, &offset, &range, &sync });

    // The generator follows "Amp", "Skew" and "Phase" only when a change message or a block arrives; a
    // save in between would store whichever came last. Store what the parameters ask for.
    applyDepth();

    if (const float shape = skew.getPlainValue() / 100.0f; ! juce::exactlyEqual (generator->skew.load(), shape))
    {
        generator->skew = shape;
        generator->requestRender();
    }

    generator->setPhaseTarget (phaseRadians (phase.getPlainValue()));
    generator->saveState (tree);
}

void WaveGenMod::loadState (juce::ValueTree tree)
{
    loadParameters (tree, { &freq, &amp, &offset, &phase, &skew, &range, &sync });

    // Outside beat mode the rate is in Hz, whatever units an older state gave it.
    if (! countsInMeasures (freq) && freq.getUnits() != "Hz")
        freq.setUnits ("Hz");

    const auto child = tree.getChildWithName (generatorChildKey);
    generator->loadState (child.isValid() ? child : tree); // the next block takes the loaded rate
}

} // namespace tarnwick
