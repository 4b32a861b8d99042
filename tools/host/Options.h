#pragma once

#include <juce_core/juce_core.h>

#include <variant>

namespace tarnwick::host
{

/** What the stand-in host was asked to do. */
struct Options
{
    juce::File bundle;
    juce::File renderTo; // empty: play live in a window
    juce::File midiFile; // empty: the built-in phrase
    juce::File stateIn, stateOut;
    bool showUsage = false;

    bool isRendering() const { return renderTo != juce::File(); }
};

extern const char* const usage;

/** Reads the command line and checks every file it names, so that a mistake is reported before anything
    loads. Returns the options, or a one-line reason. */
std::variant<Options, juce::String> parseOptions (const juce::StringArray& arguments, const juce::File& defaultBundle);

/** Reads a whole regular file of at most maxBytes, or says why not. */
juce::String readSmallFile (const juce::File&, size_t maxBytes, juce::MemoryBlock& contents);

} // namespace tarnwick::host
