#include "effects/filters/Vocoder.h"

#include "core/hosting/InternalPluginTypes.h"
#include "core/shared/MySharedData.h"

namespace tarnwick
{

namespace
{
constexpr int smallestFrame = 4; // a hop of at least one sample
constexpr int smallestRing = 32768;
constexpr float silentBin = 0.00001f;
constexpr float unshiftedTolerance = 0.001f;
constexpr float synthesisScale = 2.0f / 3.0f; // two Hann windows at a quarter-frame hop sum to 1.5
constexpr float twoPi = juce::MathConstants<float>::twoPi;

/** Wraps a phase into -pi .. pi. */
float wrapPhase (float phase)
{
    return phase - std::floor (phase / twoPi + 0.5f) * twoPi;
}

MidiParam* makePitchParameter (const juce::String& id)
{
    auto* param = new MidiParam (id, juce::NormalisableRange<float> { 0.0f, 1.0f });
    param->setCurrentRange (-24.0f, 24.0f);
    param->setUnits ("semis");
    param->setDefaultValue (0.5f, true);
    param->setPlainValue (0.0f);
    return param;
}
} // namespace

void Vocoder::Channel::resize (int size, int hopLength)
{
    for (auto* values : { &frame, &outputFrame, &accumulator, &magnitude, &phase, &lastPhase, &trueFrequency,
                          &synthMagnitude, &synthFrequency, &synthPhase })
        values->assign ((size_t) size, 0.0f);

    hopInput.assign ((size_t) hopLength, 0.0f);
    spectrum.assign ((size_t) size, {});
    synthSpectrum.assign ((size_t) size, {});
}

Vocoder::Vocoder()
    : BuiltInEffect(),
      mixProxy (appendProxy (mixParam)),
      pitchShift (appendParameter (makePitchParameter ("Pitch Shift"))),
      pitchShift2 (appendParameter (makePitchParameter ("Pitch Shift 2")))
{
    typeId = InternalPluginType::vocoder;
    registerParameters();
}

Vocoder::~Vocoder()
{
    stopWorkers();
}

void Vocoder::setPlayHead (juce::AudioPlayHead* newPlayHead)
{
    InternalPlugin::setPlayHead (newPlayHead);
    analyser.setPlayHead (newPlayHead);
}

void Vocoder::parameterValueChanged (int, float)
{
    if (sharedData->deviceSetup.sampleRate > 0.0)
        sendChangeMessage();
}

void Vocoder::prepare (double rate, int samplesPerBlock)
{
    analyser.prepareToPlay (rate, samplesPerBlock);
    analyser.setFFTSize (juce::jmax (smallestFrame, samplesPerBlock));

    frameSize = analyser.getFFTSize();
    hop = frameSize / 4;

    // The ring holds the finished samples from a frame behind the block's start to its end.
    ringSize = juce::jmax (smallestRing, juce::nextPowerOfTwo (juce::jmax (1, samplesPerBlock) + 2 * frameSize));

    for (auto& channel : channels)
    {
        channel.resize (frameSize, hop);
        channel.outputRing.assign ((size_t) ringSize, 0.0f);
    }

    hopFill = 0;
    inputCount = framesDone = 0;
    lastPlayed = -1;
    delay = frameSize - hop;
}

void Vocoder::processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int n = buffer.getNumSamples();
    const int numChannels = juce::jmin (2, buffer.getNumChannels());

    if (hop <= 0 || n == 0)
        return;

    const float ratio = std::pow (2.0f, pitchShift.getPlainValue() / 12.0f);
    const bool silent = buffer.hasBeenCleared();

    for (int done = 0; done < n;)
    {
        const int count = juce::jmin (hop - hopFill, n - done);

        for (int c = 0; c < numChannels; ++c)
        {
            float* gathered = channels[(size_t) c].hopInput.data() + hopFill;

            if (silent)
                juce::FloatVectorOperations::clear (gathered, count);
            else
                juce::FloatVectorOperations::copy (gathered, buffer.getReadPointer (c, done), count);
        }

        hopFill += count;
        done += count;
        inputCount += count;

        if (hopFill == hop)
        {
            for (int c = 0; c < numChannels; ++c)
                processFrame (channels[(size_t) c], ratio);

            ++framesDone;
            hopFill = 0;
        }
    }

    readOutput (buffer, numChannels);
}

void Vocoder::processFrame (Channel& channel, float ratio)
{
    const int size = frameSize;

    std::copy (channel.frame.begin() + hop, channel.frame.end(), channel.frame.begin());
    std::copy (channel.hopInput.begin(), channel.hopInput.end(), channel.frame.end() - hop);

    analyser.performForwardTransform (channel.frame.data(), channel.spectrum, true);
    shiftSpectrum (channel, ratio);
    analyser.performInverseTransform (channel.outputFrame.data(), channel.synthSpectrum);

    const float* window = analyser.getWindow().data();
    float* out = channel.outputFrame.data();

    for (int k = 0; k < size; ++k)
        out[k] *= window[k] * synthesisScale;

    float* sum = channel.accumulator.data();
    juce::FloatVectorOperations::add (sum, out, size);

    // The oldest hop of the sum is finished; it belongs to the input times this frame started at.
    const juce::int64 firstTime = (framesDone + 1) * hop - size;

    for (int i = 0; i < hop; ++i)
        if (const auto time = firstTime + i; time >= 0)
            channel.outputRing[(size_t) (time % ringSize)] = sum[i];

    std::copy (sum + hop, sum + size, sum);
    juce::FloatVectorOperations::clear (sum + size - hop, hop);
}

void Vocoder::shiftSpectrum (Channel& channel, float ratio)
{
    const int size = frameSize, half = size / 2;
    const bool unshifted = std::abs (ratio - 1.0f) < unshiftedTolerance;
    const float expectedAdvance = twoPi * (float) hop / (float) size; // per bin, over one hop
    const float binsPerRadian = (float) size / (float) hop / twoPi;

    std::fill (channel.synthMagnitude.begin(), channel.synthMagnitude.end(), 0.0f);
    std::fill (channel.synthFrequency.begin(), channel.synthFrequency.end(), 0.0f);
    std::fill (channel.synthSpectrum.begin(), channel.synthSpectrum.end(), Complex {});

    for (int k = 0; k < half; ++k)
    {
        const auto bin = channel.spectrum[(size_t) k];
        const float m = std::sqrt (std::norm (bin)); // as |bin|, without the care for overflow that costs here

        if (m < silentBin)
        {
            // A bin that falls silent forgets its phase history.
            channel.magnitude[(size_t) k] = channel.phase[(size_t) k] = channel.lastPhase[(size_t) k] = 0.0f;
            channel.trueFrequency[(size_t) k] = (float) k;
            continue;
        }

        const float phi = std::atan2 (bin.imag(), bin.real());
        channel.magnitude[(size_t) k] = m;
        channel.phase[(size_t) k] = phi;

        const float deviation = wrapPhase (phi - channel.lastPhase[(size_t) k] - (float) k * expectedAdvance);
        const float frequency = deviation * binsPerRadian + (float) k;
        channel.trueFrequency[(size_t) k] = frequency;
        channel.lastPhase[(size_t) k] = phi;

        if (unshifted)
        {
            channel.synthMagnitude[(size_t) k] = m;
            channel.synthFrequency[(size_t) k] = frequency;
            channel.synthPhase[(size_t) k] = phi;
            channel.synthSpectrum[(size_t) k] = bin;

            if (k > 0)
                channel.synthSpectrum[(size_t) (size - k)] = std::conj (bin);

            continue;
        }

        const int target = (int) std::floor ((float) k * ratio + 0.5f);

        if (target >= 0 && target < size)
        {
            auto& summed = channel.synthMagnitude[(size_t) target];
            summed += m;

            if (summed < silentBin)
                channel.synthPhase[(size_t) target] = 0.0f;

            channel.synthFrequency[(size_t) target] = frequency * ratio; // the last source bin wins
        }
    }

    if (unshifted)
        return;

    for (int k = 0; k < half; ++k)
    {
        const float m = channel.synthMagnitude[(size_t) k];

        if (juce::exactlyEqual (m, 0.0f))
            continue;

        auto& accumulated = channel.synthPhase[(size_t) k];
        accumulated = wrapPhase (accumulated + expectedAdvance * channel.synthFrequency[(size_t) k]);
        const auto bin = std::polar (m, accumulated);
        channel.synthSpectrum[(size_t) k] = bin;

        if (k > 0)
            channel.synthSpectrum[(size_t) (size - k)] = std::conj (bin);
    }
}

void Vocoder::readOutput (juce::AudioBuffer<float>& buffer, int numChannels)
{
    const int n = buffer.getNumSamples();
    const juce::int64 blockStart = inputCount - n;
    const juce::int64 finishedEnd = (framesDone + 1) * hop - frameSize; // input times before this are done

    // A block that ends past the finished samples lengthens the delay once, for good, to the frame less one
    // sample, which every block length keeps.
    if (blockStart + n - 1 - delay >= finishedEnd)
        delay = frameSize - 1;

    buffer.clear();

    // Samples that a longer delay would play a second time stay silent.
    const juce::int64 first = juce::jmax (blockStart - delay, lastPlayed + 1, (juce::int64) 0);
    const juce::int64 end = juce::jmin (blockStart + n - delay, finishedEnd);

    if (end <= first)
        return;

    const int offset = (int) (first - (blockStart - delay));
    const int count = (int) (end - first);
    const int start = (int) (first % ringSize);
    const int firstRun = juce::jmin (count, ringSize - start);

    for (int c = 0; c < numChannels; ++c)
    {
        const float* ring = channels[(size_t) c].outputRing.data();
        float* out = buffer.getWritePointer (c, offset);
        juce::FloatVectorOperations::copy (out, ring + start, firstRun);
        juce::FloatVectorOperations::copy (out + firstRun, ring, count - firstRun);
    }

    lastPlayed = end - 1;
}

} // namespace tarnwick
