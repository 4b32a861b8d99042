#include "core/platform/SafePath.h"

#include "core/platform/Folders.h"
#include "core/platform/Utf8Check.h"

#if ! JUCE_WINDOWS
    #include <climits>
    #include <cstdlib>
#endif

namespace tarnwick
{
namespace
{
// The longest path and the longest single name that the file systems we run on accept. A longer name
// from outside names no file that could exist, and checking it level by level would exhaust the stack.
constexpr int longestPath = 4096, longestPart = 255;

std::optional<juce::StringArray> checkedParts (const juce::String& name)
{
    if (name.isEmpty() || name.getNumBytesAsUTF8() >= (size_t) longestPath || name.containsChar (0)
        || name.startsWithChar ('/') || name.startsWithChar ('\\'))
        return std::nullopt;

    // An archive keeps its names as raw bytes: walking a path built from broken UTF-8, JUCE steps over its
    // separators, and checking where it lands recursed until the stack ran out.
    if (! isWholeUtf8 (name))
        return std::nullopt;

#if JUCE_WINDOWS
    // "C:x", "x:stream" and "\\server\x" all lead somewhere other than the folder.
    if (name.containsChar (':'))
        return std::nullopt;
#endif

    juce::StringArray parts;
    parts.addTokens (name.replaceCharacter ('\\', '/'), "/", {});
    parts.removeEmptyStrings();
    parts.removeString (".");

    if (parts.isEmpty() || parts.contains (".."))
        return std::nullopt;

    for (const auto& part : parts)
        if (part.getNumBytesAsUTF8() > (size_t) longestPart)
            return std::nullopt;

    return parts;
}

#if JUCE_WINDOWS
bool staysInsideOnDisk (const juce::File&, const juce::File&)
{
    return true; // the lexical checks above are what Windows gets
}
#else
juce::String realPath (const juce::File& file)
{
    char resolved[PATH_MAX];
    return ::realpath (file.getFullPathName().toRawUTF8(), resolved) != nullptr ? juce::String::fromUTF8 (resolved)
                                                                                : juce::String();
}

/** Follows any links among the parts that already exist and checks where they really lead. */
bool staysInsideOnDisk (const juce::File& folder, const juce::File& target)
{
    if (! folder.exists())
        return true; // then nothing below it exists either

    auto existing = target;

    while (! existing.exists() && ! existing.isSymbolicLink() && existing != folder)
        existing = existing.getParentDirectory();

    const auto realFolder = realPath (folder);
    const auto realExisting = realPath (existing);

    if (realFolder.isEmpty() || realExisting.isEmpty())
        return false; // a dangling link, or a loop

    return realExisting == realFolder || juce::File (realExisting).isAChildOf (juce::File (realFolder));
}
#endif
} // namespace

std::optional<juce::File> resolveInside (const juce::File& folder, const juce::String& untrustedName)
{
    const auto parts = checkedParts (untrustedName);

    if (! parts || folder == juce::File())
        return std::nullopt;

    auto target = folder;

    // Joined by hand: getChildFile would take a part such as "~x" for somebody's home folder.
    for (const auto& part : *parts)
        target = juce::File (target.getFullPathName() + juce::File::getSeparatorString() + part);

    if (! target.isAChildOf (folder) || ! staysInsideOnDisk (folder, target))
        return std::nullopt;

    return target;
}

bool liesInside (const juce::File& folder, const juce::File& file)
{
    if (folder == juce::File() || ! file.isAChildOf (folder))
        return false;

    const auto relative = file.getRelativePathFrom (folder);
    return checkedParts (relative).has_value() && staysInsideOnDisk (folder, file);
}

bool liesInsideContentFolders (const juce::File& file)
{
    return liesInside (userContentFolder(), file) || liesInside (commonContentFolder(), file);
}

namespace
{
struct ChosenFiles
{
    juce::CriticalSection lock;
    juce::Array<juce::File> files;
};

ChosenFiles& chosenFiles()
{
    static ChosenFiles chosen;
    return chosen;
}
} // namespace

void rememberUserChosenFile (const juce::File& file)
{
    auto& chosen = chosenFiles();
    const juce::ScopedLock sl (chosen.lock);
    chosen.files.addIfNotAlreadyThere (file);
}

bool mayUseLocalFile (const juce::File& file)
{
    if (file == juce::File())
        return false;

    if (liesInsideContentFolders (file))
        return true;

    auto& chosen = chosenFiles();
    const juce::ScopedLock sl (chosen.lock);
    return chosen.files.contains (file);
}

bool isPlainName (const juce::String& name)
{
    return name.isNotEmpty() && name != "." && name != ".." && ! name.containsAnyOf ("/\\:") && ! name.containsChar (0);
}

} // namespace tarnwick
