#include "core/platform/Folders.h"

namespace tarnwick
{
namespace
{
// The "Application Support" level is kept on every platform, so that the content folder looks the same
// wherever the user's files came from.
juce::File contentRoot (juce::File::SpecialLocationType location)
{
    return juce::File::getSpecialLocation (location)
        .getChildFile ("Application Support")
        .getChildFile ("Bellmoor Software");
}

/** The shared content root, which TARNWICK_COMMON_CONTENT may move: on Linux the usual one lies under /opt,
    which is normally read-only, so a test process or a developer's trial names a folder of its own. */
juce::File commonRoot()
{
    const auto chosen = juce::SystemStats::getEnvironmentVariable ("TARNWICK_COMMON_CONTENT", {});

    if (juce::File::isAbsolutePath (chosen))
        return juce::File (chosen);

    return contentRoot (juce::File::commonApplicationDataDirectory);
}

struct ContentFolders
{
    juce::File user = contentRoot (juce::File::userApplicationDataDirectory);
    juce::File common = commonRoot();

    juce::File userDownloads = user.getChildFile ("Downloads");
    juce::File userMedia = userDownloads.getChildFile ("API").getChildFile ("Media");
    juce::File userPresets = user.getChildFile ("Presets");
    juce::File userSampleBanks = user.getChildFile ("SampleBanks");
    juce::File userLayouts = user.getChildFile ("Layouts");
    juce::File userLibrary = user.getChildFile ("Library");
    juce::File userMidiMaps = user.getChildFile ("Midi Maps");
    juce::File userSettings = user.getChildFile ("Settings");
    juce::File userTests = user.getChildFile ("Tests");
    juce::File userUpdates = user.getChildFile ("Updates");

    juce::File commonDownloads = common.getChildFile ("Downloads");
    juce::File commonPresets = common.getChildFile ("Presets");
    juce::File commonSampleBanks = common.getChildFile ("SampleBanks");
};

// Made on first use, so a process that sets HOME before it touches them (as the tests do) gets its own
// folders, and no other static's initialisation can see them unmade.
const ContentFolders& folders()
{
    static const ContentFolders made;
    return made;
}
} // namespace

const juce::File& userContentFolder()
{
    return folders().user;
}
const juce::File& commonContentFolder()
{
    return folders().common;
}

const juce::File& userDownloadsFolder()
{
    return folders().userDownloads;
}
const juce::File& userMediaFolder()
{
    return folders().userMedia;
}
const juce::File& userPresetsFolder()
{
    return folders().userPresets;
}
const juce::File& userSampleBanksFolder()
{
    return folders().userSampleBanks;
}
const juce::File& userLayoutsFolder()
{
    return folders().userLayouts;
}
const juce::File& userLibraryFolder()
{
    return folders().userLibrary;
}
const juce::File& userMidiMapsFolder()
{
    return folders().userMidiMaps;
}
const juce::File& userSettingsFolder()
{
    return folders().userSettings;
}
const juce::File& userTestsFolder()
{
    return folders().userTests;
}
const juce::File& userUpdatesFolder()
{
    return folders().userUpdates;
}

const juce::File& commonDownloadsFolder()
{
    return folders().commonDownloads;
}
const juce::File& commonPresetsFolder()
{
    return folders().commonPresets;
}
const juce::File& commonSampleBanksFolder()
{
    return folders().commonSampleBanks;
}

juce::String toNativePath (const juce::String& path)
{
#if JUCE_WINDOWS
    const auto native = path.replaceCharacter ('/', '\\');
    return native.startsWithChar ('\\') ? "C:" + native : native;
#else
    return path;
#endif
}

} // namespace tarnwick
