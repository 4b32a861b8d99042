// A process that saves one of our files over and over, alternating between two contents, until it is
// killed. The kill-while-saving test starts it, kills it at a random moment and reads what it left.
//
// Usage: TarnwickSaveChild preset|settings|user|raw [file for raw]
// HOME and TARNWICK_COMMON_CONTENT come from the parent, so both see the same folders.
//
//   preset    the synth's user preset "Killed Save", its filter cutoff alternating between a quarter and three
//             quarters of its range
//   settings  the synth's settings, its first favourite alternating between "First" and "Second"
//   user      the user file, its "marker" alternating between "First" and "Second"
//   raw       the given file, alternating between 1 MiB of 'a' and 1.5 MiB of 'b'

#include "core/platform/AtomicFile.h"
#include "core/shared/MySharedData.h"
#include "synth/TarnwickSynthAP.h"

#include <cstring>

namespace
{
const char* const markers[] { "First", "Second" };

void settle (tarnwick::InternalPlugin& processor)
{
    for (int i = 0; i < 1000 && processor.isBusy(); ++i)
        juce::Thread::sleep (5);
}

[[noreturn]] void savePresets()
{
    tarnwick::TarnwickSynthAP synth;
    synth.setTopLevel (true);
    synth.registerParameters();
    settle (synth);
    synth.getMetaTree().setProperty ("name", "Killed Save", nullptr);

    auto* cutoff = synth.getParam (tarnwick::TarnwickSynthAP::filterFreqParam);

    for (int i = 0;; ++i)
    {
        cutoff->setValueNotifyingHost (i % 2 == 0 ? 0.25f : 0.75f);
        synth.saveUserPreset();
    }
}

[[noreturn]] void saveSettings()
{
    tarnwick::TarnwickSynthAP synth;
    synth.setTopLevel (true);
    synth.registerParameters();
    settle (synth);

    for (int i = 0;; ++i)
    {
        synth.setFavourite (0, markers[i % 2]);
        synth.saveSettings();
    }
}

[[noreturn]] void saveUserFile()
{
    auto shared = tarnwick::getSharedData();

    for (int i = 0;; ++i)
    {
        shared->userData.setProperty ("marker", markers[i % 2], nullptr);
        shared->saveUserData();
    }
}

[[noreturn]] void saveRaw (const juce::File& file)
{
    juce::MemoryBlock contents[2];
    contents[0].setSize (1 << 20);
    contents[0].fillWith ('a');
    contents[1].setSize (3 << 19);
    contents[1].fillWith ('b');

    for (int i = 0;; ++i)
        tarnwick::writeFileAtomically (file, contents[i % 2]);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
        return 2;

    const juce::ScopedJuceInitialiser_GUI juce;

    if (std::strcmp (argv[1], "preset") == 0)
        savePresets();

    if (std::strcmp (argv[1], "settings") == 0)
        saveSettings();

    if (std::strcmp (argv[1], "user") == 0)
        saveUserFile();

    if (std::strcmp (argv[1], "raw") == 0 && argc > 2)
        saveRaw (juce::File (argv[2]));

    return 2;
}
