/*
 * Delays the input by a swept amount and mixes the result with it, in a loop that feeds part of
 * the wet signal back. processInternal keeps a strict order: old feedback is added to the block,
 * the block goes into the line, the swept read gives the wet signal, and that is stored as new
 * feedback before it is widened, metered and mixed. So Spread changes what is heard but not what
 * recirculates. feedbackPosition, previousFeedback and meterCounter carry on from one block to the
 * next.
 */
#include "effects/time/FlangerProcessor.h"

#include "core/hosting/InternalPluginTypes.h"
#include "core/modulation/ModulatorSupport.h"
#include "core/shared/MySharedData.h"
#include "dsp/BlockBuffer.h"
#include "effects/filters/CircularBuffers.h"
#include "effects/time/LfoRanges.h"

namespace tarnwick
{

namespace
{
// Counted in samples, so its time depends on the rate: about 41.7 ms at 48 kHz and half that at 96
// kHz.
constexpr float fixedDelaySamples = 2000.0f;
constexpr float dryLevel = 0.5f, wetLevel = 0.5f;
constexpr int meterDecimation = 10;
constexpr int meterQueueSize = 1000;
} // namespace

FlangerProcessor::FlangerProcessor()
    : BuiltInEffect(),
      mix (appendProxy (mixParam)),
      depthMs (appendParameter (new MidiParam ("Amp", juce::NormalisableRange<float> { 0.025f, 10.0f }))),
      feedback (appendParameter (new MidiParam ("Feedback", juce::NormalisableRange<float> { 0.0f, 50.0f }))),
      freq (appendProxy (lfo.freq)),
      warp (appendProxy (lfo.warp)),
      phase (appendProxy (lfo.phase)),
      tone (appendProxy (lfo.tone)),
      spread (appendParameter (new MidiParam ("Spread", juce::NormalisableRange<float> { 0.0f, 200.0f })))
{
    lfo.generator->stereo = true;
    lfo.setBandLimited (false);
    setFullSwing (lfo.amp);
    lfo.amp.setPlainValue (1.0f);

    leftMeter->setSize (meterQueueSize);
    rightMeter->setSize (meterQueueSize);

    enabledParam.setPlainValue (1.0f);
    typeId = InternalPluginType::flanger;

    mix.setPlainValue (100.0f);
    ParameterSetup (depthMs).displayName ("Depth").units ("ms").defaultPlain (3.0f).startPlain (8.0f);
    ParameterSetup (feedback).units ("%").defaultPlain (5.0f).startPlain (5.0f);

    freq.setDisplayName ("Freq");
    setBeatRange (freq, 1.0f / 64.0f, 4.0f, 0.25f);
    ParameterSetup (freq).units ("Hz").defaultPlain (0.17f).startNormalised (0.1f);

    warp.setDisplayName ("Warp");
    ParameterSetup (spread).units ("%").defaultNormalised (0.5f).startPlain (150.0f);

    registerParameters();
}

FlangerProcessor::~FlangerProcessor()
{
    stopWorkers();
}

void FlangerProcessor::setPlayHead (juce::AudioPlayHead* newPlayHead)
{
    InternalPlugin::setPlayHead (newPlayHead);
    lfo.setPlayHead (newPlayHead);
}

void FlangerProcessor::prepare (double rate, int samplesPerBlock)
{
    setPlayConfigDetails (2, 2, rate, samplesPerBlock);
    prepareBlockBuffer (work, 2, samplesPerBlock);

    // Room ahead for a measure of 4/4 at 60 bpm, and its sixteenth, so a slowing tempo need not allocate.
    const int twoSeconds = (int) (2.0 * rate);
    // At 48 kHz this is a ring of 96000 samples with room for 192000, and the feedback ring gets
    // room for at least 12000.
    line.prepare (rate, twoSeconds, 2 * twoSeconds, samplesPerBlock);
    feedbackRing.prepare (samplesPerBlock, juce::jmax (samplesPerBlock, twoSeconds / 8));

    lfo.prepareToPlay (rate, samplesPerBlock);
}

void FlangerProcessor::processInternal (juce::AudioBuffer<float>& block, juce::MidiBuffer&)
{
    const int n = block.getNumSamples();

    if (n == 0)
        return;

    const int samplesPerBar = sharedData->getSamplesPerBar();

    if (lfo.getPlayHead() == nullptr)
        lfo.setPlayHead (getPlayHead());

    if (work.getNumSamples() < n)
        work.setSize (2, n, false, false, true);

    // The feedback ring holds at least a block, so a block never overwrites feedback it has not read yet.
    feedbackRing.growTo (juce::jmax (samplesPerBar / 16, n));
    line.growTo (samplesPerBar);
    const int feedbackLength = feedbackRing.getLength();
    // The position outlives a prepare, which can set another ring length, so it is folded into
    // range before use.
    feedbackPosition %= feedbackLength;

    const float fb = feedback.getPlainValue() / 100.0f;
    const float depthSamples = depthMs.getPlainValue() * (float) sharedData->deviceSetup.sampleRate / 1000.0f;

    // Depth sets the width of the sweep in line.read, so the LFO's own amplitude is held at 1.
    if (! juce::exactlyEqual (lfo.amp.getPlainValue(), 1.0f))
        lfo.amp.setPlainValue (1.0f);

    const auto& sweep = lfo.render (n);

    juce::AudioBuffer<float> wet (work.getArrayOfWritePointers(), 2, n);
    wet.clear();

    addFromCircularBuffer (block, feedbackRing.get(), feedbackPosition, 1.0f, 1.0f);
    line.write (block);
    // Half the depth is passed because the sweep swings both ways: 8 ms at 48 kHz is 384 samples,
    // so 192 to either side moves the delay between 2000 and 2384.
    line.read (sweep.getReadPointer (0), n, fixedDelaySamples, depthSamples / 2.0f, wet);

    // This overwrites the stretch of the ring that was just added to the block, so it must come
    // after that read. The gain runs from the last block's feedback to the present one, which
    // avoids a step.
    copyIntoCircularBuffer (feedbackRing.get(), feedbackPosition, wet, previousFeedback, fb);
    previousFeedback = fb;
    feedbackPosition = (feedbackPosition + n) % feedbackLength;

    applySpread (wet);
    pushMeters (wet);

    for (int c = 0; c < juce::jmin (2, block.getNumChannels()); ++c)
    {
        block.applyGain (c, 0, n, dryLevel);
        block.addFrom (c, 0, wet, c, 0, n, wetLevel);
    }
}

// Scales the side signal by 0 to 2, with 100 % leaving the sound unchanged. For left 1 and right
// 0, a width of 2 gives 1.5 and -0.5, and a width of 0 gives 0.5 in both.
void FlangerProcessor::applySpread (juce::AudioBuffer<float>& wet) const
{
    const float width = 2.0f * spread.getNormalisedValue();
    auto* left = wet.getWritePointer (0);
    auto* right = wet.getWritePointer (1);

    for (int i = 0; i < wet.getNumSamples(); ++i)
    {
        const float mid = (left[i] + right[i]) * 0.5f;
        const float side = (left[i] - right[i]) * 0.5f * width;
        left[i] = mid + side;
        right[i] = mid - side;
    }
}

void FlangerProcessor::pushMeters (const juce::AudioBuffer<float>& wet)
{
    const int n = wet.getNumSamples();
    const int first = meterCounter % meterDecimation;

    // With 64 samples and a counter of 3 this pushes samples 3, 13 and so on to 53, and the
    // counter becomes 7. The last index is at most n - 10, and a block shorter than the counter
    // pushes nothing.
    for (int k = 0; k < (n - meterCounter) / meterDecimation; ++k)
    {
        leftMeter->pushSample (wet.getSample (0, first + meterDecimation * k));
        rightMeter->pushSample (wet.getSample (1, first + meterDecimation * k));
    }

    meterCounter = (meterCounter + n) % meterDecimation;
}

void FlangerProcessor::loadCustomState (juce::ValueTree tree)
{
    lfo.loadCustomState (tree);
    setFullSwing (lfo.amp);
    feedback.setRange (0.0f, 50.0f);
    feedback.setCurrentRange (0.0f, 50.0f);
}

void FlangerProcessor::saveCustomState (juce::ValueTree tree)
{
    lfo.saveCustomState (tree);
}

} // namespace tarnwick
