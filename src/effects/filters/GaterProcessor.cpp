/*
 * Compares the transport's sixteenth-note step at each block's start with that of the block
 * before, and on a change lets a random draw start or release the envelope. The envelope's level
 * then sets the strip's volume for the block, and the strip processes the audio in place. The
 * position kept between blocks is what makes a step draw only once while it lasts.
 */
#include "effects/filters/GaterProcessor.h"

#include "core/hosting/InternalPluginTypes.h"
#include "core/shared/MySharedData.h"
#include "dsp/StoredValue.h"

namespace tarnwick
{

namespace
{
constexpr int stepsPerQuarter = 4;

juce::Identifier probabilityKey (int step)
{
    return "prob" + juce::String (step);
}

/** The step of a position in quarter notes: negative before zero, as the remainder keeps the sign. */
int stepAt (double ppq)
{
    // Four steps to the quarter: position 1.3 gives 5.2, cut to 5, before the remainder wraps it
    // to the sequence's length.
    return (int) (ppq * stepsPerQuarter) % ChanceSequence::numSteps;
}
} // namespace

GaterProcessor::GaterProcessor()
    : BuiltInEffect(),
      attack (appendProxy (envelope.attack, "Attack")),
      release (appendProxy (envelope.release, "Release"))
{
    typeId = InternalPluginType::chanceGate;
    mixParam.setNormalisedValue (1.0f, true, 0.0);
    // Attack and release are the only envelope stages offered as parameters.
    envelope.decayEnabled = false;
    envelope.addChangeListener (this);
    registerParameters();
}

GaterProcessor::~GaterProcessor()
{
    stopWorkers();
    envelope.removeChangeListener (this);
}

void GaterProcessor::prepare (double rate, int samplesPerBlock)
{
    setPlayConfigDetails (2, 2, rate, samplesPerBlock);
    envelope.setSampleRate ((int) rate);
    gateNode.updateSizes();
}

void GaterProcessor::processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // The gate is all wet; its dry path would let the closed gate through.
    if (! juce::exactlyEqual (mixParam.getValue(), 1.0f))
        mixParam.setNormalisedValue (1.0f, false, 0.0);

    double ppq = 0.0;

    if (const auto position = sharedData->sharedPlayHead.getPosition())
        ppq = position->getPpqPosition().orFallback (0.0);

    const int step = stepAt (ppq);

    // One decision per block, for the step the block starts in.
    if (step != stepAt (previousPosition))
    {
        const int k = step % ChanceSequence::numSteps;

        if (sequence.draw (k))
        {
            // Written only when the draw succeeds, so it holds the last step that opened the gate.
            sequence.currentStep = k;
            envelope.noteOn (true);
        }
        else
        {
            envelope.noteOff (true);
        }
    }

    previousPosition = (float) ppq;

    // This follows the draw, so a new decision already shapes the block in which it falls.
    gateNode.volume.setNormalisedValue (envelope.advance (buffer.getNumSamples()), false, 0.0);
    gateNode.updateGains();
    gateNode.process (buffer);
}

void GaterProcessor::loadCustomState (juce::ValueTree tree)
{
    // Keys must match those of saveCustomState: "prob0", "prob1" and so on.
    for (int i = 0; i < ChanceSequence::numSteps; ++i)
        sequence.probabilities[(size_t) i] = readNumber<float> (tree, probabilityKey (i), 0.0f, 0.0f, 1.0f);
}

void GaterProcessor::saveCustomState (juce::ValueTree tree)
{
    for (int i = 0; i < ChanceSequence::numSteps; ++i)
        tree.setProperty (probabilityKey (i), sequence.probabilities[(size_t) i].load(), nullptr);
}

} // namespace tarnwick
