#include "core/platform/OutsideXml.h"

#include <gtest/gtest.h>

#include <string>

using namespace tarnwick;

TEST (OutsideXml, ParsesWholeDocumentsAndRefusesTextThatTheReaderWouldWalkPast)
{
    const juce::TemporaryFile temp (".xml");

    struct Case
    {
        std::string bytes;
        bool textParses, fileParses;
    };

    const Case cases[] = {
        { "<KNOWNPLUGINS><PLUGIN name=\"Zw\xc3\xb6lf\"/></KNOWNPLUGINS>", true, true },
        // A damaged plug-in list or preset: a lead byte before the closing quote, or the text cut inside a
        // character. JUCE keeps such file text as it is, and its reader would step past the end.
        { "<PRESET name=\"\xc3\"/>", false, false },
        { "<KNOWNPLUGINS><PLUGIN name=\"Zw\xc3", false, false },
        // Bytes that are no UTF-8 at all: a file is read as the legacy single-byte text it then is.
        { "<PRESET name=\"\xff\xfe\"/>", false, true },
    };

    for (const auto& c : cases)
    {
        const auto text = juce::String::fromUTF8 (c.bytes.data(), (int) c.bytes.size());
        EXPECT_EQ (parseOutsideXml (text) != nullptr, c.textParses) << c.bytes;

        ASSERT_TRUE (temp.getFile().replaceWithData (c.bytes.data(), c.bytes.size()));
        EXPECT_EQ (parseOutsideXml (temp.getFile()) != nullptr, c.fileParses) << c.bytes;
    }

    EXPECT_EQ (parseOutsideXml (juce::File ("/nonexistent/plugins.xml")), nullptr);
}
