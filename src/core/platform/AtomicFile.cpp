#include "core/platform/AtomicFile.h"

namespace tarnwick
{

namespace
{
// The temporary file is hidden and ends in a suffix that no reader of ours looks for, so a write that a
// killed process left unfinished is never taken for a preset, a library file or a settings file.
const juce::String temporarySuffix (".partial");

juce::String temporaryPrefix (const juce::File& target)
{
    return "." + target.getFileName() + ".";
}

juce::File temporaryFileFor (const juce::File& target)
{
    return target.getSiblingFile (temporaryPrefix (target)
                                  + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())
                                  + temporarySuffix);
}

/** Removes what earlier writes of the target left when their process was killed part-way. */
void removeLeftoversOf (const juce::File& target)
{
    const auto prefix = temporaryPrefix (target);

    for (const auto& file :
         target.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*" + temporarySuffix))
        if (file.getFileName().startsWith (prefix))
            file.deleteFile();
}
} // namespace

bool writeFileAtomically (const juce::File& target, const std::function<bool (juce::OutputStream&)>& writeContent)
{
    if (target == juce::File() || target.isDirectory() || ! target.getParentDirectory().createDirectory())
        return false;

    const juce::TemporaryFile temporary (target, temporaryFileFor (target));

    {
        juce::FileOutputStream out (temporary.getFile());

        if (! out.openedOk() || ! writeContent (out))
            return false;

        out.flush(); // also syncs the file to disk, so the rename cannot overtake the content

        if (out.getStatus().failed())
            return false;
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        return false;

    removeLeftoversOf (target);
    return true;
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

bool copyFileAtomically (const juce::File& source, const juce::File& target)
{
    if (source == target)
        return source.existsAsFile();

    juce::FileInputStream in (source);

    if (! in.openedOk())
        return false;

    return writeFileAtomically (target,
                                [&in] (juce::OutputStream& out) {
                                    return out.writeFromInputStream (in, -1) == in.getTotalLength() && in.isExhausted();
                                });
}

} // namespace tarnwick
