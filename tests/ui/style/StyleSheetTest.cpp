/*
 * Checks how StyleSheet turns one base colour into the colours that widgets look up. A test sets
 * the base, takes the palette derived from it and compares colours found by id with palette
 * entries or fixed colours, so most expectations follow the palette instead of repeating its
 * numbers. Two tests also replace the process-wide default look-and-feel, which any component
 * without one of its own uses.
 */
#include "ui/style/StyleSheet.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using Scheme = juce::LookAndFeel_V4::ColourScheme;

namespace
{

// Two opaque bases far apart in brightness: the strongest channel is 0xcc, or 0.8, in the first
// and 0x33, or 0.2, in the second.
const juce::Colour lightBase { 0xff3366cc };
const juce::Colour darkBase { 0xff003300 };

/** The style sheet's own colour ids and their values. */
std::map<int, juce::uint32> ownColours (const StyleSheet& sheet)
{
    std::map<int, juce::uint32> colours;

    // Both ends of the id range are included. Ids without a colour are skipped first, since JUCE's
    // findColour asserts on an id that nobody has set and returns black. Plain ARGB integers make
    // two of these maps easy to compare.
    for (int id = theme::firstColourId; id <= theme::lastColourId; ++id)
        if (sheet.isColourSpecified (id))
            colours[id] = sheet.findColour (id).getARGB();

    return colours;
}

} // namespace

TEST (StyleSheet, ANewStyleSheetIsThemedFromTheDefaultBase)
{
    // No base is set here, so the constructor alone must have applied the theme.
    StyleSheet sheet;
    const auto expected = derivePalette (getDefaultBaseColour());

    EXPECT_EQ (sheet.findColour (StyleSheet::baseColourId), getDefaultBaseColour());
    EXPECT_EQ (sheet.findColour (StyleSheet::backgroundColourId), expected.background);
    EXPECT_EQ (sheet.findColour (StyleSheet::highlightColourId), juce::Colours::goldenrod);
}

TEST (StyleSheet, SetsExactlyTheOwnIdsOfThePart)
{
    StyleSheet sheet;
    // The comparison fails for a missing id as well as for an extra one: 10003, 10004, 10011 to
    // 10016, 10018, 10019 and 10022 must stay without a colour. An id added to the style sheet
    // within the range has to be added here too.
    const std::set<int> expected { 10000, 10001, 10002, 10005, 10006, 10007, 10008, 10009, 10010, 10017, 10020, 10021,
                                   10023, 10024, 10025, 10026, 10027, 10028, 10029, 10030, 10031, 10032, 10033, 10034 };
    std::set<int> set;

    for (const auto& entry : ownColours (sheet))
        set.insert (entry.first);

    EXPECT_EQ (set, expected);
}

TEST (StyleSheet, ARethemeReplacesTheOwnColoursButKeepsTheHighlight)
{
    StyleSheet sheet;
    // Pink differs from the goldenrod a new sheet starts with, so finding it after the retheme
    // shows that it was kept and not set afresh. It must be set before the base colour.
    sheet.setColour (StyleSheet::highlightColourId, juce::Colours::pink);
    sheet.setBaseColour (darkBase);
    // Taken after setBaseColour, as the palette belongs to the current base.
    const auto p = sheet.getPalette();

    EXPECT_EQ (sheet.findColour (StyleSheet::textColourId), p.text);
    EXPECT_EQ (sheet.findColour (StyleSheet::dimTextColourId), p.dimText);
    EXPECT_EQ (sheet.findColour (StyleSheet::titleTextColourId), p.text);
    // Halfway between text and accent. In interpolatedWith 0 gives the first colour and 1 the
    // second, so the link colour below is the fixed blue moved three tenths of the way towards the
    // text.
    EXPECT_EQ (sheet.findColour (StyleSheet::accentTextColourId), p.text.interpolatedWith (p.accent, 0.5f));
    EXPECT_EQ (sheet.findColour (StyleSheet::darkShade1ColourId), p.shade1.darker (0.4f));
    EXPECT_EQ (sheet.findColour (StyleSheet::linkColourId), juce::Colour (0xffaaaaee).interpolatedWith (p.text, 0.3f));
    EXPECT_EQ (sheet.findColour (StyleSheet::groupBackgroundColourId), p.background);
    EXPECT_EQ (sheet.findColour (StyleSheet::yellowColourId), juce::Colours::yellow);
    EXPECT_EQ (sheet.findColour (StyleSheet::highlightColourId), juce::Colours::pink);
}

TEST (StyleSheet, WidgetsTakeThePalette)
{
    StyleSheet sheet;
    sheet.setBaseColour (lightBase);
    const auto p = sheet.getPalette();

    EXPECT_EQ (sheet.findColour (juce::ResizableWindow::backgroundColourId), p.shade2); // set twice, shade 2 last
    EXPECT_EQ (sheet.findColour (juce::TreeView::backgroundColourId), p.shade1);        // set twice, shade 1 last
    EXPECT_EQ (sheet.findColour (juce::PopupMenu::backgroundColourId), p.dark.withAlpha (0.99f));
    // withBrightness replaces the brightness and does not scale it, so this text has 0.8 however
    // bright the palette's text is.
    EXPECT_EQ (sheet.findColour (juce::ComboBox::textColourId), p.text.withBrightness (0.8f));
    EXPECT_EQ (sheet.findColour (juce::Slider::backgroundColourId), p.dark);
    EXPECT_EQ (sheet.findColour (juce::Slider::textBoxOutlineColourId), p.shade2.darker (0.4f).withAlpha (0.85f));
    EXPECT_EQ (sheet.findColour (juce::TabbedButtonBar::frontTextColourId), juce::Colours::goldenrod);
    EXPECT_EQ (sheet.findColour (juce::MidiKeyboardComponent::keyDownOverlayColourId), p.accent.withAlpha (0.7f));
    EXPECT_EQ (sheet.findColour (juce::Label::outlineColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (sheet.findColour (juce::HyperlinkButton::textColourId), sheet.findColour (StyleSheet::linkColourId));
}

// Keep: the yellow and green colour-scheme entries.
TEST (StyleSheet, TheColourSchemeKeepsItsYellowTextAndGreenFills)
{
    StyleSheet sheet;
    sheet.setBaseColour (lightBase);
    auto& scheme = sheet.getCurrentColourScheme();

    // Of the five entries checked, this one is compared with the palette; the other four must be
    // fixed colours.
    EXPECT_EQ (scheme.getUIColour (Scheme::windowBackground), sheet.getPalette().background);
    EXPECT_EQ (scheme.getUIColour (Scheme::menuText), juce::Colours::white);
    EXPECT_EQ (scheme.getUIColour (Scheme::defaultText), juce::Colours::yellow);
    EXPECT_EQ (scheme.getUIColour (Scheme::defaultFill), juce::Colours::green);
    EXPECT_EQ (scheme.getUIColour (Scheme::menuBackground), juce::Colours::green);
}

TEST (StyleSheet, ThemingTwiceWithOneColourChangesNothing)
{
    StyleSheet sheet;
    sheet.setBaseColour (darkBase);
    // Kept as a copy for comparison. If a theme were worked out from the colours already set
    // instead of from the base, the second call would shift them again and the maps would differ.
    const auto first = ownColours (sheet);
    // A JUCE widget id, which ownColours does not cover, so it is compared separately.
    const auto firstCombo = sheet.findColour (juce::ComboBox::backgroundColourId);

    sheet.setBaseColour (darkBase);

    EXPECT_EQ (ownColours (sheet), first);
    EXPECT_EQ (sheet.findColour (juce::ComboBox::backgroundColourId), firstCombo);
}

// Keep: one theme for all instances in the process.
TEST (StyleSheet, TheDefaultLookAndFeelIsTheOneThemeOfTheProcess)
{
    StyleSheet sheet;
    // JUCE keeps a plain pointer to the default and does not own it. This sheet is a local, so the
    // default must be reset before the test ends; null brings back JUCE's built-in one.
    juce::LookAndFeel::setDefaultLookAndFeel (&sheet);
    juce::Label first, second;

    // Goes through the default instead of the local variable, to show that both labels, which have
    // no look-and-feel of their own, follow a change made there.
    dynamic_cast<StyleSheet&> (juce::LookAndFeel::getDefaultLookAndFeel()).setBaseColour (darkBase);

    EXPECT_EQ (first.findColour (juce::Label::textColourId), juce::Colours::white.withAlpha (0.9f));
    EXPECT_EQ (second.findColour (StyleSheet::backgroundColourId), derivePalette (darkBase).background);
    EXPECT_EQ (theme::getThemeColour (theme::backgroundColourId), derivePalette (darkBase).background);
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

// What the core calls, through core/shared/Theme.h.
TEST (StyleSheet, TheCoreMakesOneDefaultStyleSheetAndThemesIt)
{
    theme::ensureStyleSheet();
    auto* sheet = dynamic_cast<StyleSheet*> (&juce::LookAndFeel::getDefaultLookAndFeel());
    ASSERT_NE (sheet, nullptr);

    // A second call must keep the sheet that is already installed; a new one would have another
    // address.
    theme::ensureStyleSheet();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), sheet);

    const auto editorGreen = juce::Colours::green.withBrightness (0.2f);
    theme::setBaseColour (editorGreen);
    EXPECT_EQ (sheet->findColour (StyleSheet::baseColourId), editorGreen);
    EXPECT_EQ (theme::getThemeColour (theme::backgroundColourId), derivePalette (editorGreen).background);

    // A sheet installed later takes its place, and the one before goes rather than staying for good, as it
    // would each time the shared data is rebuilt.
    const juce::WeakReference<juce::LookAndFeel> before (sheet);
    theme::installStyleSheet();
    // A weak reference turns null when its object is deleted, so this shows that the old sheet is
    // gone. The plain pointer sheet dangles from installStyleSheet on and must not be used below
    // that call.
    EXPECT_EQ (before.get(), nullptr);
    EXPECT_NE (dynamic_cast<StyleSheet*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}

TEST (StyleSheet, ASmallComboBoxFitsItsLongestItemBesideTheArrow)
{
    StyleSheet sheet;

    for (auto [w, h] : { std::pair { 60, 17 }, std::pair { 200, 24 } })
    {
        juce::ComboBox box;
        box.setLookAndFeel (&sheet);
        box.addItem ("Input", 1);
        box.addItem ("Histogram", 2);
        box.setSize (w, h);
        // Called directly once the box has its size, because the label's place and font depend on
        // it.
        sheet.positionComboBoxText (box, *dynamic_cast<juce::Label*> (box.getChildComponent (0)));

        const auto& label = *dynamic_cast<juce::Label*> (box.getChildComponent (0));
        // The arrow takes a square as wide as the box is high, less one pixel: the label ends at
        // 44 in a box of 60 by 17 and at 177 in one of 200 by 24.
        EXPECT_EQ (label.getRight(), w - h + 1) << "all but the arrow's square";
        // The label draws within 3 pixels of its sides and narrows a text to 70 % at most.
        EXPECT_LE (0.7f * juce::GlyphArrangement::getStringWidth (label.getFont(), "Histogram"),
                   (float) label.getWidth() - 6.0f)
            << w;
        box.setLookAndFeel (nullptr);
    }
}
