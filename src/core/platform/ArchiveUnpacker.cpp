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

} // namespace tarnwick
