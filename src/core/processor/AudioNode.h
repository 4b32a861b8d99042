#pragma once

#include "core/parameters/MidiParam.h"
#include "dsp/LevelHistory.h"
#include "dsp/LockFreeQueue.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <limits>
#include <memory>

namespace tarnwick
{

class MySharedData;

/** The channel strip at the input and output of every processor and effect slot: volume, pan and mute on the
    first two channels with per-block linear gain ramps, and the processed samples for meters and scopes.

    A new node starts silent and fades in over its first 100 ms. The pan law lifts the louder side by up to
    +2.97 dB at the extremes, with no dip at the centre. Solo is stored, loaded and MIDI-learnable but has no
    audible effect: nothing counts soloed nodes.

    Threads: `process`, `updateGains` and `processMidi` run on the audio thread and take no lock. The meters and
    the visualiser queues are read by the user interface; samples cross only through their lock-free queues.
*/
class AudioNode
{
public:
    explicit AudioNode (const juce::String& name);
    ~AudioNode();

    void setName (const juce::String& newName) { name = newName; }
    const juce::String& getName() const { return name; }

    /** Follows the shared sample rate and block size: meter windows of 100 ms and gain ramps of `rampTimeMs`.
        A new rate resizes the meters, which takes the heap: owners call it when they prepare, so that the
        audio thread finds the sizes made. */
    void updateSizes();

    /** Recomputes the two gain targets from Volume, Pan and Mute. */
    void updateGains();

    /** True when, with the gains brought up to date, both sides stand still at exactly 1: `process` would leave
        the samples as they are. */
    bool isSteadyAtUnity();

    void process (juce::AudioBuffer<float>& buffer);

    /** MIDI learn of the four parameters. */
    void processMidi (const juce::MidiBuffer& midi);

    void saveToTree (juce::ValueTree tree);
    void loadFromTree (juce::ValueTree tree);

    /** Channel 0 or 1, or -1 for the mean of both; 0 for any other channel. */
    float getRMSLevel (int channel);
    float getPeakLevel (int channel);

    LevelHistory meters[2];
    LockFreeQueue::Ptr visualiserQueues[2];

    MidiParam volume { "Volume", { -80.0f, 6.0f } };
    MidiParam pan { "Pan", { -100.0f, 100.0f } };
    MidiParam mute { "Mute", { 0.0f, 1.0f } };
    MidiParam solo { "Solo", { 0.0f, 1.0f } };

    float rampTimeMs = 100.0f;

private:
    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    void setUpParameters();
    static void setRampLength (Ramp& ramp, int lengthSamples);
    void applyRamp (juce::AudioBuffer<float>& buffer, int channel, float startGain, float endGain);

    std::shared_ptr<MySharedData> sharedData;
    Ramp leftGain { 0.0f }, rightGain { 0.0f };
    int lastBlockSize = 0;
    int lastWindow = 0;
    // What the gain targets were last computed from; none yet.
    float lastMute = std::numeric_limits<float>::quiet_NaN(), lastPan = lastMute, lastVolumeDb = lastMute;
    juce::String name;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioNode)
};

} // namespace tarnwick
