#include "Archives.h"

namespace tarnwick
{

juce::File makeArchive (const juce::File& archive, std::initializer_list<std::pair<juce::String, juce::String>> entries,
                        const juce::File& workFolder)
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

        builder.addFile (source, 0, stored);
    }

    archive.getParentDirectory().createDirectory();
    juce::FileOutputStream out (archive);
    out.setPosition (0);
    out.truncate();
    builder.writeToStream (out, nullptr);
    return archive;
}

} // namespace tarnwick
