/*
 * Plays one processor either from the audio device's callback or, when no device opens, from a
 * thread that keeps real time by the clock. start() chooses between the two. Both paths take their
 * notes from the player's MIDI collector, which the on-screen keyboard feeds too, and both move
 * the playhead only after the block has been played.
 */
#include "LivePlayer.h"

namespace tarnwick::host
{

namespace
{
constexpr double silentSampleRate = 48000.0;
constexpr int silentBlockSize = 512;
} // namespace

LivePlayer::LivePlayer (juce::AudioProcessor& processorToPlay) : Thread ("Silent audio"), processor (processorToPlay)
{
    processor.setPlayHead (&playHead);
    player.setProcessor (&processor);
    keyboardState.addListener (&player.getMidiMessageCollector());
}

LivePlayer::~LivePlayer()
{
    // The thread uses the processor, the playhead and the collector, so it ends before any of them
    // is detached. The release here pairs with the prepareToPlay that start() calls itself for the
    // silent path.
    if (isThreadRunning())
    {
        stopThread (2000);
        processor.releaseResources();
    }

    devices.removeAudioCallback (this);
    devices.removeMidiInputDeviceCallback ({}, &player);
    keyboardState.removeListener (&player.getMidiMessageCollector());
    player.setProcessor (nullptr);
    processor.setPlayHead (nullptr);
}

void LivePlayer::start()
{
    const auto error = devices.initialiseWithDefaultDevices (0, 2);
    juce::StringArray midiInputs;

    for (const auto& input : juce::MidiInput::getAvailableDevices())
    {
        devices.setMidiInputDeviceEnabled (input.identifier, true);
        midiInputs.add (input.name);
    }

    // An empty identifier subscribes to every enabled input, which is why the loop above enables
    // them.
    devices.addMidiInputDeviceCallback ({}, &player);
    devices.addAudioCallback (this);

    if (auto* device = devices.getCurrentAudioDevice(); device != nullptr && error.isEmpty())
        deviceDescription =
            "audio: " + device->getName() + " at " + juce::String (device->getCurrentSampleRate(), 0) + " Hz";
    else
    {
        deviceDescription =
            "no audio output (" + (error.isNotEmpty() ? error : juce::String ("no device")) + "), playing into silence";
        // No device callback will prepare anything here, so the playhead, collector and processor
        // all get their rate before the thread starts.
        playHead.setSampleRate (silentSampleRate);
        player.getMidiMessageCollector().reset (silentSampleRate);
        processor.setRateAndBufferSizeDetails (silentSampleRate, silentBlockSize);
        processor.prepareToPlay (silentSampleRate, silentBlockSize);
        startThread (Priority::high);
    }

    deviceDescription << ", MIDI in: "
                      << (midiInputs.isEmpty() ? juce::String ("keyboard only") : midiInputs.joinIntoString (", "));
}

void LivePlayer::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    playHead.setSampleRate (device->getCurrentSampleRate());
    player.audioDeviceAboutToStart (device);
}

void LivePlayer::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                                   int numOutputs, int numSamples,
                                                   const juce::AudioIODeviceCallbackContext& context)
{
    player.audioDeviceIOCallbackWithContext (inputs, numInputs, outputs, numOutputs, numSamples, context);
    playHead.advance (numSamples);
}

void LivePlayer::audioDeviceStopped()
{
    player.audioDeviceStopped();
}

void LivePlayer::run()
{
    // processBlock works in place, so the buffer needs the wider of the two sides: 1 input and 6
    // outputs give 6 channels, and it is never below 2.
    const auto numChannels =
        std::max (2, std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()));
    juce::AudioBuffer<float> buffer (numChannels, silentBlockSize);
    juce::MidiBuffer midi;
    // 512 samples at 48000 Hz last about 10.67 ms.
    const auto blockMs = silentBlockSize * 1000.0 / silentSampleRate;
    auto due = juce::Time::getMillisecondCounterHiRes();

    while (! threadShouldExit())
    {
        buffer.clear();
        midi.clear();
        player.getMidiMessageCollector().removeNextBlockOfMessages (midi, silentBlockSize);

        {
            const juce::ScopedLock lock (processor.getCallbackLock());
            processor.processBlock (buffer, midi);
        }

        playHead.advance (silentBlockSize);
        // The deadline moves by the exact block length, so processing time and the fraction lost
        // in the cast to whole milliseconds do not add up. A late block waits 0 ms and the loop
        // catches up; a negative timeout would wait without end.
        due += blockMs;
        wait (std::max (0, (int) (due - juce::Time::getMillisecondCounterHiRes())));
    }
}

} // namespace tarnwick::host
