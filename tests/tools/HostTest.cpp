/*
 * Runs the host as a child process and judges it by what it leaves behind: exit code, printed
 * lines, WAV, state and settings files. The fixture gives each test a folder of its own, and the
 * paths the tests pass to the host lie below it. Rendering and refusals go through runHost, which
 * returns the exit code and lines of a finished child. The signal test spawns the child itself,
 * since it needs the process id and the output while the host is still running.
 */
#include "support/HostProcess.h"
#include "support/Measures.h"
#include "support/StandInService.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tarnwick
{
namespace
{

// Gives a test its folder and the helpers that need it. A failed SetUp is fatal, so the test body
// does not run without the folder.
class Host : public testing::Test
{
protected:
    // Only builds the path and creates nothing, so a test can also use it to name a file that must
    // be missing.
    juce::File file (const juce::String& name) const { return folder.getFile().getChildFile (name); }

    /** A MIDI file at 60 bpm: one note from the first beat to the fourth and a half. */
    juce::File writeMidiFile (const juce::String& name) const
    {
        juce::MidiMessageSequence track;
        // A quarter note of 1000000 microseconds with 480 ticks makes 480 ticks one second: the
        // note starts at 1 s and ends at tick 2160, which is 4.5 s.
        track.addEvent (juce::MidiMessage::tempoMetaEvent (1000000));
        track.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f).withTimeStamp (480));
        track.addEvent (juce::MidiMessage::noteOff (1, 60).withTimeStamp (4 * 480 + 240));

        juce::MidiFile midi;
        // Must match the 480 used in the time stamps above, or the note moves away from the times
        // the tests measure.
        midi.setTicksPerQuarterNote (480);
        midi.addTrack (track);

        auto target = file (name);
        // A FileOutputStream appends to a file that exists, so a name may be written only once per
        // test. It flushes when it goes out of scope, before the caller can use the returned file.
        juce::FileOutputStream stream (target);
        midi.writeTo (stream);
        return target;
    }

    /** The peak that the host's summary line reports, in dB. */
    static double reportedPeakDb (const juce::StringArray& lines)
    {
        // A line with "peak -3.2 dB" gives -3.2. Without "peak " the text is empty and the result
        // is 0.
        const auto text = lines.joinIntoString ("\n").fromFirstOccurrenceOf ("peak ", false, false);
        return text.upToFirstOccurrenceOf (" dB", false, false).getDoubleValue();
    }

    // TemporaryFile only chooses an unused path, which SetUp turns into a directory. Its own
    // deletion is not recursive, so TearDown has to remove the contents first.
    juce::TemporaryFile folder;

    void SetUp() override { ASSERT_TRUE (folder.getFile().createDirectory()); }
    void TearDown() override { folder.getFile().deleteRecursively(); }
};

TEST_F (Host, RendersTheBuiltInPhraseOrAMidiFileAndKeepsTheState)
{
    struct Case
    {
        // Empty stands for the built-in phrase: no MIDI argument is passed then.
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
        // Both cases write to the same names. The lengths differ, 6 s and 6.5 s, so a WAV left
        // over from the first case would fail the second.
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
        // The level is checked along with the pitch because a pitch measured on near silence would
        // mean nothing.
        EXPECT_GT (rmsDb (note), -40.0);
        // 261.626 Hz is MIDI note 60 in equal temperament; 10 cents are about 1.5 Hz there.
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
    // The fixed seed gives the same bytes in every run, so a failure can be repeated.
    juce::Random { 7 }.fillBitsRandomly (bytes.getData(), bytes.getSize());
    noise.replaceWithData (bytes.getData(), bytes.getSize());

    // A bundle whose library is not one.
    const auto fakeBundle = file ("Fake.vst3");
    // This is where a VST3 bundle keeps its library on 64-bit Linux, so the bundle looks right
    // from outside and only the library's contents are wrong.
    const auto fakeLibrary = fakeBundle.getChildFile ("Contents/x86_64-linux/Fake.so");
    fakeLibrary.getParentDirectory().createDirectory();
    fakeLibrary.replaceWithData (bytes.getData(), bytes.getSize());

    const auto whole = writeMidiFile ("whole.mid");
    juce::MemoryBlock midiBytes;
    whole.loadFileAsData (midiBytes);
    const auto truncated = file ("truncated.mid");
    // The track's header still states the full length, so the data ends 6 bytes before the file
    // says it should.
    truncated.replaceWithData (midiBytes.getData(), midiBytes.getSize() - 6);

    // Each row has its own fault, from option syntax to unusable inputs, outputs and bundles. Rows
    // that name wav give a good output path, so a file found there means that writing began
    // despite the fault.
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
        // The rows share this path, so it is checked after each run: a file left by one row would
        // make the later rows fail too.
        EXPECT_FALSE (file ("out.wav").exists());
    }
}

TEST_F (Host, ASignalQuitsAsClosingTheWindowDoesSoTheEditorAndStateAreKept)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs a display";

    // The child gets this folder as HOME, so its settings land here and not among the user's own.
    const auto home = file ("home");
    ASSERT_TRUE (home.createDirectory());
    const auto state = file ("state.bin");

    for (int signal : { SIGTERM, SIGINT })
    {
        SCOPED_TRACE (signal);
        // Removes the state of the previous signal; the size check below then proves that this run
        // saved one.
        state.deleteFile();

        int output[2];
        // Close-on-exec keeps both pipe ends out of the child. The copy that dup2 puts on its
        // standard output does not inherit the flag and stays open.
        ASSERT_EQ (::pipe2 (output, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, output[1], STDOUT_FILENO);

        // These strings need names because the arrays below hold bare pointers into them, which
        // must last until the spawn.
        const juce::String homeVariable = "HOME=" + home.getFullPathName();
        const juce::String displayVariable = "DISPLAY=" + juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});
        const juce::String statePath = state.getFullPathName();
        const char* arguments[] = { TARNWICK_HOST, "--save-state", statePath.toRawUTF8(), nullptr };
        std::vector<const char*> environment { homeVariable.toRawUTF8(), displayVariable.toRawUTF8() };
        std::vector<std::string> sanitizerOptions;

        // A sanitizer build's child keeps the options that name its suppressions.
        for (const char* name : { "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS" })
            if (const char* options = std::getenv (name))
                sanitizerOptions.push_back (std::string (name) + "=" + options);

        // Pointers are taken only once the vector is complete: a later push_back could move the
        // strings and leave the earlier pointers dangling.
        for (const auto& variable : sanitizerOptions)
            environment.push_back (variable.c_str());

        // posix_spawn finds the end of the list by this null. The child sees only the variables
        // listed here, nothing else from the parent.
        environment.push_back (nullptr);
        pid_t pid = 0;
        ASSERT_EQ (posix_spawn (&pid, TARNWICK_HOST, &actions, nullptr, const_cast<char**> (arguments),
                                const_cast<char**> (environment.data())),
                   0);
        posix_spawn_file_actions_destroy (&actions);
        ::close (output[1]);
        ::fcntl (output[0], F_SETFL, O_NONBLOCK);

        // Up and showing its editor once it says it is playing.
        juce::String said;
        const bool playing = waitUntil (
            [&]
            {
                char bytes[256];

                // read returns -1 when the non-blocking pipe is empty for now and 0 when the
                // writer has gone. Either ends the loop, so the wait can still time out.
                for (ssize_t n; (n = ::read (output[0], bytes, sizeof (bytes))) > 0;)
                    said += juce::String::fromUTF8 (bytes, (int) n);

                // The text is collected over all polls, as the phrase may arrive split between two
                // reads.
                return said.contains ("is playing");
            },
            std::chrono::seconds (60));
        ::close (output[0]);

        ::kill (pid, signal);
        int status = -1;
        // With WNOHANG, waitpid returns 0 while the child runs and its pid once it has been
        // reaped.
        EXPECT_TRUE (waitUntil ([&] { return ::waitpid (pid, &status, WNOHANG) == pid; }, std::chrono::seconds (30)));
        // Checked only after the signal and the wait, so that a host which never reported playing
        // has still been told to quit.
        ASSERT_TRUE (playing) << said;
        // WIFEXITED is false for a process killed by the signal itself, so the host must have
        // handled it and returned 0.
        EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << status;
        EXPECT_GT (state.getSize(), 0);

        juce::Array<juce::File> settings;
        home.findChildFiles (settings, juce::File::findFiles, true, "Tarnwick Synth.settings");
        ASSERT_EQ (settings.size(), 1);
        juce::MemoryBlock stored;
        settings[0].loadFileAsData (stored);
        EXPECT_NE (std::string (static_cast<const char*> (stored.getData()), stored.getSize()).find ("width"),
                   std::string::npos)
            << "the editor stored its size";
        // Makes the run for the next signal store its settings anew.
        settings[0].deleteFile();
    }
}

} // namespace
} // namespace tarnwick
