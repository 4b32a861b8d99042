#include "effects/filters/FFTProcessor.h"

#include "core/hosting/InternalPluginTypes.h"
#include "core/shared/MySharedData.h"
#include "core/shared/ProgramConstants.h"
#include "effects/filters/CircularBuffers.h"

namespace tarnwick
{

namespace
{
constexpr int initialFFTSize = 2048;
constexpr int smallestFFTSize = 2;
constexpr int largestFFTSize = 1 << 20;
constexpr float audibleFloor = 1.0e-5f; // quieter blocks do not count as audio arriving
constexpr int fewestBeatsPerBar = 2, mostBeatsPerBar = 20;

float bandEdgeHz (float proportion)
{
    return convertSpectrumFullRange_Mel (20.0f, 20000.0f, juce::jlimit (0.0f, 1.0f, proportion));
}
} // namespace

//==================================================================================================

FFTProcessor::SampleQueueReader::SampleQueueReader() : queue (new LockFreeQueue()) {}

void FFTProcessor::SampleQueueReader::readLatest (float* destination, int n)
{
    if (n <= 0)
        return;

    if (history.size() < n)
    {
        // Keep what was read, oldest first, at the newest end of the longer ring.
        juce::Array<float> longer;
        longer.insertMultiple (0, 0.0f, n - history.size());

        for (int i = 0; i < history.size(); ++i)
            longer.add (history.getUnchecked ((writeIndex + i) % history.size()));

        history.swapWith (longer);
        writeIndex = 0;
    }

    const int length = history.size();
    const int count = queue->readIntoRing (history, writeIndex);
    writeIndex = (writeIndex + count) % length;

    // Exactly the newest n, which after a shorter transform is less than the whole ring.
    const int start = (writeIndex - n + length) % length;
    const int firstRun = juce::jmin (n, length - start);
    std::copy_n (history.begin() + start, firstRun, destination);
    std::copy_n (history.begin(), n - firstRun, destination + firstRun);
}

//==================================================================================================

FFTProcessor::FFTProcessor() : BuiltInEffect()
{
    typeId = InternalPluginType::fft;
    loadDefaultPresetOnStart = false;

    enabledParam.setRange (0.0f, 1.0f);
    enabledParam.setIntegerValues (true);
    enabledParam.setPlainValue (1.0f);

    setFFTSize (initialFFTSize);
    registerParameters();
}

FFTProcessor::~FFTProcessor()
{
    stopWorkers();
}

void FFTProcessor::prepare (double rate, int samplesPerBlock)
{
    setPlayConfigDetails (2, 2, rate, samplesPerBlock);

    const int ringLength = (int) (2.0 * rate);

    if (barRing.getNumChannels() != 2 || barRing.getNumSamples() != ringLength)
    {
        const juce::SpinLock::ScopedLockType sl (barRingLock);
        barRing.setSize (2, ringLength);
        barRing.clear();
        ringWritePos = 0;
    }

    monoScratch.assign ((size_t) juce::jmax (1, samplesPerBlock), 0.0f);
}

void FFTProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Switched off inside another processor (each synth voice's filter holds one), the analyser hands every
    // block on as it came once its strips and fade have settled: the whole pass is left out.
    if (juce::exactlyEqual (enabledParam.getPlainValue(), 0.0f) && midi.isEmpty() && passesAroundUnchanged())
        return;

    BuiltInEffect::processBlock (buffer, midi);
}

void FFTProcessor::processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (juce::exactlyEqual (enabledParam.getPlainValue(), 0.0f))
        return;

    const int n = buffer.getNumSamples();
    const int size = fftSize.load (std::memory_order_relaxed);

    if (n > 0 && buffer.getNumChannels() > 0)
    {
        // A long block passes on only its newest fftSize - 1 samples.
        int start = 0, count = n;

        if (n >= size)
        {
            start = n - size + 1;
            count = size - 1;
        }

        if (count > (int) monoScratch.size())
        {
            start = n - (int) monoScratch.size();
            count = (int) monoScratch.size();
        }

        auto* mono = monoScratch.data();
        juce::FloatVectorOperations::copy (mono, buffer.getReadPointer (0, start), count);

        if (buffer.getNumChannels() >= 2)
        {
            juce::FloatVectorOperations::add (mono, buffer.getReadPointer (1, start), count);
            juce::FloatVectorOperations::multiply (mono, 0.5f, count);
        }

        readerA.queue->push (mono, count);

        const auto range = juce::FloatVectorOperations::findMinAndMax (mono, count);

        if (juce::jmax (-range.getStart(), range.getEnd()) >= audibleFloor)
            lastPushTime.store (juce::Time::getMillisecondCounter(), std::memory_order_relaxed);
    }

    if (ringEnabled.load (std::memory_order_relaxed))
        recordIntoBarRing (buffer);
}

void FFTProcessor::recordIntoBarRing (const juce::AudioBuffer<float>& buffer)
{
    const int samplesPerBar = sharedData->getSamplesPerBar();

    if (samplesPerBar <= 0)
        return;

    // Blocks are placed by where they fall in the bar, so they land right whatever rate they arrive at.
    double barFraction = 0.0;

    if (auto* head = getPlayHead())
    {
        if (const auto position = head->getPosition())
        {
            const auto bpm = position->getBpm();
            const int beats = juce::jlimit (fewestBeatsPerBar, mostBeatsPerBar,
                                            position->getTimeSignature() ? position->getTimeSignature()->numerator : 4);
            const double ppq = position->getPpqPosition().orFallback (0.0);

            if (! (bpm && juce::exactlyEqual (*bpm, 0.0)))
                barFraction = juce::jlimit (0.0, 1.0, std::fmod (ppq, (double) beats) / beats);

            if (barFraction >= 1.0)
                barFraction = 0.0;
        }
    }

    // The history's thread holds the lock while it reads a frame or clears the ring. Rather than wait for it,
    // this block goes unrecorded, and its stretch of the ring keeps the samples of the bar before.
    const juce::SpinLock::ScopedTryLockType tl (barRingLock);

    if (! tl.isLocked())
        return;

    if (barRing.getNumSamples() != samplesPerBar || barRing.getNumChannels() != 2)
    {
        barRing.setSize (2, samplesPerBar);
        barRing.clear();
    }

    const int pos = juce::jlimit (0, samplesPerBar - 1, (int) (barFraction * samplesPerBar));
    copyIntoCircularBuffer (barRing, pos, buffer, 1.0f, 1.0f);
    ringWritePos.store ((pos + buffer.getNumSamples()) % samplesPerBar, std::memory_order_relaxed);
}

//==================================================================================================

void FFTProcessor::setFFTSize (int size)
{
    const int newSize = juce::nextPowerOfTwo (juce::jlimit (smallestFFTSize, largestFFTSize, size));

    {
        const juce::ScopedLock sl (analysisLock);

        if (newSize == fftSize.load())
            return;

        engine = std::make_unique<juce::dsp::FFT> (juce::roundToInt (std::log2 ((double) newSize)));
        scratch.assign ((size_t) (2 * newSize), 0.0f);
        spectrum.assign ((size_t) newSize, {});
        window.resize ((size_t) newSize);

        for (int i = 0; i < newSize; ++i)
            window[(size_t) i] =
                0.5f * (1.0f - std::cos (juce::MathConstants<float>::twoPi * (float) i / (float) newSize));

        bandValues.assign ((size_t) newSize, 0.0f);

        // The queues refuse the audio thread's pushes while they resize, so it drops them instead of waiting.
        readerA.queue->setSize (2 * newSize);
        readerB.queue->setSize (2 * newSize);
        fftSize.store (newSize);
    }

    sendChangeMessage();
}

void FFTProcessor::setFFTLengthMs (float milliseconds)
{
    const double rate = getProcessingRate() > 0.0 ? getProcessingRate() : 44100.0;
    setFFTSize ((int) (milliseconds / 1000.0 * rate));
}

int FFTProcessor::getNumReadySamples() const
{
    return readerA.queue != nullptr ? readerA.queue->getNumReady() : 0;
}

float FFTProcessor::getSharedSampleRate() const
{
    return (float) sharedData->deviceSetup.sampleRate;
}

void FFTProcessor::growReaderBuffers (int bandCount)
{
    const int size = fftSize.load();

    if (readerWork.getNumSamples() < size || readerWork.getNumChannels() < 2)
    {
        readerWork.setSize (2, size);
        readerWork.clear();
    }

    if ((int) bandValues.size() < bandCount)
        bandValues.resize ((size_t) bandCount, 0.0f);

    if ((int) otherBandValues.size() < bandCount)
        otherBandValues.resize ((size_t) bandCount, 0.0f);
}

const float* FFTProcessor::getSpectrum (int bandCount, bool logScale)
{
    const juce::ScopedLock sl (analysisLock);
    growReaderBuffers (bandCount);
    const int size = fftSize.load();

    if (getNumReadySamples() > size / 8)
    {
        readerA.readLatest (readerWork.getWritePointer (0), size);
        performForwardTransform (readerWork.getReadPointer (0), spectrum, true);
        mapBinsToBands (spectrum, bandValues.data(), bandCount, getSharedSampleRate(), nullptr, logScale);
    }

    return bandValues.data();
}

const float* FFTProcessor::getDifferenceSpectrum (int bandCount)
{
    const juce::ScopedLock sl (analysisLock);
    growReaderBuffers (bandCount);
    const int size = fftSize.load();

    if (getNumReadySamples() > size / 8)
    {
        readerA.readLatest (readerWork.getWritePointer (0), size);
        readerB.readLatest (readerWork.getWritePointer (1), size);
    }

    const float rate = getSharedSampleRate();
    auto* first = otherBandValues.data();
    auto* second = bandValues.data();

    performForwardTransform (readerWork.getReadPointer (0), spectrum, true);
    mapBinsToBands (spectrum, first, bandCount, rate, nullptr, false);
    performForwardTransform (readerWork.getReadPointer (1), spectrum, true);
    mapBinsToBands (spectrum, second, bandCount, rate, nullptr, false);

    for (int i = 0; i < bandCount; ++i)
    {
        const float d = juce::exactlyEqual (second[i], -1.0f) ? 0.0f : std::abs (second[i] - first[i]);
        const float t = std::log10 (d + 1.0f);
        second[i] = first[i] > second[i] ? -t : t;
    }

    return second;
}

void FFTProcessor::pushSamplePair (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    const juce::ScopedLock sl (pairLock);

    if (a.getNumChannels() > 0)
        readerA.queue->push (a.getReadPointer (0), a.getNumSamples());

    if (b.getNumChannels() > 0)
        readerB.queue->push (b.getReadPointer (0), b.getNumSamples());

    lastPushTime.store (juce::Time::getMillisecondCounter(), std::memory_order_relaxed);
}

void FFTProcessor::performForwardTransform (const float* samples, std::vector<Complex>& out, bool applyWindow)
{
    const juce::ScopedLock sl (analysisLock);
    const int size = fftSize.load();

    std::fill (scratch.begin(), scratch.end(), 0.0f);
    std::copy_n (samples, size, scratch.begin());

    if (applyWindow)
        juce::FloatVectorOperations::multiply (scratch.data(), window.data(), size);

    engine->performRealOnlyForwardTransform (scratch.data(), true);

    out.resize ((size_t) size);

    for (int k = 0; k < size; ++k)
        out[(size_t) k] = { scratch[(size_t) (2 * k)], scratch[(size_t) (2 * k + 1)] };
}

void FFTProcessor::performInverseTransform (float* out, const std::vector<Complex>& in)
{
    const juce::ScopedLock sl (analysisLock);
    const int n = (int) in.size();

    scratch.resize ((size_t) juce::jmax (2 * n, 2 * fftSize.load()));
    for (int k = 0; k < n; ++k)
    {
        scratch[(size_t) (2 * k)] = in[(size_t) k].real();
        scratch[(size_t) (2 * k + 1)] = in[(size_t) k].imag();
    }

    engine->performRealOnlyInverseTransform (scratch.data());
    std::copy_n (scratch.begin(), n, out);
}

void FFTProcessor::mapBinsToBands (const std::vector<Complex>& bins, float* out, int bandCount, float sampleRate,
                                   float* phaseOut, bool logScale)
{
    if (bandCount < 1 || out == nullptr)
        return;

    const float nyquist = sampleRate / 2.0f;
    const int half = (int) bins.size() / 2;

    if (half <= 0 || nyquist <= 0.0f)
        return;

    for (int i = 0; i < bandCount; ++i)
    {
        const float centre = bandEdgeHz ((float) i / (float) bandCount);
        const float width = bandEdgeHz ((float) (i + 1) / (float) bandCount) - centre;
        const int first = (int) std::ceil ((centre - width) / nyquist * (float) half);
        const int last = (int) std::floor ((centre + width) / nyquist * (float) half);

        if (last < first)
        {
            out[i] = -1.0f;
            continue;
        }

        float value = 0.0f, re = 0.0f, im = 0.0f;

        for (int k = juce::jmax (0, first); k <= juce::jmin (last, half); ++k)
        {
            const float distance = std::abs (centre - (float) k / (float) half * nyquist);

            if (distance >= width)
                continue;

            const float weight = 1.0f - distance / width;
            const auto bin = k < (int) bins.size() ? bins[(size_t) k] : Complex {};
            value += std::abs (bin) * weight;
            re += bin.real() * weight;
            im += bin.imag() * weight;
        }

        if (phaseOut != nullptr)
            phaseOut[i] = std::atan2 (im, re);

        out[i] = logScale ? std::log10 (value + 1.0f) : value;
    }
}

} // namespace tarnwick
