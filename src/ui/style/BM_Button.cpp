/*
 * Draws one parameter as a button and turns presses into changes of its value, either switching it
 * over or, in gate mode, holding it on until release. linkTo and unlink keep the button in the
 * parameter's two listener lists, and the methods fetch the parameter anew and check for null,
 * since it can go before the button does. refreshFromParameter sets the glow and the colours,
 * while paint reads the value itself and picks an icon or the name. mouseDown and mouseUp share
 * pressBeganGesture, so that a begun gesture is ended once.
 */
#include "BM_Button.h"

#include "core/parameters/MidiParam.h"
#include "core/shared/MySharedData.h"
#include "ui/style/StyleSheet.h"

namespace tarnwick
{
namespace
{

struct ButtonIcon
{
    juce::Path path;
    juce::FillType fill, stroke;
};

/** An icon that a parameter names by its number: the style sheet's drawing of it. */
ButtonIcon themeIcon (int iconId)
{
    auto* sheet = dynamic_cast<StyleSheet*> (&juce::LookAndFeel::getDefaultLookAndFeel());

    // Another look-and-feel or an unknown number gives an empty icon, and paint then writes the
    // parameter's name instead.
    if (sheet == nullptr || ! juce::isPositiveAndBelow (iconId, theme::numIcons))
        return {};

    const auto& drawable = sheet->getIcon ((theme::IconId) iconId);
    return { drawable.getPath(), drawable.getFill(), drawable.getStrokeFill() };
}

ButtonIcon offIcon (const ParameterValueObject& vo)
{
    // A path set on the value object wins over the icon number; a negative number means there is
    // none.
    if (vo.offIconPath.isEmpty() && vo.getIconId() >= 0)
        return themeIcon (vo.getIconId());

    return { vo.offIconPath, vo.offIconFill, vo.offIconStroke };
}

ButtonIcon onIcon (const ParameterValueObject& vo)
{
    if (vo.onIconPath.isEmpty() && vo.getSecondIconId() >= 0)
        return themeIcon (vo.getSecondIconId());

    return { vo.onIconPath, vo.onIconFill, vo.onIconStroke };
}

/** The on icon when the button is on and has one, else the off icon. */
ButtonIcon chooseIcon (const ParameterValueObject& vo, bool on)
{
    if (on)
        if (auto icon = onIcon (vo); ! icon.path.isEmpty())
            return icon;

    return offIcon (vo);
}

juce::Colour withHslLightness (juce::Colour c, float lightness)
{
    return juce::Colour::fromHSL (c.getHue(), c.getSaturationHSL(), lightness, c.getFloatAlpha());
}

} // namespace

BM_Button::BM_Button (MidiParam* param) : sharedData (getSharedData())
{
    linkTo (param);

    if (param != nullptr)
    {
        setTooltip (param->getName (10));

        if (param->getValueObject() != nullptr)
        {
            setName (param->getName (10));
            refreshFromParameter();
        }
    }
}

BM_Button::~BM_Button()
{
    cancelPendingUpdate();
    unlink();
}

// Does not leave the previous parameter: call unlink first, or that one keeps the button in its
// lists.
void BM_Button::linkTo (MidiParam* param)
{
    parameter = param;

    if (param != nullptr)
    {
        param->addListener (static_cast<juce::AudioProcessorParameter::Listener*> (this));
        param->addChangeListener (this);
    }
}

void BM_Button::unlink()
{
    // A parameter that went first has no list to leave.
    if (auto* param = parameter.get())
    {
        param->removeListener (static_cast<juce::AudioProcessorParameter::Listener*> (this));
        param->removeChangeListener (this);
    }

    parameter = nullptr;
}

// Does not return null: a button without a parameter makes and owns one from 0 to 1. The other
// methods read the member directly, so that merely painting or clicking creates nothing.
MidiParam* BM_Button::getParameter()
{
    if (parameter == nullptr)
    {
        unlink();
        ownParameter = std::make_unique<MidiParam> ("button", juce::NormalisableRange<float> (0.0f, 1.0f, 0.0f, 1.0f));
        linkTo (ownParameter.get());
    }

    return parameter.get();
}

void BM_Button::setSquare (int s)
{
    if (s != square)
    {
        square = s;
        repaint();
    }

    // The property only tells whether the value is non-zero, so 1 and 2 both store true.
    getProperties().set ("square", s != 0);
}

void BM_Button::refreshFromParameter()
{
    auto* param = parameter.get();

    if (param == nullptr || param->getValueObject() == nullptr)
        return;

    // Learning comes before modulation, so a modulated parameter that is being learned shows the
    // learn colour. The component keeps just a pointer to the effect, which is why the glow is a
    // member.
    if (param->isLearning())
    {
        learnGlow.setGlowProperties (3.0f, param->hasMidiMapping() ? juce::Colours::orange : juce::Colours::green);
        setComponentEffect (&learnGlow);
    }
    else if (param->isModulated())
    {
        learnGlow.setGlowProperties (
            3.0f, findColour (StyleSheet::shade3ColourId).interpolatedWith (juce::Colours::blue, 0.5f));
        setComponentEffect (&learnGlow);
    }
    else
    {
        learnGlow.setGlowProperties (0.0f, juce::Colours::transparentBlack);
        setComponentEffect (nullptr);
    }

    const auto p = param->getValueObject()->getColour();
    // A brightness of 0.9 becomes 0.66 when on and 0.33 when off; the lower limit keeps the two
    // states of a black parameter apart, at 0.1 and 0.05.
    const float b = juce::jlimit (0.1f, 0.66f, p.getBrightness());
    setColour (juce::TextButton::buttonOnColourId, p.withBrightness (b));
    setColour (juce::TextButton::buttonColourId, p.withBrightness (b / 2.0f));

    if (owner != nullptr)
        setName (param->getName (10));

    repaint();
}

void BM_Button::mouseDown (const juce::MouseEvent&)
{
    // Cleared before the early returns, so that a press which changes nothing has nothing to end
    // on release.
    pressBeganGesture = false;
    auto* param = parameter.get();

    if (! isEnabled() || param == nullptr || param->getValueObject() == nullptr)
        return;

    if (param->handleLearnClick (this))
        return;

    sharedData->lastTouchedParameter = param;

    float newValue = 0.0f;

    // The two tests differ where the range does not start at 0: in a linear range of -1 to 1,
    // plain 0 is normalised 0.5, so a gate goes to 1 while a toggle goes to 0.
    if (param->buttonMode.load() == MidiParam::gateButton && juce::exactlyEqual (param->getPlainValue(), 0.0f))
        newValue = 1.0f;
    else
        newValue = juce::exactlyEqual (param->getValue(), 0.0f) ? 1.0f : 0.0f;

    // The gesture opens before the value changes, so that the change falls inside it, and onClick
    // comes last to see the new value.
    param->beginGesture();
    pressBeganGesture = true;
    param->setNormalisedValue (newValue, true, 0.0);

    if (onClick)
        onClick();

    repaint();
}

void BM_Button::mouseUp (const juce::MouseEvent&)
{
    // Only a press that began a gesture is ended here; any other press (MIDI-learn wait, the learn menu)
    // changes nothing on release.
    if (! std::exchange (pressBeganGesture, false))
        return;

    if (auto* param = parameter.get())
    {
        // A gate that the press already took to 0 is not set again, but its gesture still has to
        // end.
        if (param->buttonMode.load() == MidiParam::gateButton && ! juce::exactlyEqual (param->getPlainValue(), 0.0f))
            param->setNormalisedValue (0.0f, true, 0.0);

        param->endGesture();
    }

    repaint();
}

void BM_Button::paint (juce::Graphics& g)
{
    auto* param = parameter.get();

    if (param == nullptr || param->getValueObject() == nullptr)
        return;

    const auto& vo = *param->getValueObject();
    // With showsOffWhileDisabled a disabled button looks off although its parameter keeps its
    // value.
    const bool on = param->getPlainValue() > 0.0f && (isEnabled() || ! showsOffWhileDisabled);
    const auto icon = chooseIcon (vo, on);

    StyleSheet::paintButtonBackground (g, *this, isMouseOverOrDragging (true), isMouseButtonDown(), on);

    auto c = vo.getColour();
    const bool lightTheme =
        juce::LookAndFeel::getDefaultLookAndFeel().findColour (StyleSheet::baseColourId).getBrightness() >= 0.5f;
    // Keeps the ink apart from the ground: a brightness of 0.5 becomes 0.25 on a light theme and
    // 0.75 on a dark one.
    c = lightTheme ? c.withBrightness (juce::jlimit (0.0f, 0.25f, c.getBrightness()))
                   : c.withBrightness (juce::jlimit (0.75f, 1.0f, c.getBrightness()));

    if (icon.path.isEmpty() && c.getSaturation() > 0.33f)
        c = c.withSaturation (0.33f);

    // Comes after the theme's limits and replaces the brightness they gave.
    if (param->offTint && ! on)
        c = c.withRotatedHue (0.1f).withBrightness (0.8f);

    const int w = getWidth();
    const int h = getHeight();

    if (w < 10 || h < 10)
        return;

    const int m = juce::jmin (h / 5, w / 5);

    if (! icon.path.isEmpty())
    {
        auto stroke = c.interpolatedWith (icon.stroke.colour, 0.5f);

        if (stroke.getLightness() > 0.66f)
            stroke = withHslLightness (stroke, 0.66f);

        // A transparent fill is kept as it is; mixed with the parameter's colour it would turn
        // half visible and fill in an outline icon.
        const bool clearFill = icon.fill.isColour() && icon.fill.colour.isTransparent();
        const auto fill = clearFill ? icon.fill.colour : c.interpolatedWith (icon.fill.colour, 0.5f);

        juce::DrawablePath drawable;
        drawable.setPath (icon.path);
        drawable.setFill (fill);
        drawable.setStrokeFill (stroke);
        drawable.setStrokeType (juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
        drawable.drawWithin (g, juce::Rectangle<int> (m, m, w - 2 * m, h - 2 * m).toFloat(),
                             juce::RectanglePlacement::centred, 1.0f);
        return;
    }

    const auto textBrightness = findColour (StyleSheet::textColourId).getBrightness();
    g.setColour (withHslLightness (c, textBrightness));
    // The text grows with the button up to 14: a height of 16 gives 10, and from 20 on it stays at
    // 14.
    g.setFont (juce::Font (juce::FontOptions ((float) juce::jmin (h - 6, 14))));
    g.drawText (param->getName (10), m / 2, m / 2, w - m, h - m, juce::Justification::centred, true);
}

} // namespace tarnwick
