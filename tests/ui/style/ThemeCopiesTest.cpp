/*
 * Exercises the functions that hand out icon paths and colours by id, from the test's own thread
 * and from others. Each test makes a StyleSheet, whose base colour decides what
 * theme::getIconPath, theme::getThemeColour and StyleSheet::getCurrentTheme then give. The cases
 * run from copying during re-themes and holding a theme across one to reading after the sheet is
 * gone and asking for unknown ids.
 */
#include "core/shared/Theme.h"
#include "ui/style/StyleSheet.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tarnwick;
using Id = theme::IconId;

namespace
{

const juce::Colour lightBase { 0xff3366cc };
const juce::Colour darkBase { 0xff003300 };

/** A whole theme: its colour ids, palette and palette-coloured icons agree with one another. */
bool isWhole (const ThemeSnapshot& t)
{
    // The text and background entries are each compared with a second place that holds them, so a
    // theme put together from two base colours shows up as a mismatch between its parts.
    const auto& text = t.palette.text;
    const auto& plus = t.icons[(size_t) Id::plus];
    return t.getColour (theme::textColourId) == text && t.getColour (theme::backgroundColourId) == t.palette.background
           && plus.mainFill.isColour() && plus.mainFill.colour == text
           && t.icons[(size_t) Id::share].mainFill.colour == t.palette.background;
}

} // namespace

// Icons are rebuilt in place on a re-theme while modulators made on the load thread copy their paths.
TEST (ThemeCopies, LoadThreadsCopyWholeIconsAndColoursWhileTheEditorRethemes)
{
    // The loaders use the locals by reference, so all of these must outlive the joins at the end
    // of the test.
    StyleSheet sheet;
    std::atomic<bool> done { false };
    std::atomic<int> copies { 0 }, broken { 0 };

    const auto load = [&]
    {
        while (! done.load())
        {
            // What a modulator and an audio node take when they are constructed.
            for (auto icon : theme::modulatorTypeIcons)
                if (theme::getIconPath (icon).isEmpty())
                    ++broken;

            if (theme::getIconPath (theme::audioNodeMuteIcon).isEmpty()
                || theme::getThemeColour (theme::audioNodeMuteColour) != juce::Colours::yellow
                || ! isWhole (*StyleSheet::getCurrentTheme()))
                ++broken;

            ++copies;
        }
    };

    std::vector<std::thread> loaders;

    for (int i = 0; i < 4; ++i)
        loaders.emplace_back (load);

    // At least 200 re-themes, and more until 100 copies are made, so slow-starting loaders still
    // overlap with the changes.
    for (int i = 0; i < 200 || copies.load() < 100; ++i)
        sheet.setBaseColour (i % 2 == 0 ? lightBase : darkBase);

    done = true;

    // The joins come before the counters are read, and destroying a thread that is still joinable
    // would end the process.
    for (auto& loader : loaders)
        loader.join();

    EXPECT_EQ (broken.load(), 0);
    EXPECT_GE (copies.load(), 100);
}

TEST (ThemeCopies, AHeldThemeStaysAsItWasAfterARetheme)
{
    StyleSheet sheet;
    sheet.setBaseColour (lightBase);
    const auto held = StyleSheet::getCurrentTheme();
    // A copy of the path by value, so a later rebuild of the held icon in place would show as a
    // difference.
    const auto faders = held->icons[(size_t) Id::faders].path;

    sheet.setBaseColour (darkBase);

    EXPECT_EQ (held->palette.base, lightBase);
    EXPECT_EQ (held->icons[(size_t) Id::faders].path, faders);
    EXPECT_EQ (StyleSheet::getCurrentTheme()->palette.base, darkBase);
    EXPECT_EQ (theme::getThemeColour (theme::shade2ColourId), derivePalette (darkBase).shade2);
}

TEST (ThemeCopies, TheCopiesEqualTheStyleSheetsOwnIconsAndColours)
{
    StyleSheet sheet;
    sheet.setBaseColour (darkBase);

    for (int i = 0; i < theme::numIcons; ++i)
        EXPECT_EQ (theme::getIconPath ((Id) i), sheet.getIcon ((Id) i).getPath()) << "icon " << i;

    for (int id = theme::firstColourId; id <= theme::lastColourId; ++id)
    {
        // Ids in the range that the sheet leaves unset are skipped, as findColour has no colour to
        // give for them.
        if (sheet.isColourSpecified (id))
        {
            EXPECT_EQ (theme::getThemeColour ((theme::ColourId) id), sheet.findColour (id)) << id;
        }
    }
}

TEST (ThemeCopies, WithoutAStyleSheetThreadsReadTheDefaultTheme)
{
    {
        StyleSheet gone;
    } // the theme goes with the last style sheet

    const auto expected = derivePalette (getDefaultBaseColour());
    juce::Colour background;
    juce::Path lfo;
    std::thread reader (
        [&]
        {
            background = theme::getThemeColour (theme::backgroundColourId);
            lfo = theme::getIconPath (Id::lfo);
        });
    // The join makes the reader's writes to the two locals visible here.
    reader.join();

    EXPECT_EQ (background, expected.background);
    EXPECT_FALSE (lfo.isEmpty());
}

TEST (ThemeCopies, UnknownIdsGiveBlackAndAnEmptyPath)
{
    StyleSheet sheet;

    EXPECT_EQ (theme::getThemeColour ((theme::ColourId) 10003), juce::Colours::black);
    EXPECT_EQ (theme::getThemeColour ((theme::ColourId) 42), juce::Colours::black);
    EXPECT_TRUE (theme::getIconPath ((Id) 91).isEmpty());
    // The lower end needs its own check: -1 turned into an unsigned index would be a huge number.
    EXPECT_TRUE (theme::getIconPath ((Id) -1).isEmpty());
}
