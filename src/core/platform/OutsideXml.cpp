/*
 * Only text that passes isWholeUtf8 reaches juce::parseXML; the file overload hands its content to
 * the text one, so both share that check.
 */
#include "core/platform/OutsideXml.h"

#include "core/platform/Utf8Check.h"

namespace tarnwick
{

std::unique_ptr<juce::XmlElement> parseOutsideXml (const juce::String& text)
{
    if (! isWholeUtf8 (text))
        return nullptr;

    return juce::parseXML (text);
}

std::unique_ptr<juce::XmlElement> parseOutsideXml (const juce::File& file)
{
    return file.existsAsFile() ? parseOutsideXml (file.loadFileAsString()) : nullptr;
}

} // namespace tarnwick
