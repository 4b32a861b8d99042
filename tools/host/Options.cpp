/*
 * Turns the command line into an Options value or a one-line error, and offers a size-limited file
 * read built on the same checks. Parsing first collects all arguments, then judges how they
 * combine, and only then looks at the disk. Help therefore works without a bundle, though a
 * malformed option is still reported.
 */
#include "Options.h"

#include <filesystem>

namespace tarnwick::host
{

const char* const usage = "usage: TarnwickHost [--bundle PATH.vst3] [--state IN.bin] [--save-state OUT.bin]\n"
                          "                    [--render OUT.wav [IN.mid]]\n"
                          "Plays the plug-in live in a window, or with --render writes what it plays to a WAV file:\n"
                          "the MIDI file, or a short phrase of notes and a chord, at 48 kHz.";

namespace
{

bool isRegularFile (const juce::File& file)
{
    std::error_code error;
    // The error_code overload makes a failed query answer false instead of throwing. Folders,
    // pipes and devices also give false.
    return std::filesystem::is_regular_file (file.getFullPathName().toStdString(), error);
}

juce::String checkReadable (const juce::File& file, const juce::String& what)
{
    if (! file.exists())
        return "no such " + what + ": " + file.getFullPathName();

    if (! isRegularFile (file))
        return "not a file: " + file.getFullPathName();

    return {};
}

// The file itself need not exist yet, but its folder must. An empty extension accepts any name,
// and the comparison ignores case, so OUT.WAV passes for ".wav".
juce::String checkWritable (const juce::File& file, const juce::String& extension)
{
    if (file.isDirectory())
        return "is a folder: " + file.getFullPathName();

    if (extension.isNotEmpty() && ! file.hasFileExtension (extension))
        return "the output must end in " + extension + ": " + file.getFullPathName();

    if (! file.getParentDirectory().isDirectory())
        return "no such folder: " + file.getParentDirectory().getFullPathName();

    return {};
}

} // namespace

std::variant<Options, juce::String> parseOptions (const juce::StringArray& arguments, const juce::File& defaultBundle)
{
    Options options;
    options.bundle = defaultBundle;
    juce::StringArray positional;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        const auto takesValue =
            argument == "--bundle" || argument == "--state" || argument == "--save-state" || argument == "--render";

        if (argument == "--help" || argument == "-h")
        {
            options.showUsage = true;
            continue;
        }

        if (argument.startsWith ("-") && ! takesValue)
            return "unknown option " + argument + " (try --help)";

        if (! takesValue)
        {
            positional.add (argument);
            continue;
        }

        // The next argument is taken as the value even if it begins with a dash: "--state --help"
        // names a file called "--help" and shows no usage.
        if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty())
            return argument + " needs a file name";

        // An absolute path replaces the working directory. The increment skips the value in the
        // loop, and a repeated option overwrites the earlier one.
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (arguments[++i]);

        if (argument == "--bundle")
            options.bundle = file;
        else if (argument == "--state")
            options.stateIn = file;
        else if (argument == "--save-state")
            options.stateOut = file;
        else
            options.renderTo = file;
    }

    if (options.showUsage)
        return options;

    // Counted after the loop, so "IN.mid --render OUT.wav" works in either order. When rendering,
    // the second loose argument is the one reported; otherwise the first.
    if (positional.size() > (options.isRendering() ? 1 : 0))
        return "unexpected argument " + positional[options.isRendering() ? 1 : 0] + " (try --help)";

    if (! positional.isEmpty())
        options.midiFile = juce::File::getCurrentWorkingDirectory().getChildFile (positional[0]);

    if (! options.bundle.isDirectory())
        return "no such plug-in bundle: " + options.bundle.getFullPathName();

    // All four checks run while the list is built, with unset paths giving an empty string, and
    // the first problem in this order is returned. Output paths are checked here so that a
    // mistyped folder is reported before any playing or rendering.
    for (const auto& problem :
         { options.midiFile != juce::File() ? checkReadable (options.midiFile, "MIDI file") : juce::String(),
           options.stateIn != juce::File() ? checkReadable (options.stateIn, "state file") : juce::String(),
           options.isRendering() ? checkWritable (options.renderTo, ".wav") : juce::String(),
           options.stateOut != juce::File() ? checkWritable (options.stateOut, {}) : juce::String() })
        if (problem.isNotEmpty())
            return problem;

    return options;
}

// The size is tested before loading, so an oversized file is never read into memory; exactly
// maxBytes is still accepted. Loading appends to contents, so callers pass an empty block.
juce::String readSmallFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& contents)
{
    if (auto problem = checkReadable (file, "file"); problem.isNotEmpty())
        return problem;

    if ((size_t) file.getSize() > maxBytes)
        return "too large: " + file.getFullPathName();

    if (! file.loadFileAsData (contents))
        return "cannot read " + file.getFullPathName();

    return {};
}

} // namespace tarnwick::host
