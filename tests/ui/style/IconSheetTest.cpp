/*
 * Draws the whole icon set under two base colours and requires each icon to leave a visible mark
 * on the theme's background. Every theme also yields a numbered contact sheet, held in memory. If
 * an environment variable names a file, the two sheets are stacked into one PNG for a person to
 * look at; otherwise nothing is written.
 */
#include "ui/style/StyleSheet.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tarnwick;
using Id = theme::IconId;

namespace
{

constexpr int columns = 13;
constexpr int cell = 72;
constexpr int iconSize = 44;

/** One panel of the contact sheet: every icon of the style sheet on its background, numbered. */
juce::Image drawContactSheet (const StyleSheet& sheet, juce::Colour background)
{
    // Rounds up so that a partly filled last row still gets its space: 91 icons give 103 / 13 = 7
    // rows, and 92 would give 104 / 13 = 8.
    const int rows = (theme::numIcons + columns - 1) / columns;
    juce::Image image (juce::Image::ARGB, columns * cell, rows * cell, true);
    juce::Graphics g (image);
    g.fillAll (background);
    g.setFont (juce::Font (juce::FontOptions (sheet.getTypefaces().regular).withHeight (11.0f)));

    for (int i = 0; i < theme::numIcons; ++i)
    {
        // Icons fill the sheet row by row: index 14 lies in column 1 of row 1, so its cell starts
        // at (72, 72).
        const juce::Rectangle<int> area ((i % columns) * cell, (i / columns) * cell, cell, cell);
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        g.drawRect (area);
        g.setColour (juce::Colours::white.withAlpha (0.6f));
        g.drawText (juce::String (i), area.withTrimmedTop (cell - 16), juce::Justification::centred);

        // Centring leaves 14 px above the icon and the shift makes that 8, so the icon ends at 52.
        // The number starts at 72 - 16 = 56 and stays clear of it.
        const auto iconArea = area.toFloat().withSizeKeepingCentre (iconSize, iconSize).translated (0, -6);
        sheet.getIcon ((Id) i).drawWithin (g, iconArea, juce::RectanglePlacement::centred, 1.0f);
    }

    return image;
}

/** Pixels of one icon drawn alone that differ from the background. */
int visiblePixels (const juce::DrawablePath& icon, juce::Colour background)
{
    juce::Image image (juce::Image::ARGB, iconSize, iconSize, true);
    {
        // The inner scope destroys the graphics context before the pixels are read, so that all
        // drawing has reached the image.
        juce::Graphics g (image);
        g.fillAll (background);
        icon.drawWithin (g, image.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
    }

    int count = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) != background)
                ++count;

    return count;
}

} // namespace

// Set TARNWICK_ICON_SHEET to a PNG file name to keep the contact sheet and look at it. Icons 63 and 75 are
// random on every rebuild, so no picture comparison includes them.
TEST (IconSheet, EveryIconShowsOnDarkAndLightThemes)
{
    StyleSheet sheet;
    std::vector<juce::Image> panels;

    for (auto base : { getDefaultBaseColour(), juce::Colour (0xff3366cc) })
    {
        sheet.setBaseColour (base);
        // Looked up again after each change of base colour, because the pixel count is only
        // meaningful against the background of the current theme.
        const auto background = sheet.findColour (StyleSheet::backgroundColourId);

        for (int i = 0; i < theme::numIcons; ++i)
            EXPECT_GT (visiblePixels (sheet.getIcon ((Id) i), background), 20) << "icon " << i;

        panels.push_back (drawContactSheet (sheet, background));
    }

    if (const auto* target = std::getenv ("TARNWICK_ICON_SHEET"))
    {
        // Both panels come from the same icon count and cell size, so twice the height of the
        // first holds them exactly.
        juce::Image sheetImage (juce::Image::ARGB, panels[0].getWidth(), panels[0].getHeight() * 2, true);
        {
            juce::Graphics g (sheetImage);
            g.drawImageAt (panels[0], 0, 0);
            g.drawImageAt (panels[1], 0, panels[0].getHeight());
        }

        // A relative name is resolved against the working directory; getChildFile takes an
        // absolute path as it is.
        juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (target));
        // A JUCE FileOutputStream opens an existing file at its end, so without the deletion a
        // second run would append its PNG to the old one.
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (sheetImage, out));
    }
}
