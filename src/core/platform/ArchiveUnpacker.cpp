#include "core/platform/ArchiveUnpacker.h"

#include "core/platform/AtomicFile.h"
#include "core/platform/SafePath.h"

namespace tarnwick
{
namespace
{
bool isFolderEntry (const juce::String& name)
{
    return name.endsWithChar ('/') || name.endsWithChar ('\\');
}

bool writeEntry (juce::ZipFile& zip, int index, const juce::File& target, juce::Time fileTime)
{
    std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (index));

    if (in == nullptr
        || ! writeFileAtomically (target, [&] (juce::OutputStream& out)
                                  { return out.writeFromInputStream (*in, -1) >= 0 && in->isExhausted(); }))
        return false;

    target.setLastModificationTime (fileTime);
    return true;
}
} // namespace

int unpackArchive (const juce::File& archive, const juce::File& folder)
{
    if (! archive.existsAsFile())
        return 0;

    juce::ZipFile zip (archive);
    const auto archiveTime = archive.getLastModificationTime();
    int written = 0;

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);

        if (entry == nullptr || entry->isSymbolicLink)
            continue;

        const auto target = resolveInside (folder, entry->filename);

        if (! target || target->isSymbolicLink())
            continue;

        if (isFolderEntry (entry->filename))
        {
            target->createDirectory();
            continue;
        }

        if (target->isDirectory() || (target->exists() && target->getLastModificationTime() > archiveTime))
            continue;

        if (writeEntry (zip, i, *target, juce::jmin (entry->fileTime, archiveTime)))
            ++written;
    }

    return written;
}

namespace
{
/** The user's own files and the program's state, which no pack may replace. */
bool isProtectedContent (const juce::String& entryName)
{
    static const juce::StringArray protectedFolders { "Settings", "Library", "Updates" };
    static const juce::StringArray protectedFiles { "plugins.xml", "crashLog" };

    juce::StringArray parts;
    parts.addTokens (entryName.replaceCharacter ('\\', '/'), "/", {});
    parts.removeEmptyStrings();
    parts.removeString (".");

    if (parts.isEmpty())
        return false;

    // Ignoring case: on a file system that does, "settings/user" is the settings folder too.
    return protectedFolders.contains (parts[0], true)
           || (parts.size() == 1 && protectedFiles.contains (parts[0], true));
}
} // namespace

int installContentArchive (const juce::File& archive, const juce::File& contentFolder)
{
    if (! archive.existsAsFile() || archive.getSize() == 0)
        return -1;

    {
        juce::ZipFile zip (archive);

        if (zip.getNumEntries() == 0)
            return -1;

        for (int i = 0; i < zip.getNumEntries(); ++i)
        {
            const auto* entry = zip.getEntry (i);

            if (entry == nullptr || entry->isSymbolicLink || ! resolveInside (contentFolder, entry->filename)
                || isProtectedContent (entry->filename))
                return -1;
        }
    }

    return unpackArchive (archive, contentFolder);
}

} // namespace tarnwick
