#include "core/platform/AtomicFile.h"

namespace tarnwick
{

bool writeFileAtomically (const juce::File& target, const std::function<bool (juce::OutputStream&)>& writeContent)
{
    if (target == juce::File() || target.isDirectory() || ! target.getParentDirectory().createDirectory())
        return false;

    const juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temporary.getFile());

        if (! out.openedOk() || ! writeContent (out))
            return false;

        out.flush(); // also syncs the file to disk, so the rename cannot overtake the content

        if (out.getStatus().failed())
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
}

bool writeFileAtomically (const juce::File& target, const void* data, size_t numBytes)
{
    return writeFileAtomically (target,
                                [&] (juce::OutputStream& out) { return numBytes == 0 || out.write (data, numBytes); });
}

bool writeFileAtomically (const juce::File& target, const juce::MemoryBlock& content)
{
    return writeFileAtomically (target, content.getData(), content.getSize());
}

bool writeFileAtomically (const juce::File& target, const juce::String& text)
{
    return writeFileAtomically (target, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

} // namespace tarnwick
