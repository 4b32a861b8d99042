#pragma once

#include <juce_core/juce_core.h>

namespace tarnwick
{

/** Where the program keeps its content and settings.

    These are names only: nothing here creates a folder; whoever writes a file creates its parents. Each is
    worked out once, on first use, from the platform's application-data locations (on Linux the user's
    folder lies under ~/.config and the common one under /opt, which is normally read-only), and never
    changes afterwards. Safe to call from any thread.
*/
const juce::File& userContentFolder();
const juce::File& commonContentFolder();

const juce::File& userDownloadsFolder();
const juce::File& userMediaFolder();
const juce::File& userPresetsFolder();
const juce::File& userSampleBanksFolder();
const juce::File& userLayoutsFolder();
const juce::File& userLibraryFolder();
const juce::File& userMidiMapsFolder();
const juce::File& userSettingsFolder();
const juce::File& userTestsFolder();
const juce::File& userUpdatesFolder();

const juce::File& commonDownloadsFolder();

/** A stored path in the platform's form. On Windows "/" becomes "\" and a path from the root gets the
    system drive "C:"; elsewhere the path stays as it is. */
juce::String toNativePath (const juce::String& path);
const juce::File& commonPresetsFolder();
const juce::File& commonSampleBanksFolder();

} // namespace tarnwick
