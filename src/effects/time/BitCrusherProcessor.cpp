/*
 * Degrades the signal in stages on a two-channel working copy: crush, add noise, set the stereo
 * width, feed the meters, then copy back. The noise is made in its own buffer and filtered by a
 * nested processor before it is added; widths above 100 % go through a second nested processor.
 * Both nested processors are prepared, given the play head and run from here. Only the filter has
 * its state saved with this effect.
 */
#include "effects/time/BitCrusherProcessor.h"

#include "core/hosting/InternalPluginTypes.h"
#include "core/shared/MySharedData.h"
#include "dsp/BlockBuffer.h"
#include "effects/time/FilterProxies.h"
#include "effects/time/ParameterSpec.h"

namespace tarnwick
{

namespace
{
// At or below this level the noise gain is exactly zero, not merely small.
constexpr float silenceDb = -100.0f;
constexpr int meterQueueSize = 1000;
constexpr int meterDecimation = 10;
constexpr float lfoDepthOnFreq = 0.5f;
const juce::Identifier filterChildKey { "filter" };
} // namespace

// The two nested processors are declared before the parameter references, so they exist when the
// body uses them. The seven appends in the initialiser list have to follow ParameterIndex.
BitCrusherProcessor::BitCrusherProcessor()
    : BuiltInEffect(),
      enabled (appendProxy (enabledParam)),
      mix (appendProxy (mixParam)),
      noiseDb (appendParameter (makeParameter ({ .id = "Noise",
                                                 .shownName = "Noise",
                                                 .min = -100.0f,
                                                 .max = 0.0f,
                                                 .skewCentre = -20.0f,
                                                 .start = -60.0f,
                                                 .defaultNormalised = 0.5f,
                                                 .units = "dB" }))),
      // "Bits" would otherwise clamp to 2 until a preset sets it.
      bits (appendParameter (makeParameter ({ .id = "Bits",
                                              .shownName = "Bits",
                                              .min = 2.0f,
                                              .max = 32.0f,
                                              .skewCentre = 16.0f,
                                              .start = 16.0f,
                                              .defaultNormalised = 0.5f,
                                              .wholeNumbers = true }))),
      rateReduction (appendParameter (makeParameter ({ .id = "Rate Reduction",
                                                       .shownName = "Rate Redux",
                                                       .min = 1.0f,
                                                       .max = 200.0f,
                                                       .skewCentre = 10.0f,
                                                       .start = 1.0f,
                                                       .defaultNormalised = 0.25f,
                                                       .wholeNumbers = true }))),
      noiseMode (appendParameter (makeParameter ({ .id = "Noise Mode",
                                                   .shownName = "Noise Mode",
                                                   .min = 0.0f,
                                                   .max = 1.0f,
                                                   .start = 1.0f,
                                                   .defaultNormalised = 1.0f,
                                                   .wholeNumbers = true }))),
      spread (appendParameter (makeParameter ({ .id = "Spread",
                                                .shownName = "Spread",
                                                .min = 0.0f,
                                                .max = 200.0f,
                                                .start = 150.0f,
                                                .defaultNormalised = 0.5f,
                                                .units = "%" })))
{
    typeId = InternalPluginType::bitCrusher;
    noiseMode.buttonMode = MidiParam::toggleButton;
    mixParam.setDefaultValue (0.5f, true);

    noiseFilter.loadDefaultPresetOnStart = false;
    stereoizer.loadDefaultPresetOnStart = false;
    stereoizer.mixWhenNested = true;

    // Must come after the seven parameters above, so that the first proxy gets index 7,
    // firstFilterIndex.
    for (auto* proxy : makeFilterProxies (noiseFilter, [] (int, const juce::String& name) { return "Filter " + name; }))
        appendParameter (proxy);

    addParamGroup (firstFilterIndex + 1, lastFilterIndex, "Filter");
    linkFilterLfo (*this, *getParam (filterFreqIndex), filterLfoFreqIndex, lfoDepthOnFreq);

    for (auto& queue : meterQueues)
        queue->setSize (meterQueueSize);

    registerParameters();
}

BitCrusherProcessor::~BitCrusherProcessor()
{
    // The worker stop belongs here because the nested processors and buffers are destroyed before
    // the base destructor runs.
    stopWorkers();
}

void BitCrusherProcessor::setPlayHead (juce::AudioPlayHead* newPlayHead)
{
    InternalPlugin::setPlayHead (newPlayHead);
    noiseFilter.setPlayHead (newPlayHead);
    stereoizer.setPlayHead (newPlayHead);
}

void BitCrusherProcessor::loadCustomState (juce::ValueTree tree)
{
    // A state without this child gets an empty one, so the call has a tree to read in either case.
    noiseFilter.readNestedState (tree.getOrCreateChildWithName (filterChildKey, nullptr));

    restoreRange (bits, 2.0f, 24.0f);
    restoreRange (rateReduction, 1.0f, 200.0f);

    linkFilterLfo (*this, *getParam (filterFreqIndex), filterLfoFreqIndex, lfoDepthOnFreq);

    sendChangeMessage();
}

// A ValueTree refers to shared data, so the child added through this by-value argument appears in
// the caller's tree.
void BitCrusherProcessor::saveCustomState (juce::ValueTree tree)
{
    noiseFilter.writeNestedState (tree.getOrCreateChildWithName (filterChildKey, nullptr));
}

void BitCrusherProcessor::prepare (double rate, int samplesPerBlock)
{
    noiseFilter.prepareToPlay (rate, samplesPerBlock);
    stereoizer.prepareToPlay (rate, samplesPerBlock);

    for (auto* buffer : { &noiseBuffer, &workBuffer })
        prepareBlockBuffer (*buffer, 2, samplesPerBlock);

    // Holds one channel's noise at a time, hence a single block of samples.
    noiseScratch.assign ((size_t) samplesPerBlock, 0.0f);
}

// Lowers the resolution and then the effective rate, in place. With 2 bits the step is 0.25: 0.7 /
// 0.25 = 2.8 truncates to 2 and gives 0.5, and -0.7 gives -0.5. With a hold of 4, sample 5 takes
// the value of sample 4. The loop must run upwards, so that the sample being held is already
// truncated.
void BitCrusherProcessor::crush (int n)
{
    const double step = 1.0 / std::pow (2.0, (double) bits.getPlainValue());
    const int hold = (int) rateReduction.getPlainValue();

    for (int c = 0; c < 2; ++c)
    {
        auto* x = workBuffer.getWritePointer (c);

        for (int j = 0; j < n; ++j)
        {
            // Truncation towards zero onto a multiple of the step, x - fmod (x, step); the sign stays. The step
            // is a power of two, so the quotient and the product are exact and this is that, only cheaper.
            x[j] = (float) (step * std::trunc ((double) x[j] / step));

            // Held groups count from each block's start, so a block's first sample is always fresh.
            if (hold > 1 && j % hold != 0)
                x[j] = x[j - j % hold];
        }
    }
}

// Writes n normally distributed values to noiseScratch, which must hold at least n. Each pair of
// uniform values gives two results: u1 = 0.5 and u2 = 0.25 give a radius of 1.177 and a quarter
// turn, so 0 and 1.177.
void BitCrusherProcessor::fillGaussian (int n)
{
    auto& random = juce::Random::getSystemRandom();

    // Box-Muller in pairs; pairing restarts with every fill, so an odd count drops its last sine value.
    for (int i = 0; i < n; i += 2)
    {
        float u1 = 0.0f, u2 = 0.0f;

        // Draws again when u1 is zero or nearly so, since the logarithm of zero is infinite.
        do
        {
            u1 = random.nextFloat();
            u2 = random.nextFloat();
        } while (u1 <= std::numeric_limits<float>::min());

        const float r = std::sqrt ((float) (-2.0 * std::log ((double) u1)));
        const float angle = juce::MathConstants<float>::twoPi * u2;
        noiseScratch[(size_t) i] = r * std::cos (angle);

        if (i + 1 < n)
            noiseScratch[(size_t) i + 1] = r * std::sin (angle);
    }
}

void BitCrusherProcessor::makeNoise (int n, juce::MidiBuffer& midi)
{
    const float dB = noiseDb.getPlainValue();
    // -60 dB gives 0.001 and 0 dB gives 1; the limit stops louder values from amplifying the
    // noise.
    const float gain = juce::jlimit (0.0f, 1.0f, dB > silenceDb ? std::pow (10.0f, dB * 0.05f) : 0.0f);
    const bool followSignal = ! juce::exactlyEqual (noiseMode.getPlainValue(), 0.0f);

    noiseBuffer.clear();

    for (int c = 0; c < 2; ++c)
    {
        // Filled anew for each channel, so left and right get independent noise.
        fillGaussian (n);
        juce::FloatVectorOperations::multiply (noiseScratch.data(), gain, n);
        noiseBuffer.copyFrom (c, 0, noiseScratch.data(), n);

        // Noise that follows the signal is silent in silence.
        if (followSignal)
            juce::FloatVectorOperations::multiply (noiseBuffer.getWritePointer (c), workBuffer.getReadPointer (c), n);
    }

    // Filtering comes after the shaping by the signal, so the filter colours the product and its
    // tail can outlast the signal.
    noiseFilter.processBlock (noiseBuffer, midi);

    // Added only once both channels are done: until then workBuffer has to hold the crushed signal
    // alone, because the noise is multiplied by it.
    for (int c = 0; c < 2; ++c)
        workBuffer.addFrom (c, 0, noiseBuffer, c, 0, n);
}

// Up to 100 %, scales the difference between the channels and keeps their mean. At 50 %, left 1
// and right 0 have mean 0.5 and scaled half-difference -0.25, giving 0.75 and 0.25. 0 % gives
// mono, and 100 % leaves the signal as it was.
void BitCrusherProcessor::applySpread (int n, juce::MidiBuffer& midi)
{
    const float g = spread.getPlainValue() / 100.0f;

    if (g <= 1.0f)
    {
        auto* left = workBuffer.getWritePointer (0);
        auto* right = workBuffer.getWritePointer (1);

        for (int i = 0; i < n; ++i)
        {
            const float m = (left[i] + right[i]) * 0.5f;
            const float d = (right[i] - left[i]) * 0.5f * g;
            left[i] = m - d;
            right[i] = m + d;
        }

        return;
    }

    // Wider than the input: the stereoizer's Mix and Width follow the excess.
    for (int index : { StereoizerProcessor::mixIndex, StereoizerProcessor::widthIndex })
        stereoizer.getParam (index)->setNormalisedValue (g - 1.0f, false, 0.0);

    // Runs only above 100 %; a spread of 150 % has set both of its parameters to 0.5.
    stereoizer.processBlock (workBuffer, midi);
}

void BitCrusherProcessor::feedMeters (int n)
{
    // Rounding down keeps every read inside the block: 512 samples from phase 0 give 51 reads, the
    // last at index 500. A block no longer than the phase gives none.
    const int count = n > meterPhase ? (n - meterPhase) / meterDecimation : 0;

    for (int k = 0, i = meterPhase; k < count; ++k, i += meterDecimation)
        for (int c = 0; c < 2; ++c)
            meterQueues[(size_t) c]->pushSample (workBuffer.getSample (c, i));

    meterPhase = (meterPhase + n) % meterDecimation;
}

void BitCrusherProcessor::processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Without a valid device rate the buffer is left as it came.
    if (! (sharedData->deviceSetup.sampleRate > 0.0))
        return;

    const int n = buffer.getNumSamples();

    // Copes with blocks of another length than prepared. The scratch only grows, since a longer
    // one does no harm.
    if (n != workBuffer.getNumSamples())
    {
        for (auto* b : { &noiseBuffer, &workBuffer })
            fitBlockBuffer (*b, 2, n);

        if ((int) noiseScratch.size() < n)
            noiseScratch.resize ((size_t) n, 0.0f);
    }

    // Channels past the second are neither read nor changed.
    const int channels = juce::jmin (2, buffer.getNumChannels());

    for (int c = 0; c < channels; ++c)
        workBuffer.copyFrom (c, 0, buffer, c, 0, n);

    // The order matters: the noise can be shaped by the crushed signal but is not itself truncated
    // or held, the spread acts on both together, and the meters see the result.
    crush (n);
    makeNoise (n, midi);
    applySpread (n, midi);
    feedMeters (n);

    for (int c = 0; c < channels; ++c)
        buffer.copyFrom (c, 0, workBuffer, c, 0, n);
}

} // namespace tarnwick
