#include "core/platform/SafePath.h"

#include "core/platform/Folders.h"
#include "core/platform/StoredTree.h"
#include "core/platform/Utf8Check.h"

#include <map>
#include <random>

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
const juce::Identifier chosenFilesType ("ChosenFiles"), chosenFileType ("File"), pathKey ("path"), tokenKey ("token");
constexpr int tokenLength = 32; // hexadecimal digits: 128 bits

// Kept with the user's settings, which no content pack may replace.
juce::File chosenFilesRecord()
{
    return userSettingsFolder().getChildFile ("Chosen Files");
}

juce::String makeToken()
{
    // From the system's source of randomness: whoever writes a preset must not be able to guess it.
    std::random_device source;
    juce::String token;

    while (token.length() < tokenLength)
        token << juce::String::toHexString ((juce::int64) source()).paddedLeft ('0', 8);

    return token;
}

/** The files the user picked: those of this process, and the token of every file picked in this process or
    an earlier one, which the record in the settings folder keeps. */
struct ChosenFiles
{
    juce::CriticalSection lock;
    juce::Array<juce::File> usable;
    std::map<juce::String, juce::String> tokens; // by full path
    bool recordRead = false;

    /** Takes in what the record holds now, which other host processes may have added to. */
    void readRecord()
    {
        recordRead = true;

        for (const auto& entry : readStoredTree (chosenFilesRecord()))
            if (const auto path = entry[pathKey].toString(), token = entry[tokenKey].toString();
                entry.hasType (chosenFileType) && juce::File::isAbsolutePath (path) && token.length() == tokenLength)
                tokens.emplace (path, token);
    }

    juce::String tokenOf (const juce::File& file) const
    {
        const auto found = tokens.find (file.getFullPathName());
        return found != tokens.end() ? found->second : juce::String();
    }

    void writeRecord() const
    {
        juce::ValueTree record (chosenFilesType);

        for (const auto& [path, token] : tokens)
            record.appendChild (juce::ValueTree (chosenFileType, { { pathKey, path }, { tokenKey, token } }), nullptr);

        writeStoredTree (chosenFilesRecord(), record);
    }
};

ChosenFiles& chosenFiles()
{
    static ChosenFiles chosen;
    return chosen;
}
} // namespace

void rememberUserChosenFile (const juce::File& file)
{
    if (file == juce::File())
        return;

    auto& chosen = chosenFiles();
    const juce::ScopedLock sl (chosen.lock);
    chosen.usable.addIfNotAlreadyThere (file);

    // Another process may have given the file its token already: a state saved there names it with that one.
    chosen.readRecord();

    if (chosen.tokens.emplace (file.getFullPathName(), makeToken()).second)
        chosen.writeRecord();
}

juce::String userChoiceToken (const juce::File& file)
{
    auto& chosen = chosenFiles();
    const juce::ScopedLock sl (chosen.lock);

    if (! chosen.recordRead)
        chosen.readRecord();

    return chosen.tokenOf (file);
}

bool mayUseLocalFile (const juce::File& file)
{
    if (file == juce::File())
        return false;

    if (liesInsideContentFolders (file))
        return true;

    auto& chosen = chosenFiles();
    const juce::ScopedLock sl (chosen.lock);
    return chosen.usable.contains (file);
}

bool mayUseLocalFile (const juce::File& file, const juce::String& token)
{
    if (mayUseLocalFile (file))
        return true;

    if (file == juce::File() || token.length() != tokenLength)
        return false;

    auto& chosen = chosenFiles();
    const juce::ScopedLock sl (chosen.lock);

    // A file picked in another process since this one last looked is in the record by now.
    if (chosen.tokenOf (file) != token)
        chosen.readRecord();

    if (chosen.tokenOf (file) != token)
        return false;

    // The user's own state hands the pick back, as if it had been made again.
    chosen.usable.addIfNotAlreadyThere (file);
    return true;
}

bool isPlainName (const juce::String& name)
{
    return name.isNotEmpty() && name != "." && name != ".." && ! name.containsAnyOf ("/\\:") && ! name.containsChar (0);
}

} // namespace tarnwick
