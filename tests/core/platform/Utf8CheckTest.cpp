#include "core/platform/Utf8Check.h"

#include <gtest/gtest.h>

#include <string>

using namespace tarnwick;

TEST (Utf8Check, TakesWholeTextAndRefusesEveryBrokenSequence)
{
    // Each of one, two, three and four bytes, at their lowest and highest.
    for (const std::string text : { "", "plain/Lead.fx", "\x7f", "\xc2\x80", "zw\xc3\xb6lf", "\xdf\xbf", "\xe0\xa0\x80",
                                    "\xed\x9f\xbf", "\xef\xbf\xbf", "\xf0\x90\x80\x80", "\xf4\x8f\xbf\xbf" })
        EXPECT_TRUE (isWholeUtf8 (text.data(), text.size()))
            << juce::String::toHexString (text.data(), (int) text.size());

    const std::string broken[] = {
        "\x80",             // a continuation with no lead
        "Pre\xff\xff/x",    // bytes that lead nothing
        "\xc3(/x",          // a lead followed by a plain character, which JUCE's own check passes
        "\xc3/",            // ... or by a separator, which JUCE's walks then step over
        "a\xe2\x82",        // cut inside a character
        "\xc0\xaf",         // an overlong "/"
        "\xe0\x80\xaf",     // overlong in three bytes
        "\xf0\x80\x80\xaf", // overlong in four bytes
        "\xed\xa0\x80",     // a surrogate
        "\xf4\x90\x80\x80", // beyond U+10FFFF
        "\xf5\x80\x80\x80",
        "\xe2\x28\xa1", // a plain character in the middle of a sequence
        "\xe2\x82\x28",
    };

    for (const auto& text : broken)
        EXPECT_FALSE (isWholeUtf8 (text.data(), text.size()))
            << juce::String::toHexString (text.data(), (int) text.size());

    EXPECT_TRUE (isWholeUtf8 (juce::String (juce::CharPointer_UTF8 ("zw\xc3\xb6lf"))));
    EXPECT_FALSE (isWholeUtf8 (juce::String::fromUTF8 ("\xc3(", 2)));
}
