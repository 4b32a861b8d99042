/*
 * Multiplies each block by a carrier wave, doubles the product in a two-channel scratch buffer,
 * runs it through whichever sections are switched on and writes it back over the block. The
 * constructor sets up the carrier, appends parameters that share values with the carrier and the
 * sections, then gives the sections their starting values. processInternal reads those shared
 * values at each block, so a change made through a linked parameter needs no forwarding. prepare
 * has to come first, since it readies the carrier and the sections together.
 */
#include "effects/time/RingModProcessor.h"

#include "core/hosting/InternalPluginTypes.h"
#include "dsp/BlockBuffer.h"
#include "dsp/StoredValue.h"
#include "effects/filters/PlainDefault.h"
#include "effects/time/LfoRanges.h"

namespace tarnwick
{

namespace
{
constexpr int scopeDecimation = 16;
constexpr int scopeQueueSize = 512;
const juce::Identifier valueKey ("value");

/** A parameter of its own name that shares a section's value. */
MidiParam* makeLinked (const juce::String& name, MidiParam& linked)
{
    auto* param = new MidiParam (name, &linked);
    param->setDisplayName (name);
    return param;
}
} // namespace

RingModProcessor::RingModProcessor() : BuiltInEffect()
{
    carrier.setBandLimited (true);
    carrier.generator->waveType = WaveGenerator::sine;
    carrier.generator->requestRender();
    carrier.generator->stereo = true;
    setBeatRange (carrier.freq, 1.0f / 256.0f, 2.0f, 0.25f);
    carrier.freq.setBeatQuantisation (ParameterValueObject::beatStraight);
    settleIntoQuantisation (carrier.freq);
    // The carrier's "Tone Depth" says 8 too: the generator takes that parameter's value whenever it is
    // pushed, and would otherwise drop back to the parameter's own start of 4 a few blocks in.
    carrier.toneDepth.setPlainValue (8.0f);
    carrier.generator->setBlepOvertoneDepth (8.0f);

    scopeQueue->setSize (scopeQueueSize);
    // Reserved here so that a section can add up to 256 bytes of events without allocating on the
    // audio thread; clearing the buffer keeps this storage.
    sectionMidi.ensureSize (256);

    addParameters();

    // The linked parameters exist by now and share these values, so what is set here is also what
    // they start from.
    flanger.mix.setNormalisedValue (1.0f, true, 0.0);
    flanger.feedback.setNormalisedValue (0.2f, true, 0.0);
    flanger.depthMs.setNormalisedValue (0.03f, true, 0.0);
    flanger.spread.setPlainValue (1.0f);
    flanger.nestedInSlot = true;
    filter.mixProxy.setNormalisedValue (1.0f, true, 0.0);
    filter.res.setPlainValue (1.2f);
    chorus.stereo.setPlainValue (1.0f);
    chorus.depth.setNormalisedValue (0.66f, true, 0.0);

    for (InternalPlugin* section : { static_cast<InternalPlugin*> (&flanger), static_cast<InternalPlugin*> (&chorus),
                                     static_cast<InternalPlugin*> (&filter) })
    {
        section->loadDefaultPresetOnStart = false;
        section->mixWhenNested = true; // a section blends its own dry signal back
        // Zero makes processInternal skip the section, so a new instance plays the bare ring
        // modulation.
        section->enabledParam.setPlainValue (0.0f);
    }

    typeId = InternalPluginType::ringMod;
    registerParameters();
}

RingModProcessor::~RingModProcessor()
{
    stopWorkers();
}

// The order of these calls is the numbering of ParameterIndex: "Filter Res" comes nineteenth and
// is filterResIndex, 18. Moving or inserting a line shifts what loadCustomState fetches by index,
// so the enum has to change with it.
void RingModProcessor::addParameters()
{
    appendProxy (enabledParam);
    appendProxy (mixParam);
    appendProxy (carrier.freq);
    appendProxy (carrier.warp).setDisplayName ("Skew");
    appendProxy (carrier.phase);
    appendProxy (carrier.tone);
    appendProxy (carrier.toneDepth);

    appendParameter (makeLinked ("Flanger Enable", flanger.enabledParam));
    appendParameter (makeLinked ("Flanger Mix", flanger.mix));
    auto& flangerFreq = appendParameter (makeLinked ("Flanger F", flanger.freq));
    flangerFreq.setBeatQuantisation (ParameterValueObject::beatStraight);
    settleIntoQuantisation (flangerFreq);
    appendParameter (makeLinked ("Flanger Feedback", flanger.feedback));
    appendParameter (makeLinked ("Chorus Enable", chorus.enabledParam));
    appendParameter (makeLinked ("Chorus Mix", chorus.mix));
    appendParameter (makeLinked ("Chorus F", chorus.freq));
    appendParameter (makeLinked ("Chorus Depth", chorus.depth));
    appendParameter (makeLinked ("Filter Enable", filter.enabledParam));
    appendParameter (makeLinked ("Filter Mix", filter.mixProxy));
    appendParameter (makeLinked ("Filter F", filter.freq));
    appendParameter (makeLinked ("Filter Res", filter.res));
}

void RingModProcessor::setPlayHead (juce::AudioPlayHead* newPlayHead)
{
    InternalPlugin::setPlayHead (newPlayHead);
    carrier.setPlayHead (newPlayHead);
    filter.setPlayHead (newPlayHead);
    flanger.setPlayHead (newPlayHead);
    chorus.setPlayHead (newPlayHead);
}

// Sections that are switched off are prepared too, because a later block may find them switched on
// without another prepare in between.
void RingModProcessor::prepare (double rate, int samplesPerBlock)
{
    setPlayConfigDetails (2, 2, rate, samplesPerBlock);
    filter.prepareToPlay (rate, samplesPerBlock);
    prepareBlockBuffer (sectionBuffer, 2, samplesPerBlock);
    carrier.prepareToPlay (rate, samplesPerBlock);
    flanger.prepareToPlay (rate, samplesPerBlock);
    chorus.prepareToPlay (rate, samplesPerBlock);
}

void RingModProcessor::processInternal (juce::AudioBuffer<float>& block, juce::MidiBuffer&)
{
    const int n = block.getNumSamples();
    // Only the first two channels are replaced; further ones keep their input.
    const int channels = juce::jlimit (1, 2, block.getNumChannels());

    // A block longer than the buffer makes it grow. A shorter one leaves it alone, and `section`
    // below then refers to its first n samples without copying them.
    if (sectionBuffer.getNumSamples() < n)
        sectionBuffer.setSize (2, n, true, false, true);

    const auto& wave = carrier.render (n);
    juce::AudioBuffer<float> section (sectionBuffer.getArrayOfWritePointers(), 2, n);

    for (int c = 0; c < 2; ++c)
    {
        if (c < channels)
        {
            juce::FloatVectorOperations::multiply (section.getWritePointer (c), block.getReadPointer (c),
                                                   wave.getReadPointer (c), n);
            // Two sines of amplitude 1 multiply into a sum and a difference tone of amplitude 0.5
            // each; doubling brings both back to 1.
            section.applyGain (c, 0, n, 2.0f);
        }
        else
        {
            // A mono block still gives the sections two channels: the second starts silent and is
            // not copied back.
            section.clear (c, 0, n);
        }
    }

    for (InternalPlugin* stage : { static_cast<InternalPlugin*> (&flanger), static_cast<InternalPlugin*> (&chorus),
                                   static_cast<InternalPlugin*> (&filter) })
    {
        if (! juce::exactlyEqual (stage->enabledParam.getPlainValue(), 0.0f))
        {
            // Cleared before each section, so events one of them leaves behind do not reach the
            // next.
            sectionMidi.clear();
            stage->processBlock (section, sectionMidi);
        }
    }

    pushScope (section, wave, n);

    for (int c = 0; c < channels; ++c)
        block.copyFrom (c, 0, section, c, 0, n);
}

// scopeCounter stays between 0 and 15 from block to block. The count of steps keeps the last index
// at n - 16 or below, and a block shorter than the counter pushes nothing.
void RingModProcessor::pushScope (const juce::AudioBuffer<float>& section, const juce::AudioBuffer<float>& wave, int n)
{
    const int first = scopeCounter % scopeDecimation;

    for (int k = 0; k < (n - scopeCounter) / scopeDecimation; ++k)
    {
        const int i = first + scopeDecimation * k;
        scopeQueue->pushSample (section.getSample (0, i) + wave.getSample (0, i));
    }

    scopeCounter = (scopeCounter + n) % scopeDecimation;
}

void RingModProcessor::loadCustomState (juce::ValueTree tree)
{
    // The carrier gets a copy, so nothing it does to the tree can reach the sections that read it
    // next.
    carrier.readNestedState (tree.createCopy());
    flanger.loadCustomState (tree);
    chorus.loadCustomState (tree);
    filter.loadCustomState (tree);

    // The filter re-ranges "Res" for its loaded shape, which moves the value just read: apply it again.
    auto& filterRes = *getParam (filterResIndex);

    // A state without a stored "Res" leaves the filter's value as its own load left it.
    if (auto stored = tree.getChildWithName (filterRes.getIdentifier()); stored.hasProperty (valueKey))
        filterRes.setPlainValue (readNumber<float> (stored, valueKey, filterRes.getPlainValue()));

    // Opens both rates to their whole range again, in case loading left the current range
    // narrower.
    for (auto* rate : { getParam (flangerFreqIndex), getParam (chorusFreqIndex) })
        rate->setCurrentRange (rate->getRange().start, rate->getRange().end);

    sendChangeMessage();
}

void RingModProcessor::saveCustomState (juce::ValueTree tree)
{
    carrier.writeNestedState (tree);
    flanger.saveCustomState (tree);
    chorus.saveCustomState (tree);
    filter.saveCustomState (tree);
}

} // namespace tarnwick
