#pragma once

#include "effects/filters/FFTProcessor.h"

#include <array>
#include <atomic>
#include <complex>
#include <memory>
#include <vector>

namespace tarnwick
{

class MySharedData;

/** Turns the last bar of audio into a bar-long spectrogram of 128 frames laid out by musical position.

    It watches one analyser whose bar ring is switched on, and on its own thread, "Frame Allocator", trails
    the play position frame by frame: as soon as a frame's audio lies wholly behind the ring's write
    position it is analysed (windowed transform, per-bin magnitude and phase and their changes, a 128-band
    mel spectrum and its change, and a cepstrum of the mel spectrum). While the transport is stopped the
    history rewinds to the bar's first frame and empties the ring, so the next play starts afresh.

    Threads: the frame thread steps, analyses and reallocates; changeListenerCallback runs on the message
    thread; readers fetch frames on the message thread holding getListLock(), which the analysis holds for a
    whole frame. The ring is read under the analyser's bar-ring lock, which the audio thread only tries for.
*/
class FFT_History final : public juce::ChangeListener, public juce::Thread
{
public:
    using Complex = std::complex<float>;

    static constexpr int numFrames = 128;
    static constexpr int numMelBands = 128;
    static constexpr int numCepstrum = 64;

    struct BinRecord
    {
        float magnitude = 0.0f, phase = 0.0f, magnitudeChange = 0.0f, phaseChange = 0.0f, phaseDeviation = 0.0f;
    };

    struct Frame
    {
        std::vector<Complex> spectrum; // the whole transform
        std::vector<BinRecord> bins;   // the first half hold values
        std::array<float, numMelBands> melBands {}, melChange {};
        std::array<float, numCepstrum> cepstrum {};
    };

    explicit FFT_History (FFTProcessor& analyserToWatch);
    ~FFT_History() override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void run() override;

    int getNumFrames() const;
    int getCurrentFrame() const noexcept { return currentFrame.load (std::memory_order_relaxed); }
    /** The frame at an index, or null; read it while holding getListLock(). */
    const Frame* getFrame (int index) const;
    const juce::CriticalSection& getListLock() const noexcept { return listLock; }

    /** One pass of the thread: rewinds while stopped, else analyses every frame up to the play position
        whose audio has been recorded. */
    void advanceFrames();

    /** Analyses one frame from the ring. */
    void analyseFrame (int index);

    /** Sizes every frame for the watched analyser's transform length. */
    void reallocate();

    /** The frame that the shared play position lies in: its place in the bar, read with at least two and at
        most twenty beats to the bar. */
    int getTargetFrame() const;

    /** Whether the audio of a frame lies wholly behind the ring's write position. */
    bool isFrameReady (int index, int samplesPerBar) const;

private:
    bool isTransportPlaying() const;
    void computeCepstrum (Frame& frame);

    FFTProcessor& watched;
    std::shared_ptr<MySharedData> sharedData;

    juce::OwnedArray<Frame> frames;
    juce::CriticalSection listLock;
    const float frameFraction = 1.0f / (float) numFrames;
    std::atomic<int> frameLength { 0 };
    std::atomic<bool> reallocationPending { false };
    std::atomic<int> currentFrame { 0 };

    // The frame thread's own transforms, never shared with the analyser's readers.
    std::unique_ptr<juce::dsp::FFT> frameTransform;
    std::vector<float> window, scratch;
    juce::dsp::FFT cepstrumTransform { 8 }; // 256 points
    std::array<float, 2 * 2 * numMelBands> mirror {};

    JUCE_DECLARE_NON_COPYABLE (FFT_History)
};

} // namespace tarnwick
