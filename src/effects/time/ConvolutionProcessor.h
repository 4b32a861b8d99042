#pragma once

#include "effects/filters/EffectFrame.h"

namespace tarnwick
{

/** Convolves its input with an impulse response read from an audio file. Its one instance lives inside the
    impulse-response reverb, which drives it directly; as a plug-in of its own it also keeps the file in its
    state and looks it up in the media folder.

    Threads: prepare, processInternal, reset and finishLoadsForOfflineBlock run on the audio thread.
    loadImpulseResponse runs on the message or the load thread; juce::dsp::Convolution reads the file on its
    own thread and hands the new response to the audio thread without blocking it, which takes it over, with a
    short crossfade, some blocks later. impulseResponsePath is written there too and is read by editors and
    state saves, which run while no load is under way.
*/
class ConvolutionProcessor final : public BuiltInEffect
{
public:
    ConvolutionProcessor();
    ~ConvolutionProcessor() override;

    const juce::String getName() const override { return "Impulse Tester"; }
    /** Defined by the effect editors. */
    juce::Component* createUI() override;

    /** Loads the file as the impulse response when it is a regular file that an audio reader opens and
        that holds samples; otherwise the current response and path stay. Returns whether it was taken. */
    bool loadImpulseResponse (const juce::File& file);

    /** Whether a file can serve as an impulse response: a regular audio file with at least one sample. */
    static bool isImpulseResponseFile (const juce::File& file);

    void reset() override;
    /** Builds the response last handed to loadImpulseResponse here and now, and puts it in place from this
        block on, without the crossfade; nothing when no response has been handed over since the last prepare. */
    void finishLoadsForOfflineBlock() override;
    void handleDownloadResponse (const APIResponse& response) override;
    void loadCustomState (juce::ValueTree tree) override;
    void saveCustomState (juce::ValueTree tree) override;

    /** The file that loadCustomState looks for: an absolute path as it stands, else the media folder's
        copy of the name or of the preset's name. Empty when the state names nothing. */
    static juce::File findStateFile (const juce::ValueTree& tree);

    int getCurrentIRSize() const { return convolution.getCurrentIRSize(); }

    juce::String impulseResponsePath;
    MidiParam& mix;

private:
    void prepare (double rate, int samplesPerBlock) override;
    void processInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    /** The response's first samples are convolved in partitions of the block, with no delay; the rest in
        partitions of this many samples, which cost a fraction of the short ones per sample. The split is exact:
        the long partitions start where the head ends, so the sum is the same convolution. */
    static constexpr int headSamples = 8192;

    int lastSampleRate = 0;
    juce::dsp::ProcessSpec preparedSpec { 0.0, 0, 0 };
    /** Set after each response handed to the convolution, cleared when the convolution is prepared. */
    std::atomic<bool> responseHandedOver { false };
    juce::dsp::Convolution convolution { juce::dsp::Convolution::NonUniform { headSamples } };
};

} // namespace tarnwick
