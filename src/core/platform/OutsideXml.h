#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace tarnwick
{

/** Parses XML that came from outside the program: a file in the user's folders or one that a host or another
    program may have damaged. Text that is not whole UTF-8 gives nullptr before JUCE's reader walks it, as that
    reader steps by what each lead byte announces and would read past the end of the text. Safe on any thread.
*/
std::unique_ptr<juce::XmlElement> parseOutsideXml (const juce::String& text);

/** The same for a file's whole content; nullptr when it cannot be read. */
std::unique_ptr<juce::XmlElement> parseOutsideXml (const juce::File& file);

} // namespace tarnwick
