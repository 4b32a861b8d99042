#include "core/platform/ArchiveUnpacker.h"

#include "core/platform/AtomicFile.h"
#include "core/platform/SafePath.h"

#include <array>
#include <functional>
#include <vector>

namespace tarnwick
{
namespace
{
bool isFolderEntry (const juce::String& name)
{
    return name.endsWithChar ('/') || name.endsWithChar ('\\');
}

/** What the archive's central directory records of an entry, to check what its stream gives. */
struct EntryRecord
{
    juce::String name;
    juce::uint32 crc = 0;
    juce::int64 size = 0;
};

juce::uint32 updateCrc (juce::uint32 crc, const void* data, size_t numBytes)
{
    static const auto table = []
    {
        std::array<juce::uint32, 256> t {};

        for (juce::uint32 i = 0; i < 256; ++i)
        {
            auto c = i;

            for (int k = 0; k < 8; ++k)
                c = (c & 1) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;

            t[i] = c;
        }

        return t;
    }();

    crc = ~crc;

    for (size_t i = 0; i < numBytes; ++i)
        crc = table[(crc ^ static_cast<const juce::uint8*> (data)[i]) & 0xff] ^ (crc >> 8);

    return ~crc;
}

/** The records of the central directory, in the order in which JUCE's ZipFile lists the entries; fewer
    than the archive's entries when the directory is damaged. */
std::vector<EntryRecord> readEntryRecords (const juce::File& archive)
{
    juce::FileInputStream in (archive);
    std::vector<EntryRecord> records;

    if (! in.openedOk())
        return records;

    // The end record lies in the last 64 KiB and 22 bytes (a comment may follow it).
    const auto length = in.getTotalLength();
    const auto tailStart = juce::jmax ((juce::int64) 0, length - 65536 - 22);
    juce::MemoryBlock tail;
    in.setPosition (tailStart);
    in.readIntoMemoryBlock (tail, (ssize_t) (length - tailStart));

    const auto* bytes = static_cast<const char*> (tail.getData());
    int endRecord = -1;

    for (auto i = (int) tail.getSize() - 22; i >= 0; --i)
        if (juce::ByteOrder::littleEndianInt (bytes + i) == 0x06054b50)
        {
            endRecord = i;
            break;
        }

    if (endRecord < 0)
        return records;

    const auto count = (int) juce::ByteOrder::littleEndianShort (bytes + endRecord + 10);
    auto offset = (juce::int64) juce::ByteOrder::littleEndianInt (bytes + endRecord + 16);

    // Some writers point just past the directory's first signature; JUCE's reader allows for that too.
    in.setPosition (offset);

    if (in.readInt() != 0x02014b50 && offset >= 4)
    {
        in.setPosition (offset - 4);

        if (in.readInt() == 0x02014b50)
            offset -= 4;
    }

    if (offset < 0 || offset >= length)
        return records;

    juce::MemoryBlock directory;
    in.setPosition (offset);
    in.readIntoMemoryBlock (directory, (ssize_t) (length - offset));
    const auto* dir = static_cast<const char*> (directory.getData());
    size_t pos = 0;

    for (int i = 0; i < count && pos + 46 <= directory.getSize(); ++i)
    {
        const auto* header = dir + pos;
        const auto nameLength = (size_t) juce::ByteOrder::littleEndianShort (header + 28);

        if (juce::ByteOrder::littleEndianInt (header) != 0x02014b50 || pos + 46 + nameLength > directory.getSize())
            break;

        records.push_back ({ juce::String::fromUTF8 (header + 46, (int) nameLength),
                             juce::ByteOrder::littleEndianInt (header + 16),
                             (juce::int64) juce::ByteOrder::littleEndianInt (header + 24) });

        pos += 46 + nameLength + juce::ByteOrder::littleEndianShort (header + 30)
               + juce::ByteOrder::littleEndianShort (header + 32);
    }

    return records;
}

/** Streams an entry to the sink, and says whether it gave exactly the recorded size and CRC. An inflater
    that meets damaged data just stops, as if the entry had ended: only this check tells the two apart. */
bool streamCheckedEntry (juce::ZipFile& zip, int index, const EntryRecord& record,
                         const std::function<bool (const void*, size_t)>& sink)
{
    std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (index));

    if (in == nullptr)
        return false;

    juce::HeapBlock<char> buffer (16384);
    juce::uint32 crc = 0;
    juce::int64 total = 0;

    for (;;)
    {
        const auto got = in->read (buffer, 16384);

        if (got <= 0)
            break;

        crc = updateCrc (crc, buffer, (size_t) got);
        total += got;

        if (total > record.size || ! sink (buffer, (size_t) got))
            return false;
    }

    return total == record.size && crc == record.crc;
}

/** A file entry's whole content goes to the target only when it checks out; otherwise the target stays. */
bool writeEntry (juce::ZipFile& zip, int index, const EntryRecord& record, const juce::File& target,
                 juce::Time fileTime)
{
    if (! writeFileAtomically (target,
                               [&] (juce::OutputStream& out)
                               {
                                   return streamCheckedEntry (zip, index, record,
                                                              [&out] (const void* data, size_t n)
                                                              { return out.write (data, n); });
                               }))
        return false;

    target.setLastModificationTime (fileTime);
    return true;
}

/** Unpacks every entry that the filter lets through, after checking every file entry's size and CRC:
    a damaged archive writes nothing and gives -1. Skipped are links, names that would land outside the
    folder, entries the filter refuses and targets modified later than the archive. */
int unpackChecked (const juce::File& archive, const juce::File& folder,
                   const std::function<bool (const juce::String&)>& isRefused)
{
    juce::ZipFile zip (archive);
    const auto records = readEntryRecords (archive);

    if ((int) records.size() != zip.getNumEntries())
        return -1;

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);

        if (entry == nullptr || entry->filename != records[(size_t) i].name)
            return -1;

        if (! isFolderEntry (entry->filename)
            && ! streamCheckedEntry (zip, i, records[(size_t) i], [] (const void*, size_t) { return true; }))
            return -1;
    }

    const auto archiveTime = archive.getLastModificationTime();
    int written = 0;

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);

        if (entry->isSymbolicLink || isRefused (entry->filename))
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

        if (writeEntry (zip, i, records[(size_t) i], *target, juce::jmin (entry->fileTime, archiveTime)))
            ++written;
    }

    return written;
}
} // namespace

int unpackArchive (const juce::File& archive, const juce::File& folder)
{
    if (! archive.existsAsFile())
        return 0;

    return unpackChecked (archive, folder, [] (const juce::String&) { return false; });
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
    if (! archive.existsAsFile() || archive.getSize() == 0 || juce::ZipFile (archive).getNumEntries() == 0)
        return -1;

    return unpackChecked (archive, contentFolder, isProtectedContent);
}

} // namespace tarnwick
