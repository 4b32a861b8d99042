#pragma once

#include <juce_core/juce_core.h>

namespace tarnwick
{

/** Unpacks a zip archive that came from outside into a folder.

    Every file entry's size and CRC are checked before anything is written: a damaged archive writes
    nothing and gives -1. Entries that are symbolic links, or whose names would land outside the folder,
    are skipped, and so is any entry whose target was modified later than the archive file itself: that
    file was changed since the archive arrived and is kept. Each file is written whole (see
    writeFileAtomically) and takes the entry's time, capped at the archive's, so an untouched file is
    refreshed by the next unpacking while a file edited since is left alone. Returns the number of files
    written; an archive that cannot be opened gives 0. Not for the audio thread.
*/
int unpackArchive (const juce::File& archive, const juce::File& folder);

/** Installs a content pack that came from outside into the user content folder, as unpackArchive does.

    Besides what unpackArchive skips, entries in the folder's "Settings", "Library" or "Updates" folder,
    and its "plugins.xml" and "crashLog", are skipped: no pack replaces the user's own files. Gives the
    number of files written, or -1 when the archive is missing, empty, no zip archive or damaged; then
    nothing is written. Not for the audio thread.
*/
int installContentArchive (const juce::File& archive, const juce::File& contentFolder);

} // namespace tarnwick
