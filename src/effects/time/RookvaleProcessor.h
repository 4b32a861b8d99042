#pragma once

#include "effects/filters/CompressorProcessor.h"
#include "effects/filters/EffectFrame.h"
#include "effects/filters/MultiBandEQProcessor.h"
#include "effects/time/ConvolutionProcessor.h"
#include "effects/time/PreDelay.h"

namespace tarnwick
{

/** The impulse-response reverb: convolves its input with a recorded space (a member convolution), delays the
    result by up to 200 ms, shapes it with a member four-band equaliser and a member compressor and crossfades
    it with the dry signal. Its responses are the assets of its presets, and the user may load a file of
    their own, which the state keeps.

    Threads: prepare and processInternal run on the audio thread; the state steps on the load thread; file
    choices, finished downloads and change messages on the message thread. The convolution hands each new
    response to the audio thread without blocking it.
*/
class RookvaleProcessor final : public BuiltInEffect
{
public:
    enum ParameterIndex : int
    {
        mixIndex = 0,
        pushIndex,
        preDelayIndex,
        hiIndex,
        midHiIndex,
        midIndex,
        loIndex,
        outIndex
    };

    static constexpr const char* defaultPresetName = "Harrow Underpass";

    RookvaleProcessor();
    ~RookvaleProcessor() override;

    const juce::String getName() const override { return "Rookvale"; }
    /** Defined by the effect editors. */
    juce::Component* createUI() override;

    /** Takes a file the user chose as the impulse response; a file that is none is refused and the present
        response keeps sounding. Returns whether it was taken. */
    bool setImpulseResponseFile (const juce::File& file);

    void setPlayHead (juce::AudioPlayHead* newPlayHead) override;
    void loadCustomState (juce::ValueTree tree) override;
    void saveCustomState (juce::ValueTree tree) override;
    void uploadUserAsset() override;
    void handleDownloadResponse (const APIResponse& response) override;
    void finishLoadsForOfflineBlock() override { convolution.finishLoadsForOfflineBlock(); }

    MultiBandEQProcessor equaliser;
    CompressorProcessor compressor;
    ConvolutionProcessor convolution;

    MidiParam &mix, &push, &preDelayMs, &hi, &midHi, &mid, &lo, &out;

    /** Nothing sets it yet: while set, every block is silenced, and the editor shows its feedback alert. */
    std::atomic<bool> feedbackDetected { false };

private:
    void prepare (double rate, int samplesPerBlock) override;
    void processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    juce::File localAssetFile();

    juce::AudioBuffer<float> workBuffer { 2, 0 };
    PreDelay preDelay;
};

} // namespace tarnwick
