#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace tarnwick
{

/** Turns a name that came from outside (an archive entry, a web reply, a stored file) into a file inside
    a folder, or refuses.

    The name may hold sub-folders, separated by "/" or "\". It is refused when it is empty, absolute, holds
    a ".." part, a NUL, bytes that are not UTF-8 or (on Windows) a drive or stream colon, is longer than a
    path (4096 bytes) or has a part longer than a file name (255 bytes) may be, names only the folder
    itself, or would reach outside the folder through a symbolic link that already exists on disk. Safe on
    any thread; it reads the file system but writes nothing.
*/
std::optional<juce::File> resolveInside (const juce::File& folder, const juce::String& untrustedName);

/** True when a local file named by data from outside (a preset, a reply) lies inside the folder, also where
    links lead; a path holding a ".." part never does. Reads the file system, writes nothing. */
bool liesInside (const juce::File& folder, const juce::File& file);

/** True when such a file lies inside the user's or the shared content folder. */
bool liesInsideContentFolders (const juce::File& file);

/** Remembers a file that the user picked in a file dialog: for the rest of the process such a file may be
    used wherever it lies, while one that data from outside names must lie inside the content folders. The
    record in the user's settings folder also gives it a random token, which a state naming the file keeps
    beside it (userChoiceToken), so that the user's own project or preset brings it back after a restart;
    a preset from outside cannot know the token. Not for the audio thread. */
void rememberUserChosenFile (const juce::File& file);

/** The token of a file that the user picked, in this process or an earlier one; empty for any other. */
juce::String userChoiceToken (const juce::File& file);

/** True for a file inside the content folders, or one that the user picked in a file dialog. */
bool mayUseLocalFile (const juce::File& file);

/** The same, or when the token is the one that the user's pick of the file was given: the file may then be
    used for the rest of the process, as if it had been picked again. */
bool mayUseLocalFile (const juce::File& file, const juce::String& token);

/** True for a name that is one plain file or folder name: not empty, not "." or "..", and without a
    separator, a NUL or a colon (a drive or stream on Windows). For names that a reply or a file supplies
    and that must stay one level deep. */
bool isPlainName (const juce::String& name);

} // namespace tarnwick
