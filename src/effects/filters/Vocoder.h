#pragma once

#include "effects/filters/EffectFrame.h"
#include "effects/filters/FFTProcessor.h"

#include <array>
#include <memory>
#include <vector>

namespace tarnwick
{

/** A phase-vocoder pitch shifter. Each of the first two channels goes through a short-time transform with a
    hop of a quarter frame; every bin's true frequency is measured from its phase advance, the bins move to
    the shifted pitch, their phases are accumulated afresh and the frames are put back together by
    overlap-add. The frame is the prepared block size rounded up to a power of two.

    The output lags the input by a fixed number of samples: three quarters of a frame when blocks come in
    whole hops. Shorter or ragged blocks would find their last samples not yet finished; the first time that
    happens the delay grows once to a frame less one sample, which any block length keeps, so the output
    never has gaps.

    Threads: prepare and processInternal run on the audio thread; parameterValueChanged only posts a change
    message.
*/
class Vocoder final : public BuiltInEffect
{
public:
    enum ParameterIndex : int
    {
        mixIndex = 0,
        pitchShiftIndex,
        pitchShift2Index
    };

    Vocoder();
    ~Vocoder() override;

    const juce::String getName() const override { return "Vocoder"; }
    /** Defined by the effect editors. */
    juce::Component* createUI() override;
    void setPlayHead (juce::AudioPlayHead* newPlayHead) override;
    void parameterValueChanged (int parameterIndex, float newValue) override;

    int getFrameSize() const noexcept { return frameSize; }
    /** How many samples the output currently lags the input. */
    int getDelaySamples() const noexcept { return delay; }

    MidiParam &mixProxy, &pitchShift, &pitchShift2;

private:
    using Complex = FFTProcessor::Complex;

    /** The analysis and synthesis state of one channel; every array is one frame long. */
    struct Channel
    {
        void resize (int size, int hop);

        std::vector<float> frame, hopInput, outputFrame, accumulator;
        std::vector<float> magnitude, phase, lastPhase, trueFrequency;
        std::vector<float> synthMagnitude, synthFrequency, synthPhase;
        std::vector<Complex> spectrum, synthSpectrum;
        std::vector<float> outputRing;
    };

    void prepare (double rate, int samplesPerBlock) override;
    void processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    void processFrames (int numChannels, float ratio);
    void overlapAdd (Channel& channel);
    void shiftSpectrum (Channel& channel, float ratio);
    void readOutput (juce::AudioBuffer<float>& buffer, int numChannels);

    FFTProcessor analyser;
    std::array<Channel, 2> channels;
    std::unique_ptr<juce::dsp::FFT> transform;   // both channels at once
    std::vector<Complex> packed, packedSpectrum; // left + j right, in time and in frequency
    int frameSize = 0, hop = 0, ringSize = 0;
    int hopFill = 0;
    juce::int64 inputCount = 0;  // samples taken in since prepare
    juce::int64 framesDone = 0;  // frames synthesised since prepare
    juce::int64 lastPlayed = -1; // the input time of the newest sample played
    int delay = 0;
};

} // namespace tarnwick
