#pragma once

#include "support/TransportPlayHead.h"

#include <juce_audio_utils/juce_audio_utils.h>

namespace tarnwick::host
{

/** Plays the plug-in live: audio out through the default device, MIDI in from every MIDI input and
    from an on-screen keyboard, and a transport that runs at 120 bpm in 4/4 while audio plays.

    Without a sound card a thread of its own plays the plug-in in real time into silence, so that the
    transport, meters and the plug-in's own timing still run. The transport moves on the audio thread
    and is read by the window's timer. */
class LivePlayer final : private juce::AudioIODeviceCallback, private juce::Thread
{
public:
    explicit LivePlayer (juce::AudioProcessor&);
    ~LivePlayer() override;

    /** Opens the audio and MIDI devices. Without a sound card the keyboard still works; what was
        found is said in the description. */
    void start();

    juce::MidiKeyboardState& getKeyboardState() { return keyboardState; }
    const TransportPlayHead& getPlayHead() const { return playHead; }
    juce::String describeDevices() const { return deviceDescription; }

private:
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                           int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext&) override;
    void audioDeviceAboutToStart (juce::AudioIODevice*) override;
    void audioDeviceStopped() override;
    void run() override;

    juce::AudioProcessor& processor;
    TransportPlayHead playHead;
    juce::AudioDeviceManager devices;
    juce::AudioProcessorPlayer player;
    juce::MidiKeyboardState keyboardState;
    juce::String deviceDescription;
};

} // namespace tarnwick::host
