#include "core/platform/AtomicFile.h"
#include "core/platform/Folders.h"
#include "core/platform/StoredTree.h"
#include "core/presets/PresetFiles.h"
#include "core/shared/MySharedData.h"
#include "support/ChildProgram.h"
#include "support/StandInService.h"
#include "synth/SynthRig.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <sys/wait.h>
#include <vector>

using namespace tarnwick;
using namespace std::chrono_literals;

namespace
{
/** A saving child, killed when the object goes unless it was killed before. */
class SaveChild
{
public:
    explicit SaveChild (const juce::StringArray& arguments)
    {
        juce::StringArray command (TARNWICK_SAVE_CHILD);
        command.addArray (arguments);
        pid = startChildProgram (command);
    }

    ~SaveChild() { kill(); }

    bool isRunning() const { return pid > 0; }

    void kill()
    {
        if (pid <= 0)
            return;

        ::kill (pid, SIGKILL);
        ::waitpid (pid, nullptr, 0);
        pid = 0;
    }

private:
    pid_t pid = 0;
};

/** One kind of file we write: what the child is told, the file, and what a reader makes of it, which is
    "First" or "Second" for a whole file of either content. */
struct SavedFile
{
    const char* kind;
    juce::File file;
    std::function<juce::String (const juce::File&)> readBack;
    std::function<void()> saveHere; ///< one whole save by this process
};

juce::String readRaw (const juce::File& file)
{
    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes))
        return "unreadable";

    const auto isAll = [&] (char c, size_t size)
    {
        if (bytes.getSize() != size)
            return false;

        for (size_t i = 0; i < size; ++i)
            if (bytes[i] != c)
                return false;

        return true;
    };

    return isAll ('a', 1 << 20) ? "First" : isAll ('b', 3 << 19) ? "Second" : "damaged";
}

juce::String readStoredProperty (const juce::File& file, const char* name)
{
    const auto tree = readStoredTree (file);
    return tree.isValid() ? tree[name].toString() : juce::String ("damaged");
}

/** How often each kind is killed: a few times in CI, more with TARNWICK_KILL_ROUNDS. */
int killRounds()
{
    if (const char* rounds = std::getenv ("TARNWICK_KILL_ROUNDS"))
        return juce::jmax (1, juce::String (rounds).getIntValue());

    return 5;
}

/** Files beside the target, hidden ones too, whose names contain the target's name. */
juce::StringArray othersBeside (const juce::File& target)
{
    juce::StringArray names;

    for (const auto& file : target.getParentDirectory().findChildFiles (juce::File::findFiles, false))
        if (file != target && file.getFileName().contains (target.getFileNameWithoutExtension()))
            names.add (file.getFileName());

    return names;
}
} // namespace

TEST (KillWhileSaving, LeavesTheOldFileOrTheNewOneWholeAndNothingElse)
{
    SynthRig rig;
    const auto presetFile = getUserPresetFolder (rig.synth.getName()).getChildFile ("User/Killed Save.fx");
    auto* cutoff = rig.synth.getParam (TarnwickSynthAP::filterFreqParam);

    const auto readPreset = [&] (const juce::File& file) -> juce::String
    {
        if (! file.existsAsFile() || ! rig.synth.loadPreset ("Killed Save", true))
            return "damaged";

        ProcessorRig::runMessageLoop (50ms);
        waitUntil ([&] { return ! rig.synth.isBusy() && ! rig.synth.isPresetScanRunning(); });
        const float value = cutoff->getValue();
        return std::abs (value - 0.25f) < 0.01f   ? "First"
               : std::abs (value - 0.75f) < 0.01f ? "Second"
                                                  : juce::String (value);
    };

    const auto raw = userContentFolder().getChildFile ("Kill/raw.bin");
    const auto savePreset = [&]
    {
        rig.synth.getMetaTree().setProperty ("name", "Killed Save", nullptr);
        EXPECT_TRUE (rig.synth.saveUserPreset());
    };

    const std::vector<SavedFile> files {
        { "raw", raw, readRaw, [&] { EXPECT_TRUE (writeFileAtomically (raw, juce::String ("x"))); } },
        { "user", userSettingsFolder().getChildFile ("user"),
          [] (const juce::File& f) { return readStoredProperty (f, "marker"); },
          [] { getSharedData()->saveUserData(); } },
        { "settings", userSettingsFolder().getChildFile (rig.synth.getName() + ".settings"),
          [] (const juce::File& f) { return readStoredProperty (f, "favorite0"); }, [&] { rig.synth.saveSettings(); } },
        { "preset", presetFile, readPreset, savePreset },
    };

    juce::Random random (7);
    const juce::StringArray wholeContents { "First", "Second" };

    for (const auto& saved : files)
    {
        for (int round = 0; round < killRounds(); ++round)
        {
            SCOPED_TRACE (juce::String (saved.kind) + ", round " + juce::String (round));
            saved.file.deleteFile();

            SaveChild child ({ saved.kind, raw.getFullPathName() });
            ASSERT_TRUE (child.isRunning());

            // Once a first save stands, any moment of the loop will do. (Loading the preset to look is slow.)
            const bool isPreset = saved.file == presetFile;
            ASSERT_TRUE (waitUntil (
                [&] {
                    return saved.file.existsAsFile()
                           && (isPreset || wholeContents.contains (saved.readBack (saved.file)));
                },
                60s));
            juce::Thread::sleep (random.nextInt (80));
            child.kill();

            EXPECT_TRUE (wholeContents.contains (saved.readBack (saved.file))) << saved.readBack (saved.file);
        }

        if (saved.file == presetFile)
        {
            // The preset list knows the one preset, and no unfinished file under another name.
            rig.synth.startPresetScan();
            ASSERT_TRUE (waitUntil ([&] { return ! rig.synth.isPresetScanRunning(); }, 30s));
            EXPECT_EQ (rig.synth.copyPresetNames().joinIntoString (", "), "Killed Save");
        }

        // What the killed saves left unfinished goes with the next whole save.
        saved.saveHere();
        EXPECT_EQ (othersBeside (saved.file).joinIntoString (", "), "") << saved.kind;
    }
}
