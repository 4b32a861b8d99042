/*
 * Builds zip archives from pairs of stored name and content, and spoils the first entry of one.
 * Each content becomes a file or link in the work folder, which must stay there until the builder
 * reads it during the final write. The damage is done on the raw bytes, found through the zip's
 * local header.
 */
#include "Archives.h"

namespace tarnwick
{

juce::File makeArchive (const juce::File& archive, std::initializer_list<std::pair<juce::String, juce::String>> entries,
                        const juce::File& workFolder, int compressionLevel)
{
    juce::ZipFile::Builder builder;
    int n = 0;

    for (const auto& [stored, content] : entries)
    {
        const auto source = workFolder.getChildFile ("source" + juce::String (n++));

        if (content.startsWith ("-> "))
            juce::File (content.substring (3)).createSymbolicLink (source, true);
        else
            source.replaceWithText (content);

        builder.addFile (source, compressionLevel, stored);
    }

    archive.getParentDirectory().createDirectory();
    juce::FileOutputStream out (archive);
    // The stream opens an existing file at its end, so without these two calls an older archive's
    // bytes would remain.
    out.setPosition (0);
    out.truncate();
    builder.writeToStream (out, nullptr);
    return archive;
}

void damageFirstEntry (const juce::File& archive)
{
    juce::MemoryBlock bytes;
    archive.loadFileAsData (bytes);
    auto* data = static_cast<juce::uint8*> (bytes.getData());

    // The local header: the data follows the name and the extra field; its size is in the header.
    const auto compressed = (size_t) juce::ByteOrder::littleEndianInt (data + 18);
    const auto start =
        (size_t) 30 + juce::ByteOrder::littleEndianShort (data + 26) + juce::ByteOrder::littleEndianShort (data + 28);
    jassert (compressed >= 4 && start + compressed <= bytes.getSize());

    // With 100 compressed bytes starting at 35, this flips offsets 85 to 87; a second call would
    // flip them back.
    for (size_t i = start + compressed / 2; i < start + compressed / 2 + 3; ++i)
        data[i] ^= 0x5a;

    archive.replaceWithData (bytes.getData(), bytes.getSize());
}

} // namespace tarnwick
