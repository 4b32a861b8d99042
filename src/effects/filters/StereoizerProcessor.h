#pragma once

#include "dsp/LockFreeQueue.h"
#include "effects/filters/EffectFrame.h"
#include "effects/filters/FFTProcessor.h"

#include <array>
#include <memory>
#include <vector>

namespace tarnwick
{

/** Widens a signal by spectral decorrelation. The input is folded to mono and resynthesised twice with a
    short-time transform at a hop of a quarter frame: the left channel from the spectrum as it is, the right
    from the same magnitudes with the phases between "Min Freq" and "Max Freq" turned by a fixed random
    amount per bin plus a slow wobble, both scaled by "Width". The stereo image of the input is replaced,
    and the overlap-add of two Hann windows leaves the output at 1.5 times the mono sum.

    Input and output pass through one hop of buffering, so any block length works and the output always
    lags the input by exactly one frame (getFrameSize samples); the delay is not reported to the host.

    Threads: prepare and processInternal run on the audio thread, which alone writes the scope queues; the
    goniometer reads them on the message thread. The band-edge rule runs wherever parameter changes are
    delivered and only sets parameters.
*/
class StereoizerProcessor final : public BuiltInEffect
{
public:
    enum ParameterIndex : int
    {
        mixIndex = 0,
        widthIndex,
        minFreqIndex,
        maxFreqIndex
    };

    StereoizerProcessor();
    ~StereoizerProcessor() override;

    const juce::String getName() const override { return "Stereoizer"; }
    /** Defined by the effect editors. */
    juce::Component* createUI() override;
    void parameterValueChanged (int parameterIndex, float newValue) override;

    /** The transform length, which is also the delay of the output. */
    int getFrameSize() const noexcept { return frameSize; }

    /** Every tenth output sample of the left and right channel, for the goniometer. */
    std::array<LockFreeQueue::Ptr, 2> scopeQueues;

    MidiParam &mixProxy, &width, &minFreq, &maxFreq;

private:
    using Complex = FFTProcessor::Complex;

    void prepare (double rate, int samplesPerBlock) override;
    void processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    void processFrame (float widthAmount);
    void transformFrame();
    void feedScopes (const juce::AudioBuffer<float>& buffer);

    static constexpr int randomPhaseCount = 4096;

    FFTProcessor analyser;
    int frameSize = 0, hop = 0;
    std::array<float, randomPhaseCount> randomPhases {};
    float wobblePhase = 0.0f;

    std::vector<float> inputFrame, hopInput;
    std::vector<Complex> spectrum;
    std::vector<Complex> combinedSpectrum, combinedFrame; // both syntheses in one inverse transform
    std::unique_ptr<juce::dsp::FFT> inverseTransform;
    // The real frame's spectrum from a transform of half its length: even samples as real parts, odd ones as
    // imaginary parts, then unfolded with one turn per bin.
    std::unique_ptr<juce::dsp::FFT> halfTransform;
    std::vector<Complex> packedFrame, packedSpectrum, unfoldTurns;
    juce::AudioBuffer<float> accumulator; // overlap-add sum, one frame long
    juce::AudioBuffer<float> hopOutput;   // the finished hop that plays while the next one is gathered
    int hopFill = 0;
    int scopePhase = 0;
};

} // namespace tarnwick
