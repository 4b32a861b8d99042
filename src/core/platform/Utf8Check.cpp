#include "core/platform/Utf8Check.h"

namespace tarnwick
{
namespace
{
bool isContinuation (juce::uint8 byte)
{
    return (byte & 0xc0) == 0x80;
}

/** The length of the sequence that starts at a lead byte, and the range its second byte must lie in so
    that the sequence is neither overlong, a surrogate nor beyond U+10FFFF; 0 for a byte that leads nothing. */
struct Lead
{
    size_t length;
    juce::uint8 lowestSecond, highestSecond;
};

Lead leadOf (juce::uint8 byte)
{
    if (byte >= 0xc2 && byte <= 0xdf)
        return { 2, 0x80, 0xbf };

    if (byte == 0xe0)
        return { 3, 0xa0, 0xbf };

    if (byte == 0xed)
        return { 3, 0x80, 0x9f };

    if (byte >= 0xe1 && byte <= 0xef)
        return { 3, 0x80, 0xbf };

    if (byte == 0xf0)
        return { 4, 0x90, 0xbf };

    if (byte >= 0xf1 && byte <= 0xf3)
        return { 4, 0x80, 0xbf };

    if (byte == 0xf4)
        return { 4, 0x80, 0x8f };

    return { 0, 0, 0 };
}
} // namespace

bool isWholeUtf8 (const char* text, size_t numBytes)
{
    const auto* bytes = reinterpret_cast<const juce::uint8*> (text);

    for (size_t i = 0; i < numBytes;)
    {
        if (bytes[i] < 0x80)
        {
            ++i;
            continue;
        }

        const auto lead = leadOf (bytes[i]);

        if (lead.length == 0 || numBytes - i < lead.length || bytes[i + 1] < lead.lowestSecond
            || bytes[i + 1] > lead.highestSecond)
            return false;

        for (size_t k = 2; k < lead.length; ++k)
            if (! isContinuation (bytes[i + k]))
                return false;

        i += lead.length;
    }

    return true;
}

bool isWholeUtf8 (const juce::String& text)
{
    // The bytes up to the terminator, counted as bytes: a character count would walk the broken text.
    const auto* raw = text.toRawUTF8();
    return isWholeUtf8 (raw, std::strlen (raw));
}

} // namespace tarnwick
