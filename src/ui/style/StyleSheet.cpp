/*
 * Turns one base colour into the look of the whole interface and publishes the result as a
 * snapshot. setBaseColour drives everything: it derives the palette, writes the sheet's own colour
 * ids, the JUCE scheme and the JUCE widget ids, has the icons built, then publishes. Later steps
 * read what earlier ones stored, so their order matters. The published theme is shared by the
 * process and is withdrawn when the last living sheet is destroyed, which the counter tracks. The
 * free functions at the end reach the sheet through JUCE's default look-and-feel.
 */
#include "StyleSheet.h"

#include <atomic>

namespace tarnwick
{
namespace
{

/** Style sheets alive in the process; the published theme is withdrawn with the last one. */
std::atomic<int> liveStyleSheets { 0 };

} // namespace

StyleSheet::StyleSheet() : typefaces (getSharedTypefaces())
{
    ++liveStyleSheets;
    // Has to be set before setBaseColour, whose widget step looks this id up for the text of the
    // front tab.
    setColour (highlightColourId, juce::Colours::goldenrod);
    setBaseColour (getDefaultBaseColour());

    // Without a regular typeface JUCE's default sans serif stays in use.
    if (typefaces->regular != nullptr)
        setDefaultSansSerifTypeface (typefaces->regular);
}

StyleSheet::~StyleSheet()
{
    // The decrement and its result are one atomic step, so only the destructor that brings the
    // count to 0 withdraws the theme. With two sheets alive, the first to go leaves it in place.
    if (--liveStyleSheets == 0)
        withdrawTheme();
}

// Own colours come before widget colours, because applyWidgetColours looks up ids such as
// textColourId and shade2ColourId. Publishing comes last, because it copies the finished colours
// and icons; a step added after it would be missing from the snapshot until the next call.
void StyleSheet::setBaseColour (juce::Colour colour)
{
    // Transparency in the given colour is dropped, so the palette is derived from an opaque base.
    palette.base = colour.withAlpha (1.0f);
    derivePalette();
    applyOwnColours();
    applySchemeColours();
    buildIcons();
    applyWidgetColours();
    publishTheme();
}

void StyleSheet::derivePalette()
{
    // The namespace is needed: inside the class the plain name finds this member, which takes no
    // argument. The whole palette is replaced, so a value set by hand in any other field is lost
    // here.
    palette = tarnwick::derivePalette (palette.base);
}

void StyleSheet::applyOwnColours()
{
    for (const auto& [id, colour] : getOwnColours (palette))
        setColour (id, colour);
}

/** Only the scheme entries change: the JUCE ids that LookAndFeel_V4 derived from its scheme when it was made
    are not derived again, so only JUCE code that reads the scheme itself sees these. */
void StyleSheet::applySchemeColours()
{
    using Scheme = juce::LookAndFeel_V4::ColourScheme;
    // This is a reference, so the entries change in place. Going through setColourScheme instead
    // would make JUCE set its widget colours afresh and overwrite ids already set on this sheet.
    auto& scheme = getCurrentColourScheme();
    scheme.setUIColour (Scheme::windowBackground, palette.background);
    scheme.setUIColour (Scheme::widgetBackground, palette.background);
    scheme.setUIColour (Scheme::menuText, palette.text);
    // The default text and fill and the menu background are fixed colours that do not follow the
    // base colour.
    scheme.setUIColour (Scheme::defaultText, juce::Colours::yellow);
    scheme.setUIColour (Scheme::defaultFill, juce::Colours::green);
    scheme.setUIColour (Scheme::menuBackground, juce::Colours::green);
}

void StyleSheet::applyWidgetColours()
{
    const auto& p = palette;
    // Reads the colour this sheet holds for an id at this moment, as opposed to p, which gives the
    // palette entry directly.
    const auto find = [this] (int id) { return findColour (id); };
    const auto none = juce::Colours::transparentBlack;

    // The whole table is computed before the loop below stores anything, so no look-up in it sees
    // a colour set by another row. withBrightness sets an absolute level: 0.8 gives the same
    // brightness for a dark and a light base. withMultipliedBrightness, brighter and darker start
    // from the palette's own level, so they follow the base colour.
    const std::pair<int, juce::Colour> widgetColours[] = {
        { juce::TextEditor::backgroundColourId, p.background },
        { juce::TextEditor::textColourId, p.text },
        { juce::TextEditor::highlightColourId, p.text.withAlpha (0.4f) },
        { juce::TextEditor::highlightedTextColourId, p.text },
        { juce::TextEditor::outlineColourId, p.shade2 },
        { juce::TextEditor::focusedOutlineColourId, p.shade3 },
        { juce::CaretComponent::caretColourId, p.text },

        { juce::Label::backgroundColourId, p.background },
        { juce::Label::textColourId, p.text },
        { juce::Label::outlineColourId, none },

        { juce::ListBox::backgroundColourId, p.dark },
        { juce::ListBox::outlineColourId, p.shade3 },
        { juce::ListBox::textColourId, p.text },

        { juce::PopupMenu::backgroundColourId, p.dark.withAlpha (0.99f) },
        { juce::PopupMenu::textColourId, p.text },
        { juce::PopupMenu::headerTextColourId, p.text.brighter (0.4f) },
        { juce::PopupMenu::highlightedBackgroundColourId, p.shade3.withAlpha (0.5f) },
        { juce::PopupMenu::highlightedTextColourId, p.text.brighter (0.4f) },

        { juce::ComboBox::backgroundColourId, p.dark.withAlpha (0.66f) },
        { juce::ComboBox::textColourId, find (textColourId).withBrightness (0.8f) },
        { juce::ComboBox::outlineColourId, p.shade3 },
        { juce::ComboBox::buttonColourId, p.shade3 },
        { juce::ComboBox::arrowColourId, find (shade2ColourId) },

        { juce::ScrollBar::backgroundColourId, none },
        { juce::ScrollBar::thumbColourId, p.shade2 },
        { juce::ScrollBar::trackColourId, none },

        { juce::Slider::backgroundColourId, find (graphBackgroundColourId) },
        { juce::Slider::thumbColourId, find (backgroundColourId).withBrightness (0.8f) },
        { juce::Slider::trackColourId, find (backgroundColourId).withBrightness (0.66f) },
        { juce::Slider::rotarySliderFillColourId, p.shade1.brighter (0.4f) },
        { juce::Slider::rotarySliderOutlineColourId, p.shade1.brighter (0.4f) },
        { juce::Slider::textBoxTextColourId, find (textColourId).darker (0.4f).withAlpha (0.85f) },
        { juce::Slider::textBoxBackgroundColourId, find (backgroundColourId).darker (0.4f).withAlpha (0.85f) },
        { juce::Slider::textBoxHighlightColourId, find (textColourId).darker (0.4f).withAlpha (0.85f) },
        { juce::Slider::textBoxOutlineColourId, find (shade2ColourId).darker (0.4f).withAlpha (0.85f) },

        { juce::TextButton::buttonColourId, p.shade2.withAlpha (0.5f) },
        { juce::TextButton::buttonOnColourId, p.shade2 },
        { juce::TextButton::textColourOffId, p.text.withMultipliedBrightness (0.8f) },
        { juce::TextButton::textColourOnId, p.text },

        { juce::TreeView::backgroundColourId, p.shade1 },
        { juce::TreeView::selectedItemBackgroundColourId, p.shade2 },
        { juce::TreeView::oddItemsColourId, p.shade1.withRotatedHue (0.02f) },
        { juce::TreeView::evenItemsColourId, p.shade1.withRotatedHue (-0.02f) },

        { juce::DirectoryContentsDisplayComponent::highlightColourId, p.shade1 },
        { juce::DirectoryContentsDisplayComponent::textColourId, p.text.withBrightness (0.8f) },
        { juce::FileChooserDialogBox::titleTextColourId, p.text },
        { juce::FileSearchPathListComponent::backgroundColourId, p.shade2 },

        { juce::AlertWindow::backgroundColourId, p.background },
        { juce::AlertWindow::textColourId, p.text },
        { juce::AlertWindow::outlineColourId, p.shade2 },
        { juce::ProgressBar::backgroundColourId, p.background },
        { juce::ResizableWindow::backgroundColourId, p.shade2 },
        { juce::DocumentWindow::textColourId, p.text },

        { juce::TabbedButtonBar::tabOutlineColourId, p.shade1 },
        { juce::TabbedButtonBar::tabTextColourId, find (textColourId) },
        { juce::TabbedButtonBar::frontOutlineColourId, p.shade1.withMultipliedBrightness (1.3f) },
        { juce::TabbedButtonBar::frontTextColourId, find (highlightColourId) },
        { juce::TabbedComponent::backgroundColourId, none },
        { juce::TabbedComponent::outlineColourId, none },

        { juce::MidiKeyboardComponent::whiteNoteColourId, p.shade2.withBrightness (0.75f) },
        { juce::MidiKeyboardComponent::blackNoteColourId, p.shade2.withBrightness (0.1f) },
        { juce::MidiKeyboardComponent::keySeparatorLineColourId, p.dark.withAlpha (0.5f) },
        { juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId, p.accent.withAlpha (0.4f) },
        { juce::MidiKeyboardComponent::keyDownOverlayColourId, p.accent.withAlpha (0.7f) },
        { juce::MidiKeyboardComponent::shadowColourId, p.dark.withAlpha (0.5f) },
        { juce::KeyboardComponentBase::upDownButtonBackgroundColourId, p.shade1 },
        { juce::KeyboardComponentBase::upDownButtonArrowColourId, p.text },

        { juce::TooltipWindow::backgroundColourId, p.background },
        { juce::TooltipWindow::textColourId, p.text },
        { juce::TooltipWindow::outlineColourId, p.text },
        { juce::HyperlinkButton::textColourId, find (linkColourId) },
    };

    // These are defaults for components that use this sheet: a colour set on a component itself
    // still wins. Storing them repaints nothing, so components already on screen show them when
    // they are next drawn.
    for (const auto& [id, colour] : widgetColours)
        setColour (id, colour);
}

void StyleSheet::publishTheme()
{
    // A new object is made for each publication, so a snapshot handed out earlier is never altered
    // by a later change of base colour.
    auto snapshot = std::make_shared<ThemeSnapshot>();
    snapshot->palette = palette;

    // The range includes both ends, so the snapshot's arrays need lastColourId - firstColourId + 1
    // entries; the first id lands at index 0.
    for (int id = theme::firstColourId; id <= theme::lastColourId; ++id)
    {
        const auto index = (size_t) (id - theme::firstColourId);
        // JUCE's findColour asserts and returns black for an id that was never set. The flag is
        // recorded for each id, so an unset one can be told from a real black.
        snapshot->colourIsSet[index] = isColourSpecified (id);

        if (snapshot->colourIsSet[index])
            snapshot->colours[index] = findColour (id);
    }

    snapshot->icons = iconDrawings;
    // The namespace selects the free function over this member of the same name. The snapshot is
    // moved out, so it must be complete by this line.
    tarnwick::publishTheme (std::move (snapshot));
}

StyleSheet* findDefaultStyleSheet()
{
    // Casting the address gives null when another kind of look-and-feel is the default; casting
    // the reference would throw instead.
    return dynamic_cast<StyleSheet*> (&juce::LookAndFeel::getDefaultLookAndFeel());
}

// The caller does not own the drawing it gets. Null means that the default look-and-feel is not a
// StyleSheet, so the result has to be tested before use.
const juce::DrawablePath* findStyleIcon (theme::IconId icon)
{
    if (auto* sheet = findDefaultStyleSheet())
        return &sheet->getIcon (icon);

    return nullptr;
}

} // namespace tarnwick
