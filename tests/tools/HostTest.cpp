#include "support/HostProcess.h"
#include "support/Measures.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace tarnwick
{
namespace
{

class Host : public testing::Test
{
protected:
    juce::File file (const juce::String& name) const { return folder.getFile().getChildFile (name); }

    /** A MIDI file at 60 bpm: one note from the first beat to the fourth and a half. */
    juce::File writeMidiFile (const juce::String& name) const
    {
        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage::tempoMetaEvent (1000000));
        track.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f).withTimeStamp (480));
        track.addEvent (juce::MidiMessage::noteOff (1, 60).withTimeStamp (4 * 480 + 240));

        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (480);
        midi.addTrack (track);

        auto target = file (name);
        juce::FileOutputStream stream (target);
        midi.writeTo (stream);
        return target;
    }

    /** The whole file as it was written; an empty signal when it is no WAV. */
    static Signal readWav (const juce::File& wav)
    {
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatReader> reader (
            format.createReaderFor (wav.createInputStream().release(), true));
        Signal signal;

        if (reader == nullptr)
            return signal;

        signal.sampleRate = reader->sampleRate;
        signal.buffer.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&signal.buffer, 0, signal.getNumSamples(), 0, true, true);
        return signal;
    }

    /** The peak that the host's summary line reports, in dB. */
    static double reportedPeakDb (const juce::StringArray& lines)
    {
        const auto text = lines.joinIntoString ("\n").fromFirstOccurrenceOf ("peak ", false, false);
        return text.upToFirstOccurrenceOf (" dB", false, false).getDoubleValue();
    }

    juce::TemporaryFile folder;

    void SetUp() override { ASSERT_TRUE (folder.getFile().createDirectory()); }
    void TearDown() override { folder.getFile().deleteRecursively(); }
};

TEST_F (Host, RendersTheBuiltInPhraseOrAMidiFileAndKeepsTheState)
{
    struct Case
    {
        juce::String midiFile;
        double seconds;
        double middleCStart, middleCLength; // where only middle C sounds
    };

    // The phrase ends at 4 s and the MIDI file at 4.5 s; two seconds of release follow. Both begin with
    // middle C: the phrase for its first 0.45 s, the file from 1 s to 4.5 s.
    for (const auto& c :
         { Case { {}, 6.0, 0.1, 0.3 }, Case { writeMidiFile ("tune.mid").getFullPathName(), 6.5, 1.5, 1.0 } })
    {
        SCOPED_TRACE (c.midiFile);
        const auto wav = file ("out.wav");
        const auto state = file ("state.bin");
        juce::StringArray arguments { "--save-state", state.getFullPathName(), "--render", wav.getFullPathName() };

        if (c.midiFile.isNotEmpty())
            arguments.add (c.midiFile);

        const auto outcome = runHost (arguments);
        ASSERT_EQ (outcome.exitCode, 0) << outcome.lines.joinIntoString ("\n");
        EXPECT_TRUE (outcome.lines.joinIntoString ("\n").contains (wav.getFullPathName()));

        const auto written = readWav (wav);
        EXPECT_NEAR (written.getLengthSeconds(), c.seconds, 0.001);
        EXPECT_EQ (written.sampleRate, 48000.0);
        ASSERT_EQ (written.getNumChannels(), 2);
        EXPECT_GT (state.getSize(), 0);

        // The file holds what the plug-in played, in tune and unclipped: its peak is the one reported, even
        // where a chord goes above full scale.
        const auto note = written.section (c.middleCStart, c.middleCLength);
        EXPECT_GT (rmsDb (note), -40.0);
        EXPECT_NEAR (centsFrom (261.626, pitchOf (note)), 0.0, 10.0);
        EXPECT_NEAR (peakDb (written), reportedPeakDb (outcome.lines), 0.1);

        // The saved state loads back, and a damaged one is the plug-in's to refuse, not a reason to stop.
        EXPECT_EQ (runHost ({ "--state", state.getFullPathName(), "--render", wav.getFullPathName() }).exitCode, 0);
    }

    const auto damaged = file ("damaged.bin");
    damaged.replaceWithText ("not a state at all");
    EXPECT_EQ (
        runHost ({ "--state", damaged.getFullPathName(), "--render", file ("out.wav").getFullPathName() }).exitCode, 0);
}

TEST_F (Host, RefusesBadArgumentsAndFilesInOneLine)
{
    const auto wav = file ("out.wav").getFullPathName();
    const auto noise = file ("noise.mid");
    juce::MemoryBlock bytes (4000);
    juce::Random { 7 }.fillBitsRandomly (bytes.getData(), bytes.getSize());
    noise.replaceWithData (bytes.getData(), bytes.getSize());

    // A bundle whose library is not one.
    const auto fakeBundle = file ("Fake.vst3");
    const auto fakeLibrary = fakeBundle.getChildFile ("Contents/x86_64-linux/Fake.so");
    fakeLibrary.getParentDirectory().createDirectory();
    fakeLibrary.replaceWithData (bytes.getData(), bytes.getSize());

    const auto whole = writeMidiFile ("whole.mid");
    juce::MemoryBlock midiBytes;
    whole.loadFileAsData (midiBytes);
    const auto truncated = file ("truncated.mid");
    truncated.replaceWithData (midiBytes.getData(), midiBytes.getSize() - 6);

    const juce::StringArray cases[] = {
        { "--frobnicate" },
        { "--render" },
        { "--render", wav, whole.getFullPathName(), whole.getFullPathName() },
        { "--render", wav, file ("missing.mid").getFullPathName() },
        { "--render", wav, noise.getFullPathName() },
        { "--render", wav, truncated.getFullPathName() },
        { "--render", wav, folder.getFile().getFullPathName() },
        { "--render", file ("missing/out.wav").getFullPathName() },
        { "--render", file ("out.mid").getFullPathName() },
        { "--render", wav, "--bundle", folder.getFile().getFullPathName() },
        { "--render", wav, "--bundle", file ("missing.vst3").getFullPathName() },
        { "--render", wav, "--bundle", fakeBundle.getFullPathName() },
        { "--render", wav, "--state", file ("missing.bin").getFullPathName() },
        { "--render", wav, "--save-state", file ("missing/state.bin").getFullPathName() },
    };

    for (const auto& arguments : cases)
    {
        SCOPED_TRACE (arguments.joinIntoString (" "));
        const auto outcome = runHost (arguments);
        EXPECT_GT (outcome.exitCode, 0);
        // System libraries may add warnings of their own (fontconfig does); the host says one line.
        int hostLines = 0;

        for (const auto& line : outcome.lines)
            hostLines += line.startsWith ("TarnwickHost: ") ? 1 : 0;

        EXPECT_EQ (hostLines, 1) << outcome.lines.joinIntoString ("\n");
        EXPECT_FALSE (file ("out.wav").exists());
    }
}

} // namespace
} // namespace tarnwick
