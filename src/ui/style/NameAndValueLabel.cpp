/*
 * Turns a parameter's value into display text and lets it take the place of the name on a slider's
 * label for a while. A change broadcast reaches changeListenerCallback, which calls showValueFor
 * when the value differs from lastShownValue; that puts the formatted text in the label and starts
 * a timer, and timerCallback brings nameText back. While the value editor is open, none of these
 * steps replaces the text. Painting picks a layout from the owner slider's proportions, and very
 * small knobs draw name and value together instead of taking turns.
 */
#include "ui/style/NameAndValueLabel.h"

#include "core/parameters/MidiParam.h"
#include "ui/style/BM_Slider.h"
#include "ui/style/PanelPainters.h"
#include "ui/style/StyleSheet.h"

#include <cmath>

namespace tarnwick
{

namespace
{
/** Rounded to the nearest whole number, halves away from zero. */
float nearest (float x)
{
    return std::round (x);
}

bool isPowerOfTwo (float wholeNumber)
{
    // n & (n - 1) clears the lowest set bit: 16 & 15 is 0, but 12 & 11 is 8. One passes as a power
    // of two, so callers set their own lower limit.
    const auto n = (int) wholeNumber;
    return n > 0 && (n & (n - 1)) == 0;
}

/** A number without sign, with as many decimals as its size deserves: none above 10, one from 1 to 10,
    two up to 1, and none when the fraction is too small to matter. Longer numbers are cut, not rounded. */
juce::String magnitudeText (float m)
{
    const auto whole = (int) m;
    const auto fraction = std::fmod (m, 1.0f);

    // Whole numbers leave first, so 4 reads "4" and not "4.0"; above 10 the cast drops the
    // fraction, so 12.7 reads "12".
    if (juce::exactlyEqual (m, std::floor (m)) || m > 10.0f)
        return juce::String (whole);

    if (m > 1.0f)
        return fraction < 0.1f ? juce::String (whole) : juce::String (m, 1);

    return fraction < 0.01f ? juce::String (whole) : juce::String (m, 2);
}

/** Bar fractions: the denominator, and "dot" or "trip" when the value is a dotted or triplet note. Dotted is
    tested first: a dotted eighth (3/16) is also near a triplet quarter. */
void toBarFraction (float& b, juce::String& units)
{
    // From here b is the denominator. 3/16 gives 5.33, three times that is 16, so it becomes "1/8
    // dot"; 1/12 gives 12, a third of that is 4, so it becomes "1/8 trip"; 1/4 passes neither test
    // and stays 4. The caller must keep zero out.
    b = 1.0f / b;
    units = {};

    if (const auto dottedTest = nearest (3.0f * b); dottedTest >= 2.0f && isPowerOfTwo (dottedTest))
    {
        b = nearest (1.5f * b);
        units = "dot";
    }
    else if (const auto tripletTest = nearest (b / 3.0f); tripletTest > 1.0f && isPowerOfTwo (tripletTest))
    {
        b = nearest (2.0f * b / 3.0f);
        units = "trip";
    }
}

juce::Font labelFont (float height, bool italic = false)
{
    return juce::Font (juce::FontOptions (height, italic ? juce::Font::italic : juce::Font::plain));
}
} // namespace

NameAndValueLabel::NameAndValueLabel (BM_Slider* ownerSlider, const juce::String& name)
    : juce::Label (name, name), nameText (name), owner (ownerSlider)
{
    setTitle (name);
    setJustificationType (juce::Justification::centred);
    setInterceptsMouseClicks (false, true); // the slider below takes the clicks; the value editor its own
    setEditable (false, false, false);
    setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    setFont (labelFont (12.0f));
    // The label has no parent yet, so this is the default look-and-feel's colour, and it stays
    // fixed on the label from here on.
    const auto editorText = getLookAndFeel().findColour (juce::TextEditor::textColourId);
    setColour (juce::TextEditor::textColourId, editorText);
    setColour (juce::Label::textWhenEditingColourId, editorText);
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::Label::outlineWhenEditingColourId, juce::Colours::transparentBlack);
    setSize (50, 10);

    if (owner != nullptr)
        watchParameter (owner->getParameter());
}

NameAndValueLabel::~NameAndValueLabel()
{
    // Unregisters, so that the parameter's broadcaster keeps no pointer to a destroyed label.
    watchParameter (nullptr);
}

void NameAndValueLabel::setName (const juce::String& newName)
{
    juce::Label::setName (newName);
    // Only the stored name changes here; the visible text follows when timerCallback next restores
    // the name.
    nameText = newName;
}

void NameAndValueLabel::watchParameter (MidiParam* p)
{
    if (p == watched.get())
        return;

    // The weak reference yields null once the parameter is deleted, so a dead one is not asked to
    // remove the listener.
    if (auto* old = watched.get())
        old->removeChangeListener (this);

    watched = p;

    if (p != nullptr)
        p->addChangeListener (this);
}

juce::String NameAndValueLabel::getValueText()
{
    auto* p = owner != nullptr ? owner->getParameter() : nullptr;

    if (p == nullptr)
        return {};

    // Remembering the value here lets changeListenerCallback ignore broadcasts that bring nothing
    // new. Every call counts as showing, including the one made while painting a small knob.
    lastShownValue = p->getValue();
    return formatValue (*p);
}

juce::String NameAndValueLabel::formatValue (const MidiParam& p)
{
    const auto* vo = p.getValueObject();
    auto b = p.getPlainValue();
    auto prefix = vo != nullptr ? p.textPrefix : juce::String();
    auto units = vo != nullptr ? p.getUnits() : juce::String();
    const auto beatMode = vo != nullptr ? vo->getBeatMode() : 0;

    if (beatMode == ParameterValueObject::beatAllInts)
        b = nearest (b);

    // The position in the range picks the name, cut downwards: with five names, 0.5 gives index 2
    // and 0.74 still gives 2, while the last name needs the very end of the range.
    if (! p.choiceNames.isEmpty() && ! p.isChoice)
    {
        const auto& names = p.choiceNames;
        const auto q = juce::jlimit (0.0f, 1.0f, p.getNormalisableRange().convertTo0to1 (p.getPlainValue()));
        return names[(int) ((float) (names.size() - 1) * q)];
    }

    if (units == "meas")
        prefix = beatMode != 0 ? "1/" : "";

    if (prefix == "1/" || prefix == "1:")
    {
        const auto signedValue = b;

        if (b < 0.0f)
        {
            prefix = "-" + prefix;
            b = -b;
        }

        // Near zero the reciprocal would blow up, and from one upwards there is no fraction to
        // show, so 2 with units "meas" reads "2 meas". Values between go through toBarFraction,
        // which also clears the units: 0.25 reads "1/4".
        if (b < 0.0001f || b + 0.0001f > 1.0f)
        {
            prefix = {};
            b = signedValue; // the plain number, with its sign
        }
        else
        {
            toBarFraction (b, units);
        }
    }
    else if (prefix == ":1")
    {
        // 0.75 gives 1 / 0.25 and reads "4.0:1"; a value of 1 divides by zero, is not finite and
        // shows the infinity sign. Setting b to 1 supplies the right-hand side of the ratio.
        const auto ratio = 1.0f / (1.0f - b);
        prefix =
            (std::isfinite (ratio) ? juce::String (ratio, 1) : juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x9e")))
            + ":";
        b = 1.0f;
    }
    else if (b >= 1000.0f)
    {
        // 2500 with "ms" becomes 2.5 with "s"; other units get a "k" in front.
        units = units == "ms" ? juce::String ("s") : "k" + units;
        b /= 1000.0f;
    }

    // The rounding and the number text work on the magnitude, so that negative values keep their fraction.
    const bool negative = b < 0.0f;
    auto magnitude = std::abs (b);

    // Snaps values a hair below a whole number, since later casts cut: 11.9996 would otherwise
    // read "11" instead of "12".
    if (std::abs (1.0f - std::fmod (magnitude, 1.0f)) < 0.001f)
        magnitude = nearest (magnitude);

    const auto range = p.getRange();

    // Only a range that starts at zero or above and ends beyond 24 is read as note numbers, with
    // flats and middle C as C4, so 61 reads "Db4". A range of -24 to 24 keeps plain semitone
    // numbers.
    if (units == "semis" && range.start >= 0.0f && range.end > 24.0f)
        return juce::MidiMessage::getMidiNoteName ((int) (negative ? -magnitude : magnitude), false, true, 4);

    auto number = magnitudeText (magnitude);

    // A tiny negative such as -0.005 has already become "0" and gets no minus sign.
    if (negative && number != "0")
        number = "-" + number;

    // The space is added even when units are empty; drawKnobText cuts at it to drop the units.
    return prefix + number + " " + units;
}

void NameAndValueLabel::showValueFor (int milliseconds)
{
    if (isBeingEdited())
        return;

    setText (getValueText(), juce::dontSendNotification);
    // Starting again resets the countdown, so during a run of changes the value stays until the
    // given time after the last one.
    startTimer (milliseconds);
}

void NameAndValueLabel::showText (const juce::String& text)
{
    if (! isBeingEdited())
        setText (text, juce::dontSendNotification);
}

void NameAndValueLabel::timerCallback()
{
    // The timer keeps running during editing, so the name comes back on the first tick after the
    // editor closes.
    if (isBeingEdited())
        return;

    setText (nameText, juce::sendNotification);
    stopTimer();
}

void NameAndValueLabel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* p = owner != nullptr ? owner->getParameter() : nullptr;

    if (p != nullptr && ! juce::exactlyEqual (p->getValue(), lastShownValue))
        showValueFor (valueShownAfterChangeMs);
}

void NameAndValueLabel::paint (juce::Graphics& g)
{
    auto colour = findColour (juce::Label::textColourId);

    if (owner != nullptr && ! owner->isEnabled())
        colour = colour.withMultipliedSaturation (0.5f).withAlpha (0.4f);
    else if (isBeingEdited())
        colour = colour.withMultipliedAlpha (0.0f);

    const auto w = getWidth();
    const auto h = getHeight();
    const auto ownerWidth = owner != nullptr ? owner->getWidth() : w;
    const auto ownerHeight = owner != nullptr ? juce::jmax (1, owner->getHeight()) : juce::jmax (1, h);
    // A 60 x 60 slider gives 1 and is drawn as a knob, 200 x 20 gives 10 and is horizontal, 20 x
    // 200 gives 0.1 and is vertical. The height is at least 1, which avoids dividing by zero.
    const auto aspect = (float) ownerWidth / (float) ownerHeight;
    const auto text = getText();

    if ((owner != nullptr && owner->alwaysRotary) || (aspect > 0.5f && aspect < 2.0f))
    {
        drawKnobText (g, colour);
    }
    else if (aspect >= 2.0f)
    {
        if (w >= 20 && h > 9)
        {
            g.setColour (colour);
            g.setFont (getFont());
            const auto shown = StyleSheet::getShownLabelText (*this); // a password field shows no text
            g.drawFittedText (shown, juce::Rectangle<int> (3, 3, w - 6, h - 6), getJustificationType(), 1,
                              getMinimumHorizontalScale());
        }
    }
    else if (owner != nullptr && owner->style == juce::Slider::LinearVertical)
    {
        g.setColour (colour);
        g.setFont (shrinkFontToFit (labelFont ((float) juce::jmin (12, h)), text, (float) w));
        g.drawText (text, getLocalBounds(), juce::Justification::centred, false);
    }
    else
    {
        g.setColour (colour);
        g.setFont (getFont());
        // The quarter turn maps a strip h long and w thick onto the label, reading upwards. For 20
        // x 200 the pivot is (10, 190), and the rectangle (0, 180, 200, 20) lands exactly on the
        // bounds.
        g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, (float) w * 0.5f,
                                                         (float) h - (float) w * 0.5f));
        g.drawFittedText (text, juce::Rectangle<int> (0, h - w, h, w), juce::Justification::centred, 1);
    }
}

void NameAndValueLabel::drawKnobText (juce::Graphics& g, juce::Colour colour)
{
    const auto text = getText();

    if (text.isEmpty())
        return;

    const auto w = getWidth();
    const auto h = getHeight();

    if (owner != nullptr && (owner->getWidth() < 26 || owner->getHeight() < 26))
    {
        g.setColour (colour.withMultipliedAlpha (0.7f));
        // A label 20 high starts at 10 - 2 = 8 points and shrinks until the name fits, but not
        // below 7. The value below it is drawn two points larger.
        auto size = h / 2 < 12 ? (float) (h / 2 - 2) : 10.0f;
        const auto name = owner->getName();

        while (size > 7.0f && juce::GlyphArrangement::getStringWidth (labelFont (size), name) > (float) w)
            size -= 1.0f;

        size = juce::jmax (size, 7.0f);
        g.setFont (labelFont (size));
        g.drawText (name, juce::Rectangle<int> (0, 0, w, h / 2), juce::Justification::centred, false);

        const auto value = getValueText().upToFirstOccurrenceOf (" ", false, false);
        g.setFont (labelFont (size + 2.0f));
        g.drawFittedText (value, juce::Rectangle<int> (0, h / 2, w, h / 2), juce::Justification::centred, 1);
        return;
    }

    g.setColour (colour);
    g.setFont (labelFont (12.0f, true));
    g.drawText (text, getLocalBounds(), juce::Justification::centredTop, true);
}

} // namespace tarnwick
