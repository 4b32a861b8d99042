#pragma once

#include "dsp/LockFreeQueue.h"
#include "effects/filters/EffectFrame.h"

#include <atomic>
#include <complex>
#include <memory>
#include <vector>

namespace tarnwick
{

/** The spectrum analyser. The audio thread pushes a mono mix of every block into a queue and passes the
    audio on unchanged; a view asks for a spectrum, and only then are the newest fftSize samples windowed,
    transformed and folded into bands on the mel-scaled axis of 20 Hz to 20 kHz. It can also record the
    last bar of stereo audio into a ring laid out by the position within the bar, and it lends its transform
    to effects that work in the frequency domain.

    Threads: processInternal and pushSamplePair run on the audio thread and never wait: while the transform
    length changes they push into a queue that drops the samples. The spectrum calls, the transforms and
    setFFTSize (any thread but the audio thread) share analysisLock. The bar ring is written by the audio
    thread; a reader copies behind ringWritePos, holding barRingLock, which the audio thread only tries for:
    a block that finds it held is not recorded.
*/
class FFTProcessor : public BuiltInEffect
{
public:
    using Complex = std::complex<float>;

    FFTProcessor();
    ~FFTProcessor() override;

    const juce::String getName() const override { return "FFT Processor"; }
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using BuiltInEffect::processBlock;
    /** Defined by the spectrum view. */
    juce::Component* createUI() override;

    /** Sets the transform length to the next power of two at or above size; a change empties both queues
        and sends a change message. */
    void setFFTSize (int size);
    void setFFTLengthMs (float milliseconds);
    int getFFTSize() const noexcept { return fftSize.load (std::memory_order_relaxed); }

    int getNumReadySamples() const;

    /** The queue of the first input, for a view that draws the samples themselves. A spectrum call then finds
        only what that view left. */
    LockFreeQueue::Ptr getInputQueue() const { return readerA.queue; }

    /** The band values of the newest samples, recomputed only when more than an eighth of a transform has
        arrived since. The first bandCount entries are meaningful, -1 marking a band that covers no bin. The
        pointer stays valid until the next spectrum call or change of length. Message thread. */
    const float* getSpectrum (int bandCount, bool logScale);

    /** The signed log10 (|B - A| + 1) of the second input's bands against the first's. Message thread. */
    const float* getDifferenceSpectrum (int bandCount);

    /** Pushes channel 0 of a into the first input and channel 0 of b into the second. Audio thread. */
    void pushSamplePair (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);

    void performForwardTransform (const float* samples, std::vector<Complex>& out, bool applyWindow);
    void performInverseTransform (float* out, const std::vector<Complex>& in);
    /** The periodic Hann window of fftSize points that the forward transform applies. */
    const std::vector<float>& getWindow() const noexcept { return window; }

    /** Folds the bins into bands on the mel axis: band i is a triangle centred on R (i / B) with half-width
        R ((i + 1) / B) - R (i / B), summing raw magnitudes. */
    static void mapBinsToBands (const std::vector<Complex>& bins, float* out, int bandCount, float sampleRate,
                                float* phaseOut, bool logScale);

    /** Millisecond counter at the last block that reached the audible floor; views fade out without it. */
    juce::uint32 getLastPushTime() const noexcept { return lastPushTime.load (std::memory_order_relaxed); }

    std::atomic<bool> ringEnabled { false };
    std::atomic<int> ringWritePos { 0 };
    juce::AudioBuffer<float> barRing;
    juce::SpinLock barRingLock;

private:
    /** One sample input: the queue from the audio thread, and the reader's history of its newest samples. */
    struct SampleQueueReader
    {
        SampleQueueReader();

        /** Delivers the newest n samples in time order, however many arrived since the last call. */
        void readLatest (float* destination, int n);

        LockFreeQueue::Ptr queue;
        juce::Array<float> history;
        int writeIndex = 0;
    };

    void prepare (double rate, int samplesPerBlock) override;
    void processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    void recordIntoBarRing (const juce::AudioBuffer<float>& buffer);
    void growReaderBuffers (int bandCount);
    float getSharedSampleRate() const;

    std::atomic<int> fftSize { 0 };
    std::unique_ptr<juce::dsp::FFT> engine;
    std::vector<float> window, scratch;
    std::vector<Complex> spectrum;
    std::vector<float> bandValues, otherBandValues;
    SampleQueueReader readerA, readerB;
    juce::AudioBuffer<float> readerWork;
    juce::CriticalSection analysisLock;

    std::vector<float> monoScratch; // audio thread only
    std::atomic<juce::uint32> lastPushTime { 0 };
    juce::CriticalSection pairLock;

    JUCE_DECLARE_NON_COPYABLE (FFTProcessor)
};

} // namespace tarnwick
