/*
 * Paints the standard JUCE widgets in the theme's colours. JUCE calls the overrides with a widget
 * and its geometry; they look colours up through the widget, where its own settings come first, or
 * directly in the style sheet. The two kinds of button background share one painter, a
 * single-value linear slider draws its track and then calls the thumb method, and the fitting of
 * combo box fonts depends on the margins in drawLabel. No field of the style sheet is written
 * here, but some methods set properties of the widget while drawing it, such as alpha or
 * justification.
 */
#include "StyleSheet.h"

#include <cmath>

namespace tarnwick
{
namespace
{

/** Widgets drift slightly in hue with their place in the parent: 1/15000 of a turn per pixel. */
constexpr float huePerPixel = 1.0f / 15000.0f;

// getX and getY are relative to the parent, so a button at (100, 50) is turned by 150 / 15000, or
// 0.01 of a full turn.
float positionHue (const juce::Component& c)
{
    return (float) (c.getX() + c.getY()) * huePerPixel;
}

juce::Path triangle (juce::Point<float> a, juce::Point<float> b, juce::Point<float> c)
{
    juce::Path p;
    p.addTriangle (a, b, c);
    return p;
}

} // namespace

//==============================================================================
// Buttons

void StyleSheet::paintButtonBackground (juce::Graphics& g, juce::Component& button, bool highlighted, bool down,
                                        bool on)
{
    const int w = button.getWidth();
    const int h = button.getHeight();

    // Also keeps the corner radius positive: at the smallest height drawn, 10, h / 3 - 2 is 3 - 2
    // = 1.
    if (w < 10 || h < 10)
        return;

    const auto& props = button.getProperties();
    auto colour = button.findColour (on || props.contains ("alwaysOn") ? juce::TextButton::buttonOnColourId
                                                                       : juce::TextButton::buttonColourId);

    if (highlighted || down)
        colour = colour.withMultipliedBrightness (1.1f);

    if (! button.isEnabled())
        colour = colour.withMultipliedSaturation (0.33f).withMultipliedAlpha (0.33f).withMultipliedBrightness (0.66f);

    colour = colour.withRotatedHue (positionHue (button));

    // The cap keeps the fill a tint, so what lies behind the button shows through. An opaque
    // colour becomes 0.45; fainter ones keep their alpha.
    if (colour.getFloatAlpha() > 0.45f)
        colour = colour.withAlpha (0.45f);

    // The fade ends at the larger of the height and half the width. A 100 by 20 button fades over
    // 50 pixels and still has 60 % of its alpha at the lower edge; a 30 by 30 one fades out
    // completely.
    g.setGradientFill (
        juce::ColourGradient::vertical (colour, 0.0f, colour.withAlpha (0.0f), (float) juce::jmax (h, w / 2)));

    if (props.contains ("square") && (bool) props["square"])
        g.fillRect (1, 1, juce::jmax (0, w - 2), juce::jmax (0, h - 2));
    else
        g.fillRoundedRectangle (1.0f, 1.0f, (float) (w - 2), (float) (h - 2), (float) (h / 3 - 2));
}

// The colour argument goes unused because the painter looks the colour up itself, which lets the
// alwaysOn property choose the on colour even when the toggle state is off.
void StyleSheet::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool highlighted,
                                       bool down)
{
    paintButtonBackground (g, button, highlighted, down, button.getToggleState());
}

void StyleSheet::drawDrawableButton (juce::Graphics& g, juce::DrawableButton& button, bool highlighted, bool down)
{
    paintButtonBackground (g, button, highlighted, down, button.getToggleState());
}

// Text grows with the button up to a cap of 16, reached at a height of 23: 0.7 * 22 is 15.4, while
// 0.7 * 23 is 16.1.
juce::Font StyleSheet::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return juce::Font (juce::FontOptions (juce::jmin (0.7f * (float) buttonHeight, 16.0f)));
}

void StyleSheet::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool down)
{
    const int w = button.getWidth();
    const int h = button.getHeight();

    if (w < 12 || h < 12)
        return;

    g.setFont (getTextButtonFont (button, h));

    const auto background =
        button.findColour (down ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId);
    auto text = button.findColour (down ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId)
                    .withRotatedHue (positionHue (button));

    if (! button.isEnabled())
        text = text.withAlpha (0.33f).withMultipliedBrightness (0.5f);

    // Off text fades towards the button's colour. The light palettes draw white text on a light ground, where
    // the faded text would be the ground's own colour, so there it keeps its off colour unfaded.
    const bool lightPalette = findColour (baseColourId).getBrightness() >= 0.5f;

    if (! button.getToggleState() && ! lightPalette)
        text = text.interpolatedWith (background, 0.66f);

    g.setColour (text);
    g.drawFittedText (button.getButtonText(), 4, 4, w - 8, h - 8, juce::Justification::centred, 2);
}

// No tick box is drawn: the state shows in the colour that the frame and the text share, gold when
// on and a faint text colour when off. The font stops growing at height 16, where 0.75 * 16 = 12.
void StyleSheet::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto colour = button.getToggleState()
                            ? juce::Colours::gold
                            : button.findColour (textColourId).withAlpha (0.33f).withMultipliedSaturation (0.5f);
    const int w = button.getWidth();
    const int h = button.getHeight();

    g.setColour (colour);
    g.drawRoundedRectangle (1.0f, 1.0f, (float) (w - 2), (float) (h - 2), 5.0f, 0.7f);
    g.setFont (juce::jmin (0.75f * (float) h, 12.0f));
    g.drawFittedText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, 10);
}

//==============================================================================
// Text editors, tree views, menus and combo boxes

void StyleSheet::fillTextEditorBackground (juce::Graphics& g, int, int, juce::TextEditor& editor)
{
    g.fillAll (
        editor.findColour (editor.isEnabled() ? (int) juce::TextEditor::backgroundColourId : (int) shade1ColourId));
}

void StyleSheet::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // Disabled is tested first, so it wins over focus. A read-only editor keeps the plain outline
    // even when focused, since the focus colour marks a field that takes typing.
    if (! editor.isEnabled())
        g.setColour (editor.findColour (juce::TextEditor::outlineColourId).withAlpha (0.5f));
    else if (editor.hasKeyboardFocus (true) && ! editor.isReadOnly())
        g.setColour (editor.findColour (juce::TextEditor::focusedOutlineColourId));
    else
        g.setColour (editor.findColour (juce::TextEditor::outlineColourId));

    g.drawRect (0, 0, width, height, 1);
}

void StyleSheet::drawTreeviewPlusMinusBox (juce::Graphics& g, const juce::Rectangle<float>& area,
                                           juce::Colour backgroundColour, bool isOpen, bool isMouseOver)
{
    auto arrow = isOpen ? triangle ({ 0.0f, 0.0f }, { 1.0f, 0.0f }, { 0.5f, 1.0f })
                        : triangle ({ 0.0f, 0.0f }, { 1.0f, 0.5f }, { 0.0f, 1.0f });
    // Brightness is set last, which brings the arrow to mid grey on light and dark grounds alike;
    // hover therefore shows in the alpha alone.
    const auto colour = backgroundColour.contrasting (1.0f).withAlpha (isMouseOver ? 0.8f : 0.5f).withBrightness (0.5f);
    const juce::Rectangle<float> box (area.getX() + 2.0f, area.getY() + area.getHeight() / 4.0f, area.getWidth() - 4.0f,
                                      area.getHeight() / 2.0f);

    g.setColour (colour);
    g.fillPath (arrow, arrow.getTransformToScaleToFit (box, true));
}

void StyleSheet::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // No component is passed in, so the hue comes from the menu's size: 200 by 300 gives 500 * 1.1
    // / 15000, about 0.037 of a turn.
    const float hue = (float) (width + height) * 1.1f * huePerPixel;
    const auto w = (float) width;
    const auto h = (float) height;
    const auto edge = findColour (backgroundColourId).darker (0.4f).withRotatedHue (hue);

    g.setGradientFill (juce::ColourGradient (findColour (shade1ColourId), 0.0f, 0.0f, edge, w, h, true));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 4.0f);

    const auto frame = findColour (shade3ColourId);
    g.setGradientFill (juce::ColourGradient (frame, 0.0f, 0.0f, frame.withRotatedHue (hue), w, h, true));
    // The half-pixel inset keeps the one-pixel stroke inside the menu; centred on the edge itself,
    // half of it would be clipped away.
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 4.0f, 1.0f);
}

void StyleSheet::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                             const juce::String& sectionName)
{
    const float hue = ((float) area.getX() / 2.0f + (float) area.getY() / 2.0f) * huePerPixel;

    g.setColour (findColour (shade1ColourId).withRotatedHue (hue));
    g.fillRect (area);

    g.setFont (getPopupMenuFont().boldened());
    g.setColour (findColour (juce::PopupMenu::headerTextColourId).withRotatedHue (hue));
    g.drawFittedText (sectionName, area.getX() + 12, area.getY(), area.getWidth() - 16,
                      (int) (0.8f * (float) area.getHeight()), juce::Justification::centredLeft, 1);
}

void StyleSheet::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    const auto w = (float) width;
    const auto h = (float) height;

    g.setColour (box.findColour (juce::ComboBox::backgroundColourId).withAlpha (0.5f));
    g.fillAll();

    const auto frame = box.findColour (shade2ColourId);
    g.setGradientFill (juce::ColourGradient::vertical (frame.withAlpha (0.0f), 0.0f, frame.withAlpha (0.5f), h));
    g.drawRect (0, 0, width, height, 1);

    // Applied on each draw, so it overrides a justification set by the box's owner. Once the label
    // holds this value, setting it again changes nothing and so causes no endless repainting.
    box.setJustificationType (juce::Justification::centred);

    // The arrow lives in a square at the right end with the shorter side as its edge. For a 100 by
    // 20 box m is 20 and o is 80, which puts the tip at (90, 13).
    const float m = juce::jmin (w, h);
    const float o = w - m;
    auto arrowColour = box.findColour (textColourId).withAlpha (0.15f);

    if (! box.isEnabled())
        arrowColour = arrowColour.withMultipliedAlpha (0.3f);

    g.setColour (arrowColour);
    g.fillPath (triangle ({ o + 0.5f * m, 0.65f * m }, { o + 0.7f * m, 0.45f * m }, { o + 0.3f * m, 0.45f * m }));
}

void StyleSheet::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const int w = box.getWidth(), h = box.getHeight();
    // Leaves free the same square that drawComboBox uses for the arrow, so both must change
    // together. A 100 by 20 box gives a label 80 wide and 18 high.
    label.setBounds (1, 1, juce::jmax (0, w - juce::jmin (w, h)), juce::jmax (0, h - 2));

    // drawLabel keeps 3 pixels free at either side and squeezes a text to 70 % before it cuts it short.
    const float room = (float) (label.getWidth() - 6) / 0.7f;
    auto font = getComboBoxFont (box);
    float widest = 0.0f;

    // Measures the whole list rather than the chosen item, so the text size stays the same when
    // another item is chosen.
    for (int i = 0; i < box.getNumItems(); ++i)
        widest = juce::jmax (widest, juce::GlyphArrangement::getStringWidth (font, box.getItemText (i)));

    // A label 60 wide has room for 54 / 0.7, about 77. If the widest item takes 100 at height 15,
    // the height becomes about 11.6. The floor of 9 wins over the fit, so a very long item can
    // still be cut short. A label of 6 pixels or less has no room and keeps its font.
    if (widest > room && room > 0.0f)
        font = font.withHeight (juce::jmax (9.0f, font.getHeight() * room / widest));

    label.setFont (font);
}

//==============================================================================
// Labels

juce::String StyleSheet::getShownLabelText (const juce::Label& label)
{
    const auto text = label.getText();

    // The sign-in forms show their hints "password" and "password (confirm)" in empty fields; every other
    // text of a password field is hidden, even one that contains the word.
    if (! label.getName().containsIgnoreCase ("password") || text == "password" || text == "password (confirm)")
        return text;

    return juce::String::repeatedString ("*", text.length());
}

void StyleSheet::drawLabel (juce::Graphics& g, juce::Label& label)
{
    const int w = label.getWidth();
    const int h = label.getHeight();

    // During editing JUCE lays a text editor over the label, and drawing here as well would show
    // the text twice.
    if (w < 10 || h < 10 || label.isBeingEdited())
        return;

    g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (label.isEnabled() ? 1.0f : 0.25f));
    g.setFont (getLabelFont (label));
    g.drawFittedText (getShownLabelText (label), 3, 3, w - 6, h - 6, label.getJustificationType(),
                      juce::jmax (1, h - 6), label.getMinimumHorizontalScale());
}

//==============================================================================
// Sliders

void StyleSheet::drawLinearSlider (juce::Graphics& g, int x, int y, int, int, float, float minSliderPos,
                                   float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Replaces the area that JUCE passes in with the size of the whole component, so the track of
    // a single-value slider runs from edge to edge.
    const int width = slider.getWidth();
    const int height = slider.getHeight();
    const auto w = (float) width;
    const auto h = (float) height;
    const bool enabled = slider.isEnabled();

    // Dims the component as a whole, its child components included. Setting the alpha it already
    // has does nothing, so drawing does not keep triggering itself.
    slider.setAlpha (enabled ? 1.0f : 0.5f);

    // These sliders show a range, not one value, so the bar and its two end lines come from the
    // positions passed in, and the single thumb below is skipped.
    if (style == juce::Slider::TwoValueHorizontal || style == juce::Slider::TwoValueVertical)
    {
        const float fillAlpha = enabled ? 1.0f : 0.5f;
        const auto text = findColour (textColourId);
        const float top = (float) y + h / 4.0f;
        // On a vertical slider the minimum lies lower and so has the larger y. With the minimum at
        // 80 and the maximum at 30, lo is 30 and span is 50.
        const float lo = juce::jmin (minSliderPos, maxSliderPos);
        const float span = std::abs (maxSliderPos - minSliderPos);

        g.setColour (findColour (graphBackgroundColourId).withAlpha (0.5f * fillAlpha));
        g.fillRoundedRectangle ((float) x, top, w, h / 2.0f, 4.0f);

        g.setColour (text.withAlpha (0.5f * fillAlpha));

        if (style == juce::Slider::TwoValueHorizontal)
            g.fillRoundedRectangle (lo, top, span, h / 2.0f, 4.0f);
        else
            g.fillRoundedRectangle ((float) x + w / 4.0f, lo, w / 2.0f, span, 4.0f);

        g.setColour (enabled ? text : text.withMultipliedBrightness (0.5f));

        for (const float pos : { minSliderPos, maxSliderPos })
        {
            if (style == juce::Slider::TwoValueHorizontal)
                g.drawLine (pos, (float) y, pos, (float) y + h, 3.0f);
            else
                g.drawLine ((float) x, pos, (float) x + w, pos, 3.0f);
        }

        return;
    }

    // The slider's own mapping includes its skew, so a skewed range still fills to the point where
    // the value lies.
    const auto proportion = [&slider] (double value) { return (float) slider.valueToProportionOfLength (value); };
    const float p = proportion (slider.getValue());
    // A range across zero fills from zero outwards. For -12 to 12 without skew, z is 0.5: a value
    // of 6 fills 0.5 to 0.75, and -6 fills 0.25 to 0.5. Other ranges fill from the start.
    const bool bipolar = slider.getMinimum() < 0.0 && slider.getMaximum() > 0.0;
    const float z = bipolar ? proportion (0.0) : 0.0f;
    const float lo = juce::jmin (z, p);
    const float hi = juce::jmax (z, p);
    const bool vertical = slider.isVertical();

    g.setColour (slider.findColour (juce::Slider::backgroundColourId));

    if (vertical)
        g.fillRect (w / 4.0f, 0.0f, w / 2.0f, h);
    else
        g.fillRect (0.0f, h / 4.0f, w, h / 2.0f);

    g.setColour (slider.findColour (juce::Slider::trackColourId));

    // Proportions grow upwards but y grows downwards, so the top edge is h - hi * h. With h 200,
    // lo 0.5 and hi 0.75 the bar starts at 50 and is 50 high.
    if (vertical)
        g.fillRect (w / 4.0f, h - hi * h, w / 2.0f, (hi - lo) * h);
    else
        g.fillRect (lo * w, h / 4.0f, (hi - lo) * w, h / 2.0f);

    drawLinearSliderThumb (g, x, y, width, height, p * (vertical ? h : w), minSliderPos, maxSliderPos, style, slider);
}

void StyleSheet::drawLinearSliderThumb (juce::Graphics& g, int, int y, int width, int height, float sliderPos, float,
                                        float, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (style == juce::Slider::LinearBar)
    {
        g.setColour (juce::Colours::white.withAlpha (0.66f));
        g.drawVerticalLine ((int) sliderPos, (float) (y + 2), (float) (height - 2));
    }

    // Uses x alone, so sliders stacked in one column share a hue; one at x 300 is turned by 330 /
    // 15000 = 0.022.
    const float hue = (float) slider.getX() * 1.1f * huePerPixel;
    const auto shifted = [&slider, hue] (int id) { return slider.findColour (id).withRotatedHue (hue); };
    const auto bg = shifted (backgroundColourId);
    const auto s2 = shifted (shade2ColourId);
    const auto s1 = shifted (shade1ColourId);
    const auto text = shifted (textColourId);
    const auto fh = (float) height;

    if (style == juce::Slider::LinearHorizontal)
    {
        const int hh = height / 2;
        const int q = hh / 2;
        // Keeps the cap inside the component: at 200 by 40, hh is 20, q is 10 and pos stays within
        // 10 to 190. The inner jmax keeps the range valid when the slider is narrower than the
        // cap.
        const int pos = juce::jlimit (q, juce::jmax (q, width - q), (int) sliderPos);
        const auto left = (float) (pos - q);

        juce::ColourGradient cap = juce::ColourGradient::vertical (s2, 0.0f, s1, fh);
        cap.addColour (0.3, bg);
        cap.addColour (0.6, bg);
        g.setGradientFill (cap);
        g.fillRoundedRectangle (left, 0.0f, (float) hh, fh, 6.0f);

        g.setGradientFill (juce::ColourGradient::vertical (bg, 0.0f, s2, fh));

        for (int k = -2; k <= 2; ++k)
        {
            const auto gx = (float) (pos + k * (height / 6));
            g.drawLine (gx, 4.0f, gx, fh - 4.0f, 0.7f);
        }

        g.setGradientFill (
            juce::ColourGradient (text, (float) (pos + q), 0.0f, bg, (float) (pos + q) + fh, 0.0f, true));
        g.drawRoundedRectangle (left, 1.0f, (float) hh, fh - 2.0f, 6.0f, 0.5f);
        return;
    }

    const int t = juce::jmin (width, 35);
    const int u = t / 4;

    // The thumb needs u pixels above and below its centre, and jlimit needs a lower bound that is
    // not above the upper. With t at 35, u is 8 and a height of 16 or less draws no thumb.
    if (u >= height - u)
        return;

    // Worked out from the value because the sliderPos that drawLinearSlider passes for a vertical
    // slider is not flipped: it grows downwards, the value upwards.
    const auto p = (float) slider.valueToProportionOfLength (slider.getValue());
    const int c = (int) juce::jlimit ((float) u, (float) (height - u), (1.0f - p) * fh);
    const auto left = (float) (width / 2 - t / 2);
    const auto ft = (float) t;
    const auto fu = (float) u;
    const auto fc = (float) c;

    g.setGradientFill (juce::ColourGradient::vertical (text, fc - fu, bg, fc));
    g.fillRoundedRectangle (left, fc - fu, ft, fu, 4.0f);
    g.setGradientFill (juce::ColourGradient::vertical (bg, fc, s1, fc + fu));
    g.fillRoundedRectangle (left, fc, ft, fu, 4.0f);
    g.setColour (bg);
    g.drawRoundedRectangle (left + 3.0f, fc - fu / 2.0f, ft - 6.0f, fu, 4.0f, 1.0f);
}

void StyleSheet::drawRotarySlider (juce::Graphics& g, int, int, int, int, float sliderPos, float startAngle,
                                   float endAngle, juce::Slider& slider)
{
    // The name and value are painted on the knob itself below, so JUCE's separate text box is
    // turned off.
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);

    // Three pixels are half the stroke width of 6, so the arc's outer edge just touches the bounds
    // instead of being clipped.
    const auto bounds = slider.getLocalBounds().toFloat().reduced (3.0f);
    const auto arc = [&bounds] (float from, float to)
    {
        juce::Path p;
        p.addCentredArc (bounds.getCentreX(), bounds.getCentreY(), bounds.getWidth() / 2.0f, bounds.getHeight() / 2.0f,
                         0.0f, from, to, true);
        return p;
    };
    const juce::PathStrokeType stroke (6.0f);

    g.setColour (slider.findColour (graphBackgroundColourId));
    g.strokePath (arc (startAngle, endAngle), stroke);
    g.setColour (slider.findColour (shade2ColourId));
    g.strokePath (arc (startAngle, startAngle + (endAngle - startAngle) * sliderPos), stroke);

    const auto text = slider.findColour (textColourId);
    g.setColour (text.withAlpha (0.6f));
    g.drawText (slider.getName(), 0, 0, slider.getWidth(), slider.getHeight() / 2, juce::Justification::centred, true);
    g.setColour (text);
    // A long value on a small knob is narrowed rather than cut short.
    g.drawFittedText (slider.getTextFromValue (slider.getValue()), slider.getLocalBounds(),
                      juce::Justification::centred, 1, 0.6f);
}

//==============================================================================
// Scrollbars

void StyleSheet::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                                bool vertical, int thumbStart, int thumbSize, bool, bool)
{
    g.fillAll (bar.findColour (juce::ScrollBar::backgroundColourId));

    const auto fx = (float) x;
    const auto fy = (float) y;
    const auto fw = (float) width;
    const auto fh = (float) height;
    const float thickness = vertical ? fw : fh;

    juce::Path slot;
    juce::Path thumb;
    const float slotRadius = (thickness - 2.0f) * 0.5f;
    const float thumbRadius = (thickness - 4.0f) * 0.5f;

    if (vertical)
    {
        slot.addRoundedRectangle (fx + 1.0f, fy + 1.0f, fw - 2.0f, fh - 2.0f, slotRadius);

        if (thumbSize > 0)
            thumb.addRoundedRectangle (fx + 2.0f, (float) (thumbStart + 2), fw - 4.0f, (float) (thumbSize - 4),
                                       thumbRadius);
    }
    else
    {
        slot.addRoundedRectangle (fx + 1.0f, fy + 1.0f, fw - 2.0f, fh - 2.0f, slotRadius);

        if (thumbSize > 0)
            thumb.addRoundedRectangle ((float) (thumbStart + 2), fy + 2.0f, (float) (thumbSize - 4), fh - 4.0f,
                                       thumbRadius);
    }

    const auto thumbColour = bar.findColour (juce::ScrollBar::thumbColourId);
    // Runs a gradient across the short side in either orientation, so the shading below needs no
    // second version for horizontal bars.
    const auto across = [&] (float from, float to, juce::Colour c1, juce::Colour c2)
    {
        return vertical ? juce::ColourGradient (c1, fx + from, 0.0f, c2, fx + to, 0.0f, false)
                        : juce::ColourGradient (c1, 0.0f, fy + from, c2, 0.0f, fy + to, false);
    };

    juce::Colour trackStart, trackEnd;

    // A track colour set on the bar or on this style sheet is used flat. Otherwise the track is
    // the thumb colour under black of about 27 % (0x44 of 255), fading to about 10 % (0x19).
    if (bar.isColourSpecified (juce::ScrollBar::trackColourId) || isColourSpecified (juce::ScrollBar::trackColourId))
        trackStart = trackEnd = bar.findColour (juce::ScrollBar::trackColourId);
    else
    {
        trackStart = thumbColour.overlaidWith (juce::Colour (0x44000000));
        trackEnd = thumbColour.overlaidWith (juce::Colour (0x19000000));
    }

    g.setGradientFill (across (0.0f, thickness * 0.7f, trackStart, trackEnd));
    g.fillPath (slot);

    g.setGradientFill (
        across (thickness * 0.6f, thickness, juce::Colours::transparentBlack, juce::Colour (0x19000000)));
    g.fillPath (slot);

    g.setColour (thumbColour);
    g.fillPath (thumb);

    {
        // Ends the clip with the block; otherwise the outline below would be drawn on half of the
        // thumb.
        const juce::Graphics::ScopedSaveState keep (g);

        if (vertical)
            g.reduceClipRegion (x + width / 2, y, width - width / 2, height);
        else
            g.reduceClipRegion (x, y + height / 2, width, height - height / 2);

        g.setGradientFill (
            across (thickness * 0.5f, thickness, juce::Colour (0x10000000), juce::Colours::transparentBlack));
        g.fillPath (thumb);
    }

    g.setColour (juce::Colour (0x4c000000));
    g.strokePath (thumb, juce::PathStrokeType (0.4f));
}

//==============================================================================
// Windows, tabs and table headers

void StyleSheet::drawCornerResizer (juce::Graphics& g, int w, int h, bool, bool)
{
    g.setColour (findColour (textColourId));
    g.drawLine ((float) (w / 2), 0.0f, (float) (w / 2), (float) (h / 2 - 2), 0.5f);
    g.drawLine (0.0f, (float) (h / 2), (float) (w / 2 - 2), (float) (h / 2), 0.5f);
}

void StyleSheet::drawResizableFrame (juce::Graphics& g, int w, int h, const juce::BorderSize<int>& border)
{
    if (border.isEmpty())
        return;

    const auto inner = border.subtractedFrom (juce::Rectangle<int> (w, h));
    const juce::Graphics::ScopedSaveState keep (g);
    g.excludeClipRegion (inner);
    g.setColour (findColour (backgroundColourId));
    // The line takes the border's innermost pixel and the rest stays undrawn. In a 100 by 100
    // frame with a border of 4, the inner area starts at 4 and the line runs at 3 and 96.
    g.drawRect (inner.expanded (1), 1);
}

int StyleSheet::getTabButtonBestWidth (juce::TabBarButton& button, int tabDepth)
{
    const juce::Font font (juce::FontOptions ((float) tabDepth * 0.6f));
    const auto textWidth = juce::GlyphArrangement::getStringWidthInt (font, button.getButtonText().trim());
    // The 20 is added after the limits, so at a depth of 30 a tab is between 80 and 260 pixels
    // wide, not 60 to 240.
    return juce::jlimit (2 * tabDepth, 8 * tabDepth, textWidth + 2 * getTabButtonOverlap (tabDepth)) + 20;
}

void StyleSheet::drawTableHeaderBackground (juce::Graphics& g, juce::TableHeaderComponent& header)
{
    const auto w = (float) header.getWidth();
    const auto h = (float) header.getHeight();

    g.setGradientFill (
        juce::ColourGradient::vertical (findColour (shade1ColourId), 0.0f, findColour (shade2ColourId), h));
    g.fillAll();
    g.setColour (findColour (shade1ColourId));
    g.drawLine (0.0f, h, w, h);
}

void StyleSheet::drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent& header,
                                        const juce::String& columnName, int, int width, int height, bool, bool,
                                        int columnFlags)
{
    auto name = columnName.substring (0, 1).toUpperCase() + columnName.substring (1);

    if (name.equalsIgnoreCase ("User_Name"))
        name = "User";

    const auto textColour = header.findColour (juce::TableHeaderComponent::textColourId);
    g.setFont (juce::Font (juce::FontOptions (13.0f, juce::Font::italic)));
    g.setColour (textColour.withMultipliedAlpha (0.5f));
    g.drawText (name, 4, 4, width - 8, height - 8, juce::Justification::centredLeft, false);

    const bool forwards = (columnFlags & juce::TableHeaderComponent::sortedForwards) != 0;
    const bool backwards = (columnFlags & juce::TableHeaderComponent::sortedBackwards) != 0;

    if (forwards || backwards)
    {
        const auto fh = (float) height;
        // The tip is at a and the base at fh - a, so one value turns the arrow. At height 20
        // forwards gives tip 7 and base 13, pointing up; backwards gives 13 and 7, pointing down.
        const float a = (forwards ? 0.35f : 0.65f) * fh;
        const auto d = (float) (width - height);
        g.setColour (header.findColour (juce::TableHeaderComponent::highlightColourId));
        g.fillPath (triangle ({ d, fh - a }, { d + fh / 4.0f, a }, { d + fh / 2.0f, fh - a }));
    }

    g.setColour (findColour (shade1ColourId));
    g.drawVerticalLine (width - 1, 3.0f, (float) (height - 3));
}

} // namespace tarnwick
