#include "effects/filters/StereoizerProcessor.h"

#include "core/hosting/InternalPluginTypes.h"
#include "core/shared/MySharedData.h"
#include "core/shared/ProgramConstants.h"

namespace tarnwick
{

namespace
{
constexpr int smallestFrame = 512;
constexpr int scopeQueueSize = 1000;
constexpr int scopeDecimation = 10;
constexpr float wobbleStep = 0.002f;   // per frame
constexpr float wobbleSpread = 0.02f;  // radians of wobble phase per bin
constexpr float wobbleDepth = 0.15f;   // of the width
constexpr float minimumEdgeGap = 0.1f; // normalised distance the band edges keep

MidiParam* makeFrequencyParameter (const juce::String& id, float start, float defaultHz)
{
    auto* param = new MidiParam (id, spectrumMelRange);
    param->setCurrentRange (20.0f, 20000.0f);
    param->setUnits ("Hz");
    param->setDefaultValue (defaultHz, false);
    param->setPlainValue (start);
    return param;
}
} // namespace

StereoizerProcessor::StereoizerProcessor()
    : BuiltInEffect(),
      mixProxy (appendProxy (mixParam)),
      width (appendParameter (new MidiParam ("Width", juce::NormalisableRange<float> { 0.0f, 1.0f }))),
      minFreq (appendParameter (makeFrequencyParameter ("Min Freq", 20.0f, 200.0f))),
      maxFreq (appendParameter (makeFrequencyParameter ("Max Freq", 20000.0f, 8000.0f)))
{
    typeId = InternalPluginType::stereoizer;

    mixProxy.setDefaultValue (1.0f, true);
    width.setDefaultValue (0.5f, false);
    width.setPlainValue (0.5f);

    // Each instance decorrelates in its own way.
    juce::Random random;
    random.setSeedRandomly();

    for (auto& phase : randomPhases)
        phase = random.nextFloat() * juce::MathConstants<float>::twoPi - juce::MathConstants<float>::pi;

    for (auto& queue : scopeQueues)
    {
        queue = new LockFreeQueue();
        queue->setSize (scopeQueueSize);
    }

    registerParameters();
}

StereoizerProcessor::~StereoizerProcessor()
{
    stopWorkers();
}

void StereoizerProcessor::parameterValueChanged (int parameterIndex, float newValue)
{
    // The band never closes up: the edge that was not moved makes way.
    if (parameterIndex == minFreqIndex && newValue > maxFreq.getValue() - minimumEdgeGap)
        maxFreq.setNormalisedValue (juce::jlimit (0.0f, 1.0f, newValue + minimumEdgeGap), true, 0.0);
    else if (parameterIndex == maxFreqIndex && newValue < minFreq.getValue() + minimumEdgeGap)
        minFreq.setNormalisedValue (juce::jlimit (0.0f, 1.0f, newValue - minimumEdgeGap), true, 0.0);
}

void StereoizerProcessor::prepare (double rate, int samplesPerBlock)
{
    analyser.prepareToPlay (rate, samplesPerBlock);
    analyser.setFFTSize (juce::jmax (smallestFrame, samplesPerBlock));

    frameSize = analyser.getFFTSize();
    hop = frameSize / 4;

    inputFrame.assign ((size_t) frameSize, 0.0f);

    hopInput.assign ((size_t) hop, 0.0f);

    for (auto* bins : { &spectrum, &combinedSpectrum, &combinedFrame })
        bins->assign ((size_t) frameSize, {});

    const int order = juce::roundToInt (std::log2 ((double) frameSize));

    if (inverseTransform == nullptr || inverseTransform->getSize() != frameSize)
        inverseTransform = std::make_unique<juce::dsp::FFT> (order);

    if (halfTransform == nullptr || halfTransform->getSize() != frameSize / 2)
        halfTransform = std::make_unique<juce::dsp::FFT> (order - 1);

    for (auto* bins : { &packedFrame, &packedSpectrum, &unfoldTurns })
        bins->assign ((size_t) frameSize / 2, {});

    for (int k = 0; k < frameSize / 2; ++k)
        unfoldTurns[(size_t) k] = std::polar (1.0f, -juce::MathConstants<float>::twoPi * (float) k / (float) frameSize);

    accumulator.setSize (2, frameSize);
    accumulator.clear();
    hopOutput.setSize (2, hop);
    hopOutput.clear();
    hopFill = 0;
}

void StereoizerProcessor::processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (juce::exactlyEqual (enabledParam.getPlainValue(), 0.0f) || hop <= 0)
        return;

    const int n = buffer.getNumSamples();
    const int channels = buffer.getNumChannels();

    if (channels == 0)
        return;

    const float widthAmount = width.getPlainValue();

    for (int done = 0; done < n;)
    {
        const int count = juce::jmin (hop - hopFill, n - done);
        float* gathered = hopInput.data() + hopFill;

        // Read the block's input before the finished hop overwrites it in place.
        juce::FloatVectorOperations::copy (gathered, buffer.getReadPointer (0, done), count);

        if (channels >= 2)
        {
            juce::FloatVectorOperations::add (gathered, buffer.getReadPointer (1, done), count);
            juce::FloatVectorOperations::multiply (gathered, 0.5f, count);
        }

        for (int c = 0; c < juce::jmin (2, channels); ++c)
            buffer.copyFrom (c, done, hopOutput, c, hopFill, count);

        hopFill += count;
        done += count;

        if (hopFill == hop)
        {
            processFrame (widthAmount);
            hopFill = 0;
        }
    }

    feedScopes (buffer);
}

void StereoizerProcessor::processFrame (float widthAmount)
{
    const int size = frameSize;
    const int half = size / 2;

    std::copy (inputFrame.begin() + hop, inputFrame.end(), inputFrame.begin());
    std::copy (hopInput.begin(), hopInput.end(), inputFrame.end() - hop);

    transformFrame();

    const float lowHz = minFreq.getPlainValue(), highHz = maxFreq.getPlainValue();
    const float binHz = (float) sharedData->deviceSetup.sampleRate / (float) size;
    const float wobbleAmount = widthAmount * wobbleDepth;

    // Both frames are real, so one complex inverse of left + j right gives the left frame as its real part and
    // the right frame as its imaginary part. Left is the spectrum as it is, right the turned one; the upper
    // half of each is the conjugate mirror of the lower.
    for (int i = 0; i < half; ++i)
    {
        const auto bin = spectrum[(size_t) i];
        auto turned = bin;
        const float hz = (float) i * binHz;

        if (hz >= lowHz && hz <= highHz)
        {
            const float fixed = i < randomPhaseCount ? randomPhases[(size_t) i] : 0.0f;
            const float turn = fixed * widthAmount + std::sin (wobbleSpread * (float) i + wobblePhase) * wobbleAmount;
            turned = bin * Complex (std::cos (turn), std::sin (turn));
        }

        combinedSpectrum[(size_t) i] = { bin.real() - turned.imag(), bin.imag() + turned.real() };

        if (i > 0)
            combinedSpectrum[(size_t) (size - i)] = { bin.real() + turned.imag(), turned.real() - bin.imag() };
    }

    combinedSpectrum[(size_t) half] = {};
    wobblePhase += wobbleStep;

    inverseTransform->perform (combinedSpectrum.data(), combinedFrame.data(), true);

    // Windowed again and added in: the accumulator is one frame long and starts where this frame starts.
    // Once the frame is in, its oldest hop is complete, and the rest moves up by a hop for the next frame.
    const float* window = analyser.getWindow().data();
    float* sums[2] = { accumulator.getWritePointer (0), accumulator.getWritePointer (1) };

    for (int k = 0; k < size; ++k)
    {
        sums[0][k] += combinedFrame[(size_t) k].real() * window[k];
        sums[1][k] += combinedFrame[(size_t) k].imag() * window[k];
    }

    for (int c = 0; c < 2; ++c)
    {
        float* sum = sums[c];
        juce::FloatVectorOperations::copy (hopOutput.getWritePointer (c), sum, hop);
        std::copy (sum + hop, sum + size, sum);
        juce::FloatVectorOperations::clear (sum + size - hop, hop);
    }
}

void StereoizerProcessor::transformFrame()
{
    // The windowed frame, packed in pairs: z[m] = x[2m] + j x[2m + 1].
    const int half = frameSize / 2;
    const float* window = analyser.getWindow().data();

    for (int m = 0; m < half; ++m)
        packedFrame[(size_t) m] = { inputFrame[(size_t) (2 * m)] * window[2 * m],
                                    inputFrame[(size_t) (2 * m + 1)] * window[2 * m + 1] };

    halfTransform->perform (packedFrame.data(), packedSpectrum.data(), false);

    // E and O, the spectra of the even and odd samples, come from Z and its mirror; X[k] = E[k] + e^(-2 pi j k / N)
    // O[k].
    for (int k = 0; k < half; ++k)
    {
        const auto z = packedSpectrum[(size_t) k];
        const auto mirrored = std::conj (packedSpectrum[(size_t) ((half - k) % half)]);
        const auto even = 0.5f * (z + mirrored);
        const auto odd = Complex (0.0f, -0.5f) * (z - mirrored);
        spectrum[(size_t) k] = even + unfoldTurns[(size_t) k] * odd;
    }
}

void StereoizerProcessor::feedScopes (const juce::AudioBuffer<float>& buffer)
{
    const int n = buffer.getNumSamples();
    const int right = juce::jmin (1, buffer.getNumChannels() - 1);

    for (int k = 0; k < (n - scopePhase) / scopeDecimation; ++k)
    {
        const int index = scopePhase + scopeDecimation * k;
        scopeQueues[0]->pushSample (buffer.getSample (0, index));
        scopeQueues[1]->pushSample (buffer.getSample (right, index));
    }

    scopePhase = (scopePhase + n) % scopeDecimation;
}

} // namespace tarnwick
