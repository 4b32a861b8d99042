/*
 * Checks that the font files in the source tree are the ones compiled into the style sheet, and
 * that font requests end up at those two faces. The first tests compare raw bytes and face names;
 * the later ones send fonts with various families and styles through getTypefaceForFont. The last
 * test installs a sheet as the global default look and feel, so it has to undo that before it
 * ends.
 */
#include "ui/style/StyleSheet.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace
{

// The path starts at a directory fixed when the tests are built, so the result does not depend on
// the working directory of the run.
juce::File fontFile (const char* name)
{
    return juce::File (TARNWICK_SOURCE_DIR).getChildFile ("assets/fonts").getChildFile (name);
}

/** True when the embedded bytes are those of the committed file. */
bool embedsFile (StyleSheet::EmbeddedFont embedded, const juce::File& file)
{
    juce::MemoryBlock onDisk;
    // The order matters: a failed load, a null pointer or differing sizes end the test before
    // memcmp, which therefore never reads past either buffer.
    return file.loadFileAsData (onDisk) && embedded.data != nullptr && onDisk.getSize() == embedded.size
           && std::memcmp (onDisk.getData(), embedded.data, embedded.size) == 0;
}

juce::Font fontOf (const juce::String& family, float height, int styleFlags)
{
    return juce::Font (juce::FontOptions (family, height, styleFlags));
}

} // namespace

// The committed font files, embedded unchanged.
TEST (Fonts, BothCommittedPoppinsFilesAreEmbeddedByteForByte)
{
    EXPECT_TRUE (embedsFile (StyleSheet::getEmbeddedFont (false), fontFile ("Poppins_600SemiBold.ttf")));
    EXPECT_TRUE (embedsFile (StyleSheet::getEmbeddedFont (true), fontFile ("Poppins_600SemiBold_Italic.ttf")));
    EXPECT_EQ (StyleSheet::getEmbeddedFont (false).size, 155232u);
    EXPECT_EQ (StyleSheet::getEmbeddedFont (true).size, 178584u);
    EXPECT_TRUE (fontFile ("LICENSE_FONT").loadFileAsString().contains ("SIL Open Font License, Version 1.1"));
}

TEST (Fonts, TheEmbeddedFacesArePoppinsSemiBoldUprightAndItalic)
{
    StyleSheet sheet;
    const auto& faces = sheet.getTypefaces();

    ASSERT_NE (faces.regular, nullptr);
    ASSERT_NE (faces.italic, nullptr);
    EXPECT_EQ (faces.regular->getName(), "Poppins");
    EXPECT_EQ (faces.regular->getStyle(), "SemiBold");
    EXPECT_EQ (faces.italic->getName(), "Poppins");
    EXPECT_EQ (faces.italic->getStyle(), "SemiBold Italic");
}

TEST (Fonts, ABold20PointRequestOfAnyFamilyGetsTheRegularFace)
{
    StyleSheet sheet;
    // The family is a name the style sheet does not embed, which shows that the requested family
    // has no say in the choice of face.
    const auto font = fontOf ("Liberation Serif", 20.0f, juce::Font::bold);

    EXPECT_EQ (sheet.getTypefaceForFont (font), sheet.getTypefaces().regular);
}

TEST (Fonts, ItalicOrObliqueInTheStyleGetsTheItalicFace)
{
    StyleSheet sheet;
    const auto italic = sheet.getTypefaces().italic;

    EXPECT_EQ (sheet.getTypefaceForFont (fontOf ("Any", 14.0f, juce::Font::italic)), italic);
    EXPECT_EQ (sheet.getTypefaceForFont (juce::Font (juce::FontOptions ("Any", "Bold Oblique", 14.0f))), italic);
    // "Obliquely" contains "Oblique" but gets the regular face, so a plain substring search for
    // the style name would fail here.
    EXPECT_EQ (sheet.getTypefaceForFont (juce::Font (juce::FontOptions ("Any", "Obliquely", 14.0f))),
               sheet.getTypefaces().regular);
}

TEST (Fonts, StyleSheetsShareOnePairOfFaces)
{
    // Both sheets are alive at the same time, and the pointers are compared, so equal but
    // separately loaded faces would not pass.
    auto first = std::make_unique<StyleSheet>();
    auto second = std::make_unique<StyleSheet>();

    EXPECT_EQ (first->getTypefaces().regular, second->getTypefaces().regular);
    EXPECT_EQ (first->getTypefaces().italic, second->getTypefaces().italic);
}

TEST (Fonts, TextInTheDefaultStyleSheetIsSetInPoppinsAtTheRequestedHeight)
{
    StyleSheet sheet;
    juce::LookAndFeel::setDefaultLookAndFeel (&sheet);
    // JUCE caches typefaces by name and style. Without this a face resolved before the sheet
    // became the default could be returned.
    juce::Typeface::clearTypefaceCache();

    const auto font = fontOf ("Liberation Serif", 20.0f, juce::Font::bold);
    EXPECT_EQ (font.getTypefacePtr(), sheet.getTypefaces().regular);
    EXPECT_FLOAT_EQ (font.getHeight(), 20.0f);

    // The sheet is a local object, so the default is reset before it is destroyed. The second
    // clearing keeps its faces from being found in the cache by later tests.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    juce::Typeface::clearTypefaceCache();
}
