/*
 * Runs the host program as a child process to collect its exit code and output lines, and loads
 * WAV files as signals. Failures come back as a default outcome or signal.
 */
#include "HostProcess.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace tarnwick
{

HostOutcome runHost (const juce::StringArray& arguments)
{
    juce::StringArray command { TARNWICK_HOST };
    command.addArray (arguments);

    juce::ChildProcess host;
    HostOutcome outcome;

    if (! host.start (command))
        return outcome;

    // Drained before the wait, since a child facing a full pipe would block and never exit.
    const auto output = host.readAllProcessOutput();

    if (! host.waitForProcessToFinish (60 * 1000))
    {
        host.kill();
        return outcome;
    }

    outcome.exitCode = (int) host.getExitCode();
    outcome.lines.addLines (output.trimEnd());
    return outcome;
}

Signal readWav (const juce::File& file)
{
    Signal signal;
    juce::WavAudioFormat format;
    // Ownership of the stream passes to the format, which deletes it if no reader results.
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (file.createInputStream().release(), true));

    if (reader == nullptr)
        return signal;

    signal.sampleRate = reader->sampleRate;
    signal.buffer.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&signal.buffer, 0, signal.getNumSamples(), 0, true, true);
    return signal;
}

} // namespace tarnwick
