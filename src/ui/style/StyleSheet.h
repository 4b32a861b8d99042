#pragma once

#include "core/shared/Theme.h"
#include "ui/style/IconSet.h"
#include "ui/style/Palette.h"
#include "ui/style/ThemeSnapshot.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarnwick
{

/** The look-and-feel of the whole user interface, themed from one base colour.

    One instance is JUCE's default look-and-feel (the shared data makes it), so every widget draws
    through it. `setBaseColour` derives the palette, publishes it under the own colour ids
    10000 to 10034 and about eighty JUCE colour ids, and rebuilds the 91 icons; every piece of
    text is set in the embedded Poppins SemiBold faces. The drawing of the standard widgets
    is added to this class as further overrides.

    JUCE's DeletedAtShutdown list deletes the sheets left at shutdown; `theme::installStyleSheet` deletes the
    one it replaces.

    Threads: the style sheet is used and re-themed on the message thread only. Every re-theme also
    publishes an immutable copy of the colours and icons (`ThemeSnapshot`): other threads read that, through
    `getCurrentTheme` or the core's `theme::getThemeColour` and `theme::getIconPath`, never the members.
    `getSharedTypefaces` and the constructor may run on any thread.
*/
class StyleSheet : public juce::LookAndFeel_V4, public juce::DeletedAtShutdown
{
public:
    using ColourIds = theme::ColourId;
    using enum theme::ColourId;
    using IconId = theme::IconId;

    /** The two embedded faces, shared by every style sheet of the process. */
    struct Typefaces
    {
        juce::Typeface::Ptr regular; ///< Poppins SemiBold: JUCE reads family "Poppins", style "SemiBold"
        juce::Typeface::Ptr italic;  ///< Poppins SemiBold Italic: style "SemiBold Italic"
    };

    /** The bytes of one embedded font file; null when the build embedded none. */
    struct EmbeddedFont
    {
        const void* data = nullptr;
        size_t size = 0;
    };

    StyleSheet();
    ~StyleSheet() override;

    //==============================================================================
    // Palette and colour ids

    /** Re-themes everything from one colour (its alpha is ignored): palette, own colour ids, scheme entries,
        icons and widget colour ids. Repaints nothing: callers repaint their own trees. */
    void setBaseColour (juce::Colour colour);

    const Palette& getPalette() const noexcept { return palette; }

    /** The values that the editor stores as "contrast" and "sat" when it closes. */
    float getContrast() const noexcept { return Palette::contrast; }
    float getSaturation() const noexcept { return palette.saturation; }

    /** The theme as last published by any style sheet of the process (the default theme while none lives):
        an immutable copy for any thread. */
    static std::shared_ptr<const ThemeSnapshot> getCurrentTheme() { return tarnwick::getCurrentTheme(); }

    //==============================================================================
    // Fonts

    /** The process-wide pair of typefaces, made when no live pair exists. Any thread. */
    static std::shared_ptr<Typefaces> getSharedTypefaces();

    /** The embedded font file of the regular or the italic face. */
    static EmbeddedFont getEmbeddedFont (bool italic);

    /** Every request gets one of the two faces: the italic one when the font is italic ("Italic" or "Oblique"
        in its style), whatever its name, weight or size. */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    const Typefaces& getTypefaces() const noexcept { return *typefaces; }

    //==============================================================================
    // Drawing of the standard widgets (StyleSheetWidgets.cpp)

    /** Every button background: the component's button colours, a vertical fade and rounded corners, or
        a plain rectangle when its property "square" is true. The property "alwaysOn", by its presence alone,
        draws the on colour. */
    static void paintButtonBackground (juce::Graphics& g, juce::Component& button, bool highlighted, bool down,
                                       bool on);

    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                        bool isMouseDown) override;
    int getDefaultScrollbarWidth() override { return 10; }
    void playAlertSound() override {}

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;
    void drawDrawableButton (juce::Graphics&, juce::DrawableButton&, bool shouldDrawButtonAsHighlighted,
                             bool shouldDrawButtonAsDown) override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    void drawTreeviewPlusMinusBox (juce::Graphics&, const juce::Rectangle<float>& area, juce::Colour backgroundColour,
                                   bool isOpen, bool isMouseOver) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    /** The text takes all but the arrow's square, in a font small enough for the longest item. */
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                                juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;
    void drawResizableFrame (juce::Graphics&, int w, int h, const juce::BorderSize<int>&) override;

    int getTabButtonBestWidth (juce::TabBarButton&, int tabDepth) override;

    void drawTableHeaderBackground (juce::Graphics&, juce::TableHeaderComponent&) override;
    void drawTableHeaderColumn (juce::Graphics&, juce::TableHeaderComponent&, const juce::String& columnName,
                                int columnId, int width, int height, bool isMouseOver, bool isMouseDown,
                                int columnFlags) override;

    /** The text that a label shows: masked with one "*" a character when the label's name contains
        "password", unless the text is one of the field hints "password" and "password (confirm)". */
    static juce::String getShownLabelText (const juce::Label& label);

    //==============================================================================
    // Icons. Public members, read-only by convention, rebuilt in place on every re-theme, so
    // references stay valid. Message thread only: other threads take copies from the current theme.

    juce::DrawablePath& getIcon (IconId icon);
    const juce::DrawablePath& getIcon (IconId icon) const;

    juce::DrawablePath powerOffIcon, powerOnIcon, liveIcon, recordOffIcon, recordOnIcon;              // 0 to 4
    juce::DrawablePath automateOffIcon, automateOnIcon, layersIcon, playIcon, pauseIcon;              // 5 to 9
    juce::DrawablePath playActiveIcon, playDisabledIcon, targetIcon, stopIcon, crossIcon;             // 10 to 14
    juce::DrawablePath nextIcon, previousIcon, stopActiveIcon, uploadIcon, downloadIcon;              // 15 to 19
    juce::DrawablePath newFolderIcon, shareIcon, trayArrowRightIcon, trayArrowLeftIcon, closeIcon;    // 20 to 24
    juce::DrawablePath cycleGreenIcon, cycleIcon, cycleYellowGreenIcon, ringsWhiteIcon, ringsIcon;    // 25 to 29
    juce::DrawablePath ringsYellowGreenIcon, blockedIcon, blockedRedIcon, rampIcon, rampGoldIcon;     // 30 to 34
    juce::DrawablePath invertIcon, forwardIcon, forwardBlueIcon, backIcon, backBlueIcon;              // 35 to 39
    juce::DrawablePath viewPluginIcon, listIcon, listActiveIcon, menuIcon, copyIcon;                  // 40 to 44
    juce::DrawablePath copyActiveIcon, arrowUpIcon, arrowRightIcon, arrowUpActiveIcon, arrowDownIcon; // 45 to 49
    juce::DrawablePath arrowDownActiveIcon, homeIcon, homeActiveIcon, starIcon, midiIcon;             // 50 to 54
    juce::DrawablePath speakerIcon, gridIcon, plusIcon, smallCrossIcon, diagonalArrowIcon;            // 55 to 59
    juce::DrawablePath folderIcon, documentIcon, gemIcon, fadersIcon, lockIcon;                       // 60 to 64
    juce::DrawablePath priceIcon, tickIcon, searchIcon, zoomInIcon, cameraIcon;                       // 65 to 69
    juce::DrawablePath cloudIcon, pagesIcon, userIcon, adsrIcon, mixerIcon;                           // 70 to 74
    juce::DrawablePath noiseIcon, lfoIcon, coloursIcon, settingsIcon, linkIcon;                       // 75 to 79
    juce::DrawablePath reloadIcon, stepSequencerIcon, envelopeFollowerIcon, modMixIcon, lowPassIcon;  // 80 to 84
    juce::DrawablePath highPassIcon, bandPassIcon, notchIcon, lowShelfIcon, highShelfIcon, peakIcon;  // 85 to 90

private:
    void derivePalette();
    void applyOwnColours();
    void applySchemeColours();
    void buildIcons();
    void applyWidgetColours();
    void publishTheme();

    std::shared_ptr<Typefaces> typefaces;
    Palette palette;
    IconDrawings iconDrawings; // as last built, for the published copy

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StyleSheet)
};

/** The default look-and-feel as a style sheet; null while the default is another. Message thread. */
StyleSheet* findDefaultStyleSheet();

/** One of the default style sheet's icons; null while the default look-and-feel is another. Message thread. */
const juce::DrawablePath* findStyleIcon (theme::IconId icon);

} // namespace tarnwick
