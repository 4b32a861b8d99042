#include "effects/filters/FFT_History.h"

#include "core/shared/MySharedData.h"

namespace tarnwick
{

namespace
{
constexpr int passPauseMs = 2;
constexpr int stopWaitMs = 100;
constexpr int fewestBeatsPerBar = 2, mostBeatsPerBar = 20;
constexpr float twoPi = juce::MathConstants<float>::twoPi;
constexpr float pi = juce::MathConstants<float>::pi;
} // namespace

FFT_History::FFT_History (FFTProcessor& analyserToWatch)
    : juce::Thread ("Frame Allocator"), watched (analyserToWatch), sharedData (getSharedData())
{
    frameLength = watched.getFFTSize();
    reallocate();
    watched.addChangeListener (this);
}

FFT_History::~FFT_History()
{
    signalThreadShouldExit();
    waitForThreadToExit (-1);
    watched.removeChangeListener (this);
}

void FFT_History::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The thread leaves within one frame's analysis; should it still be busy, it carries on and picks up
    // the pending reallocation on its next pass.
    signalThreadShouldExit();
    waitForThreadToExit (stopWaitMs);
    frameLength = watched.getFFTSize();
    reallocationPending = true;
    startThread();
}

void FFT_History::run()
{
    while (! threadShouldExit())
    {
        if (reallocationPending)
            reallocate();

        advanceFrames();
        wait (passPauseMs);
    }
}

int FFT_History::getNumFrames() const
{
    const juce::ScopedLock sl (listLock);
    return frames.size();
}

const FFT_History::Frame* FFT_History::getFrame (int index) const
{
    return frames[index];
}

bool FFT_History::isTransportPlaying() const
{
    const auto position = sharedData->sharedPlayHead.getPosition();
    return position && position->getIsPlaying();
}

void FFT_History::reallocate()
{
    const int length = juce::nextPowerOfTwo (juce::jmax (2, watched.getFFTSize()));
    frameLength = length;

    {
        const juce::ScopedLock sl (listLock);
        const int count = juce::roundToInt (1.0f / frameFraction);

        while (frames.size() > count)
            frames.removeLast();

        while (frames.size() < count)
            frames.add (new Frame());

        for (auto* frame : frames)
        {
            frame->spectrum.assign ((size_t) length, {});
            frame->bins.resize ((size_t) length); // kept as far as the new length allows, new records 0
        }

        frameTransform = std::make_unique<juce::dsp::FFT> (juce::roundToInt (std::log2 ((double) length)));
        scratch.assign ((size_t) (2 * length), 0.0f);
        window.resize ((size_t) length);

        for (int i = 0; i < length; ++i)
            window[(size_t) i] = 0.5f * (1.0f - std::cos (twoPi * (float) i / (float) length));
    }

    reallocationPending = false;
}

int FFT_History::getTargetFrame() const
{
    int beats = 4;
    double ppq = 0.0, barFraction = 0.0;
    bool stoppedTempo = false;

    if (const auto position = sharedData->sharedPlayHead.getPosition())
    {
        if (const auto signature = position->getTimeSignature())
            beats = signature->numerator;

        ppq = position->getPpqPosition().orFallback (0.0);
        const auto bpm = position->getBpm();
        stoppedTempo = bpm && juce::exactlyEqual (*bpm, 0.0);
    }

    beats = juce::jlimit (fewestBeatsPerBar, mostBeatsPerBar, beats);

    if (! stoppedTempo)
        barFraction = juce::jlimit (0.0, 1.0, std::fmod (ppq, (double) beats) / beats);

    if (barFraction >= 1.0)
        barFraction = 0.0;

    return (int) (barFraction * numFrames);
}

void FFT_History::advanceFrames()
{
    const int target = getTargetFrame();
    const int samplesPerBar = sharedData->getSamplesPerBar();

    if (! isTransportPlaying())
    {
        currentFrame = 0;
        watched.ringWritePos = 0;
        const juce::SpinLock::ScopedLockType sl (watched.barRingLock);

        if (! watched.barRing.hasBeenCleared())
            watched.barRing.clear();

        return;
    }

    while (currentFrame != target)
    {
        if (threadShouldExit())
            return;

        if (isFrameReady (currentFrame, samplesPerBar))
        {
            analyseFrame (currentFrame);
            currentFrame = (currentFrame + 1) % numFrames;
            continue;
        }

        // A stop while waiting ends the pass, so that the next one rewinds.
        if (! isTransportPlaying())
            return;

        wait (passPauseMs);
    }
}

bool FFT_History::isFrameReady (int index, int samplesPerBar) const
{
    const int start = (int) ((double) index * samplesPerBar / numFrames);
    const int end = start + watched.getFFTSize();
    const int writePos = watched.ringWritePos;
    const int ringLength = [this]
    {
        // A prepare on another thread resizes the ring under this lock.
        const juce::SpinLock::ScopedLockType sl (watched.barRingLock);
        return watched.barRing.getNumSamples();
    }();

    if (ringLength <= 0)
        return false;

    if (end <= ringLength)
        return writePos < start || writePos >= end;

    return writePos < start && writePos >= end % ringLength;
}

void FFT_History::analyseFrame (int index)
{
    const int length = watched.getFFTSize();
    const juce::ScopedLock sl (listLock);
    auto* frame = frames[index];

    // Due for reallocation: the thread moves on and comes back to it a bar later.
    if (frame == nullptr || (int) frame->spectrum.size() != length || (int) window.size() != length)
        return;

    const auto* previous = frames[(index + numFrames - 1) % numFrames];
    const int hop = sharedData->getSamplesPerBar() / numFrames;

    {
        const juce::SpinLock::ScopedLockType ringLock (watched.barRingLock);
        const auto& ring = watched.barRing;
        const int ringLength = ring.getNumSamples();

        if (ringLength <= 0 || ring.getNumChannels() < 2)
            return;

        const float* left = ring.getReadPointer (0);
        const float* right = ring.getReadPointer (1);

        for (int j = 0; j < length; ++j)
        {
            const int at = (int) (((juce::int64) index * hop + j) % ringLength);
            scratch[(size_t) j] = 0.5f * left[at] + 0.5f * right[at];
        }
    }

    juce::FloatVectorOperations::multiply (scratch.data(), window.data(), length);
    std::fill (scratch.begin() + length, scratch.end(), 0.0f);
    frameTransform->performRealOnlyForwardTransform (scratch.data(), false);

    for (int k = 0; k < length; ++k)
        frame->spectrum[(size_t) k] = { scratch[(size_t) (2 * k)], scratch[(size_t) (2 * k + 1)] };

    const bool hasPrevious = previous != nullptr && previous->bins.size() == frame->bins.size();

    for (int k = 0; k < length / 2; ++k)
    {
        auto& record = frame->bins[(size_t) k];
        const auto bin = frame->spectrum[(size_t) k];
        const BinRecord before = hasPrevious ? previous->bins[(size_t) k] : BinRecord {};

        record.magnitude = std::abs (bin);
        record.phase = std::atan2 (bin.imag(), bin.real());
        record.magnitudeChange = record.magnitude - before.magnitude;
        record.phaseChange = std::fmod (record.phase - before.phase + twoPi, twoPi);

        // How far the phase advance falls short of a steady sinusoid at the bin's centre, in units of pi.
        const float steadyAdvance = std::fmod ((float) k / (float) length * twoPi * (float) hop, twoPi);
        record.phaseDeviation = (steadyAdvance - record.phaseChange) / pi;
    }

    FFTProcessor::mapBinsToBands (frame->spectrum, frame->melBands.data(), numMelBands,
                                  (float) sharedData->deviceSetup.sampleRate, nullptr, true);

    for (int b = 0; b < numMelBands; ++b)
        frame->melChange[(size_t) b] =
            juce::exactlyEqual (frame->melBands[(size_t) b], -1.0f)
                ? -1.0f
                : frame->melBands[(size_t) b] - (previous != nullptr ? previous->melBands[(size_t) b] : 0.0f);

    computeCepstrum (*frame);
}

void FFT_History::computeCepstrum (Frame& frame)
{
    // The mel bands mirrored make an even sequence, whose transform gives twice the DCT-II coefficients.
    std::fill (mirror.begin(), mirror.end(), 0.0f);

    for (int b = 0; b < numMelBands; ++b)
    {
        mirror[(size_t) b] = frame.melBands[(size_t) b];
        mirror[(size_t) (2 * numMelBands - 1 - b)] = frame.melBands[(size_t) b];
    }

    cepstrumTransform.performRealOnlyForwardTransform (mirror.data(), true);
    frame.cepstrum[0] = 0.0f;

    for (int k = 1; k < numCepstrum; ++k)
    {
        const float angle = pi * (float) k / (float) (2 * numMelBands);
        frame.cepstrum[(size_t) k] =
            mirror[(size_t) (2 * k)] * std::cos (angle) + mirror[(size_t) (2 * k + 1)] * std::sin (angle);
    }
}

} // namespace tarnwick
