#include "OfflineRender.h"

#include "Options.h"
#include "support/Measures.h"
#include "support/ProcessorRig.h"

namespace tarnwick::host
{

namespace
{
constexpr size_t largestMidiFile = 16 * 1024 * 1024;
constexpr double releaseSeconds = 2.0;
constexpr double longestRenderSeconds = 20.0 * 60.0;
// About a second, in whole blocks: a host sends blocks of the size it prepared, and a short block at every
// chunk's end would move where the processor's block-rate changes fall.
constexpr int blocksPerChunk = 94;
} // namespace

juce::String readMidiFile (const juce::File& file, juce::MidiMessageSequence& events)
{
    juce::MemoryBlock bytes;

    if (auto problem = readSmallFile (file, largestMidiFile, bytes); problem.isNotEmpty())
        return problem;

    juce::MemoryInputStream stream (bytes, false);
    juce::MidiFile midi;

    if (! midi.readFrom (stream, true) || midi.getNumTracks() == 0)
        return "not a standard MIDI file: " + file.getFullPathName();

    midi.convertTimestampTicksToSeconds();
    events.clear();

    for (int track = 0; track < midi.getNumTracks(); ++track)
        for (const auto* event : *midi.getTrack (track))
            if (! event->message.isMetaEvent() && ! event->message.isSysEx())
                events.addEvent (event->message);

    events.sort();
    events.updateMatchedPairs();

    if (events.getNumEvents() > 0 && ! (events.getEndTime() <= longestRenderSeconds))
        return "longer than " + juce::String (longestRenderSeconds / 60.0) + " minutes: " + file.getFullPathName();

    return {};
}

juce::MidiMessageSequence builtInPhrase()
{
    juce::MidiMessageSequence phrase;
    constexpr float velocity = 0.8f;

    auto play = [&] (int note, double start, double length)
    {
        phrase.addEvent (juce::MidiMessage::noteOn (1, note, velocity).withTimeStamp (start));
        phrase.addEvent (juce::MidiMessage::noteOff (1, note).withTimeStamp (start + length));
    };

    // At 120 bpm: four quarter notes up a C major arpeggio, then a whole-note chord.
    for (auto [index, note] : { std::pair { 0, 60 }, { 1, 64 }, { 2, 67 }, { 3, 72 } })
        play (note, index * 0.5, 0.45);

    for (auto note : { 48, 60, 64, 67, 72 })
        play (note, 2.0, 2.0);

    phrase.sort();
    phrase.updateMatchedPairs();
    return phrase;
}

juce::String renderToWav (juce::AudioProcessor& processor, const juce::MidiMessageSequence& events,
                          const juce::File& output, juce::String& summary)
{
    // Floating point, as a DAW's export: a chord that peaks above full scale is kept, not clipped.
    constexpr int numChannels = 2, bitsPerSample = 32;
    const auto seconds = (events.getNumEvents() > 0 ? events.getEndTime() : 0.0) + releaseSeconds;

    juce::TemporaryFile temporary (output);
    std::unique_ptr<juce::AudioFormatWriter> writer;

    if (auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile()); stream->openedOk())
        writer.reset (juce::WavAudioFormat().createWriterFor (stream.release(), renderSampleRate, numChannels,
                                                              bitsPerSample, {}, 0));

    if (writer == nullptr)
        return "cannot write " + output.getFullPathName();

    // Offline, as a DAW's export: the plug-in may take its time over each block.
    processor.setNonRealtime (true);
    ProcessorRig rig { processor, renderSampleRate, renderBlockSize };
    rig.addMidi (events);

    const auto totalSamples = (juce::int64) std::ceil (seconds * renderSampleRate);
    juce::AudioBuffer<float> stereo (numChannels, blocksPerChunk * renderBlockSize);
    float peak = 0.0f;

    for (juce::int64 done = 0; done < totalSamples;)
    {
        const auto length = (int) std::min ((juce::int64) stereo.getNumSamples(), totalSamples - done);
        const auto chunk = rig.renderSamples (length);

        // A mono instrument is heard on both sides; a third bus channel and beyond are left out.
        for (int channel = 0; channel < numChannels; ++channel)
        {
            if (chunk.getNumChannels() > 0)
                stereo.copyFrom (channel, 0, chunk.buffer, std::min (channel, chunk.getNumChannels() - 1), 0, length);
            else
                stereo.clear (channel, 0, length);

            peak = std::max (peak, stereo.getMagnitude (channel, 0, length));
        }

        if (! writer->writeFromAudioSampleBuffer (stereo, 0, length))
            return "cannot write " + output.getFullPathName();

        done += length;
    }

    writer.reset();

    if (! temporary.overwriteTargetFileWithTemporary())
        return "cannot write " + output.getFullPathName();

    summary = "Rendered " + juce::String (seconds, 1) + " s at " + juce::String (renderSampleRate / 1000.0)
              + " kHz, peak " + (peak > 0.0f ? juce::String (toDb (peak), 1) + " dB" : juce::String ("silence"))
              + ", to " + output.getFullPathName();
    return {};
}

} // namespace tarnwick::host
