#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tarnwick::host
{

constexpr double renderSampleRate = 48000.0;
constexpr int renderBlockSize = 512;

/** Every note, controller and other channel event of a standard MIDI file, merged into one sequence
    timed in seconds. Returns a one-line reason when the file cannot be used. */
juce::String readMidiFile (const juce::File&, juce::MidiMessageSequence& events);

/** A short phrase to hear the instrument by: four rising notes, then a held chord. */
juce::MidiMessageSequence builtInPhrase();

/** Plays the events through the processor offline, with the release after the last one, and writes a
    32-bit floating-point stereo WAV, which keeps peaks above full scale as the plug-in made them. Returns a
    one-line reason on failure and leaves any earlier file in place. */
juce::String renderToWav (juce::AudioProcessor&, const juce::MidiMessageSequence& events, const juce::File& output,
                          juce::String& summary);

} // namespace tarnwick::host
