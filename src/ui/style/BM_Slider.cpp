/*
 * Shows and edits one parameter as a knob, bar, fader or toggle, picked from the style, the bounds
 * and the parameter's current range. User input writes the parameter between beginGesture() and
 * endGesture(); for a drag, pressBeganGesture carries that pairing from mouseDown() to mouseUp().
 * Changes come back through changeListenerCallback() and refreshFromParameter(), while a timer
 * polls modulation and repaints when its snapshot differs. paint() settles the colours first and
 * then calls one painter, which relies on the parameter and its value object being present. The
 * knob's body, highlight and pointer come from cached images that are rendered again once marked
 * dirty.
 */
#include "ui/style/BM_Slider.h"

#include "core/parameters/MidiParam.h"
#include "core/shared/MySharedData.h"
#include "core/shared/Theme.h"

#include <cmath>

namespace tarnwick
{

namespace
{
constexpr int modulationRepaintMs = 33;
constexpr float knobStartAngle = 1.25f * juce::MathConstants<float>::pi; // 225 degrees: value 0
constexpr float knobSweepAngle = 1.5f * juce::MathConstants<float>::pi;  // 270 degrees of travel
constexpr float dragPixelsForFullRange = 300.0f;
constexpr float fineDragDivisor = 10.0f;

// Angles run clockwise from the top, as JUCE paths take them: 0 gives 225 degrees (lower left),
// 0.5 gives 360 (straight up) and 1 gives 495, which points the same way as 135 (lower right).
// Letting the angle run past 360 keeps a larger value at a larger angle, which the arc code relies
// on when it compares and orders angles.
float knobAngleFor (float proportion)
{
    return proportion * knobSweepAngle + knobStartAngle;
}

juce::Colour ownColour (const juce::Component& c, theme::ColourId id)
{
    return c.findColour (id);
}

/** An icon of the parameter as the toggle draws it: the path, its fill and its outline. */
juce::DrawablePath makeIcon (const juce::Path& path, const juce::FillType& fill, const juce::FillType& stroke)
{
    juce::DrawablePath icon;
    icon.setPath (path);
    icon.setFill (fill);
    icon.setStrokeType (juce::PathStrokeType (1.75f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
    icon.setStrokeFill (stroke);
    return icon;
}

// A path set on the value object wins over the icon id. With neither, the empty path is returned,
// and paintToggle() takes that as the sign to draw a lamp instead.
juce::Path iconPathOf (const juce::Path& own, int iconId)
{
    if (! own.isEmpty() || iconId < 0)
        return own;

    return theme::getIconPath ((theme::IconId) iconId);
}

juce::DrawablePath makeOffIcon (const ParameterValueObject& vo)
{
    return makeIcon (iconPathOf (vo.offIconPath, vo.getIconId()), vo.offIconFill, vo.offIconStroke);
}

juce::DrawablePath makeOnIcon (const ParameterValueObject& vo)
{
    return makeIcon (iconPathOf (vo.onIconPath, vo.getSecondIconId()), vo.onIconFill, vo.onIconStroke);
}

// The user area leaves out task bars and docks. When no display is found the component's own
// bounds stand in, so the highlight angle worked out from them becomes 0, straight up.
juce::Rectangle<int> displayAreaOf (const juce::Component& c)
{
    const auto bounds = c.getScreenBounds();

    if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (bounds))
        return display->userArea;

    return bounds;
}

// Compares the ends only; a change of skew or interval alone does not count as a narrowed range.
bool differs (const juce::NormalisableRange<float>& a, const juce::NormalisableRange<float>& b)
{
    return ! juce::exactlyEqual (a.start, b.start) || ! juce::exactlyEqual (a.end, b.end);
}
} // namespace

// A null parameter is allowed: the slider then keeps the name "noname" and paints a flat panel
// until setParameter() supplies one.
BM_Slider::BM_Slider (MidiParam* param) : sharedData (getSharedData()), nameLabel (this, "name")
{
    setName ("noname");
    learnGlow.setGlowProperties (0.0f, juce::Colours::lightblue);

    if (param != nullptr)
    {
        setName (param->getName (10));
        nameLabel.setName (param->getName (10));
    }

    setRepaintsOnMouseActivity (true);
    setComponentEffect (nullptr);
    addAndMakeVisible (nameLabel);
    nameLabel.setWantsKeyboardFocus (false);
    nameLabel.addListener (this);
    setWantsKeyboardFocus (false);

    setParameter (param, true);

    if (auto* p = getParameter(); p != nullptr && p->getValueObject() != nullptr)
        refreshFromParameter();

    startTimer (modulationRepaintMs);
}

// Undoes the registrations made in the constructor and in setParameter(), so that neither the
// label nor the parameter is left holding a pointer to a destroyed listener.
BM_Slider::~BM_Slider()
{
    stopTimer();
    nameLabel.removeListener (this);

    if (auto* p = getParameter())
        p->removeChangeListener (this);

    // The component keeps a bare pointer to learnGlow, which is a member and is destroyed before
    // the Component base, so the pointer is cleared here.
    setComponentEffect (nullptr);
}

//==============================================================================
void BM_Slider::setParameter (MidiParam* p, bool takeName)
{
    // Giving the same parameter again skips the listener work, so the slider is not taken off and
    // registered anew, but the state and the label below are still refreshed.
    if (p != parameter.get())
    {
        // The old parameter has to be released before the pointer is overwritten; afterwards there
        // would be no way to reach it and it would go on notifying this slider.
        if (auto* old = parameter.get())
            old->removeChangeListener (this);

        parameter = p;
        // An empty snapshot equals no real one, so the first timer tick for a modulated new
        // parameter repaints even if its numbers match those of the old one.
        modulationAsked.reset();

        if (p != nullptr)
        {
            p->addChangeListener (this);

            if (auto* vo = p->getValueObject())
            {
                p->setValueObject (vo);
                refreshFromParameter();
                setEnabled (p->isActive());
            }
            else
            {
                // Without a value object the old name is dropped; updateNameLabel() answers an
                // empty name with the parameter's own.
                setDisplayName ({});
            }
        }
    }

    refreshFromParameter();

    if (p != nullptr && takeName)
        setDisplayName (p->getName (10));

    updateNameLabel();
}

MidiParam* BM_Slider::getParameter() const
{
    return parameter.get();
}

void BM_Slider::setDisplayName (const juce::String& name)
{
    if (name != getName())
    {
        setName (name);
        updateNameLabel();
    }
}

// Brings the label's text, watched parameter, visibility and colours into line with the slider. An
// empty slider name falls back to the parameter's name, for the label only.
void BM_Slider::updateNameLabel()
{
    auto* p = getParameter();
    auto text = getName();

    if (text.isEmpty() && p != nullptr)
        text = p->getName (10);

    nameLabel.setName (text);
    nameLabel.watchParameter (p);

    // While its timer runs the label is showing a value for a limited time, and writing the name
    // now would cut that short.
    if (! nameLabel.isTimerRunning())
        nameLabel.showText (text);

    nameLabel.setVisible (showNameLabel);
    copyAllExplicitColoursTo (nameLabel);
}

void BM_Slider::hideNameLabel()
{
    showNameLabel = false;
    nameLabel.setVisible (false);
}

// A toggle is recognised by its current range, not its full one: exactly 0 to 1 with integer
// values. A parameter whose current range changes can therefore turn into a toggle or stop being
// one between two calls, which is why callers ask each time.
bool BM_Slider::isToggle() const
{
    auto* p = getParameter();
    auto* vo = p != nullptr ? p->getValueObject() : nullptr;

    if (vo == nullptr)
        return false;

    const auto& range = p->getCurrentRange();
    return juce::exactlyEqual (range.start, 0.0f) && juce::exactlyEqual (range.end, 1.0f) && vo->integerValues;
}

// Orange tells the user that a mapping already exists, green that there is none yet.
juce::Colour BM_Slider::learnColour() const
{
    auto* p = getParameter();
    return p != nullptr && p->hasMidiMapping() ? juce::Colours::orange : juce::Colours::green;
}

// Pulls everything but the value itself from the parameter: learn glow, name and enablement. The
// value is read at paint time, so the closing repaint() is enough to show it. Without a parameter
// or value object the previous state is left as it was.
void BM_Slider::refreshFromParameter()
{
    auto* p = getParameter();

    if (p == nullptr || p->getValueObject() == nullptr)
        return;

    if (p->isLearning())
    {
        learnGlow.setGlowProperties (3.0f, learnColour());
        setComponentEffect (&learnGlow);
    }
    else
    {
        learnGlow.setGlowProperties (0.0f, juce::Colours::lightblue);
        setComponentEffect (nullptr);
    }

    // Only a slider with an owner takes its name from the parameter on each refresh; otherwise a
    // name given through setDisplayName() survives parameter changes.
    if (owner != nullptr)
    {
        setDisplayName (p->getName (10));
        updateNameLabel();
    }

    // mouseDown() enables an inactive slider for the length of the press. Disabling it here on a
    // change message in mid-drag would make mouseDrag() ignore the rest of the movement; mouseUp()
    // brings the flag back into line.
    if (! isMouseButtonDown())
        setEnabled (p->isActive());

    repaint();
}

void BM_Slider::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refreshFromParameter();
}

// Gathers what a modulated slider's drawing depends on into one comparable value. A figure that
// the painters start to use for modulation has to be added here too, or its changes would not
// cause a repaint.
BM_Slider::ShownModulation BM_Slider::shownModulationOf (const MidiParam& p)
{
    auto* vo = p.getValueObject();

    if (vo == nullptr)
        return {};

    return { p.getValue(),
             p.getNormalisedValue(),
             vo->getModulationOffset(),
             p.getParamModOffset(),
             vo->modulationColour.load().getARGB(),
             vo->recordAutomation.load() };
}

void BM_Slider::timerCallback()
{
    auto* p = getParameter();

    // Unmodulated parameters are left to the change listener, which repaints them through
    // refreshFromParameter().
    if (p == nullptr || ! p->isModulated())
        return;

    // A modulated slider follows its modulation; while that stands still there is nothing new to draw.
    const auto shown = shownModulationOf (*p);

    if (modulationAsked == shown)
        return;

    // Stored when the repaint is asked for, not when it happens, so a slow paint does not bring a
    // second request for the same numbers.
    modulationAsked = shown;
    repaint();
}

//==============================================================================
void BM_Slider::setPlainValueAsUser (float plain)
{
    // Goes from plain units to a proportion first, so that the handling of inversion stays in
    // setProportionAsUser() alone.
    if (auto* p = getParameter())
        setProportionAsUser (p->convertTo0to1 (plain));
}

// For example, 0.25 on an inverted parameter is passed as 0.75, which the parameter mirrors back
// to 0.25.
void BM_Slider::setProportionAsUser (float proportion)
{
    // The parameter mirrors what it is given when inverted; a value that the user names is meant as it stands.
    if (auto* p = getParameter())
        p->setNormalisedValue (p->isInverted() ? 1.0f - proportion : proportion, true, 0.0);
}

// The caller must have checked the parameter, as mouseDown() does. The opening text is kept so
// that editorHidden() can tell an untouched or cancelled edit from a new number.
void BM_Slider::openValueEditor()
{
    auto* p = getParameter();
    editStartText = juce::String (p->getPlainValue());
    nameLabel.setText (editStartText, juce::dontSendNotification);
    nameLabel.showEditor();
}

void BM_Slider::editorShown (juce::Label*, juce::TextEditor& editor)
{
    editor.setJustification (juce::Justification::centred);
}

// Runs for confirmed and cancelled edits alike and works out from the text which one it was. Only
// digits, points and minus signs are accepted, so "5 dB" or "4:1" changes nothing.
void BM_Slider::editorHidden (juce::Label*, juce::TextEditor& editor)
{
    auto* p = getParameter();

    // Done before the early returns, so that the label leaves its value display after a rejected
    // edit as well.
    if (! nameLabel.isTimerRunning())
        nameLabel.startTimer (NameAndValueLabel::valueShownAfterChangeMs);

    if (p == nullptr)
        return;

    const auto text = editor.getText().trim();

    // A cancelled edit leaves the opening text; text without a digit is no number.
    if (text == editStartText || ! text.containsOnly ("0123456789.-") || ! text.containsAnyOf ("0123456789"))
        return;

    auto plain = text.getFloatValue();

    // A ratio parameter is typed as the number before ":1" but stored as 1 - 1/ratio: 4 becomes
    // 0.75 and 1 becomes 0. Zero and negative numbers have no place on that scale and would divide
    // by zero or give values above 1.
    if (p->textPrefix == ":1")
    {
        if (plain <= 0.0f)
            return; // no ratio

        plain = 1.0f - 1.0f / plain;
    }

    p->beginGesture();
    setPlainValueAsUser (plain);
    p->endGesture();
}

//==============================================================================
void BM_Slider::mouseEnter (const juce::MouseEvent& e)
{
    ColorShiftingComponent::mouseEnter (e);

    if (getParameter() != nullptr)
        nameLabel.showValueFor (NameAndValueLabel::valueShownOnHoverMs);
}

// The order of the tests decides what a press means: value editor, context menu, learning, toggle,
// and last a drag. Only the last one leaves a gesture open, marked by pressBeganGesture for
// mouseUp() to close.
void BM_Slider::mouseDown (const juce::MouseEvent& e)
{
    pressBeganGesture = false;
    // Makes any list opening still pending from an earlier mouseUp() stale, since that callback
    // compares its stored count with this one.
    ++presses;

    // An inactive parameter can still be edited: the slider is enabled for this press and
    // mouseUp() sets it back from isActive().
    if (! isEnabled())
        setEnabled (true);

    auto* p = getParameter();

    // isEnabled() can still be false after the call above, because JUCE also counts a component as
    // disabled while one of its parents is.
    if (p == nullptr || p->getValueObject() == nullptr || ! isEnabled())
        return;

    sharedData->lastTouchedParameter = p;

    // With the label hidden there is nowhere to type, so a ctrl press with the left button goes on
    // to a drag, where ctrl means fine movement.
    if (e.mods.isCtrlDown() && nameLabel.isVisible())
    {
        openValueEditor();
        return;
    }

    if (e.mods.isRightButtonDown())
    {
        showContextMenu();
        return;
    }

    if (! e.mods.isLeftButtonDown())
        return;

    // A press during learning returns before any gesture begins, so it does not move the value.
    if (p->isLearning())
    {
        p->startLearning();
        return;
    }

    // The whole gesture fits inside the press. The flag stays false, so mouseUp() does not end it
    // a second time and mouseDrag() does not move the switch.
    if (isToggle())
    {
        p->beginGesture();
        p->setNormalisedValue (p->getValue() <= 0.0f ? 1.0f : 0.0f, true, 0.0);
        p->endGesture();
        return;
    }

    p->beginGesture();
    pressBeganGesture = true;
    // Read before the first dragToValue(), which measures both the knob's movement and the fine
    // mode from it. That first call makes bars and faders jump to the pointer, while a knob has no
    // drag distance yet and keeps its value.
    dragStartValue = p->getValue();
    dragToValue (e);
}

void BM_Slider::mouseDrag (const juce::MouseEvent& e)
{
    auto* p = getParameter();

    // The conditions are checked again on each movement because the parameter, its range or the
    // enablement may have changed since the press.
    if (pressBeganGesture && p != nullptr && p->getValueObject() != nullptr && isEnabled() && ! isToggle())
        dragToValue (e);
}

// Turns the pointer into a proportion in one of two ways. Faders and long bars are absolute: on a
// fader 200 high, y = 50 gives 0.75. Knobs are relative to the press: 30 px right and 30 px up add
// up to 60 of 300 px, so the value rises by 0.2.
void BM_Slider::dragToValue (const juce::MouseEvent& e)
{
    auto* p = getParameter();
    const auto w = (float) juce::jmax (1, getWidth());
    const auto h = (float) juce::jmax (1, getHeight());
    float v = 0.0f;

    // The fader style comes first because it uses the height whatever its shape. After it,
    // alwaysRotary has to be asked in both remaining tests, or a wide or tall knob would be
    // dragged like a bar.
    if (style == juce::Slider::LinearVertical)
        v = (h - e.position.y) / h;
    else if (w >= 2.0f * h && ! alwaysRotary)
        v = e.position.x / w;
    else if (h < 2.0f * w || alwaysRotary)
        v = (float) (e.getDistanceFromDragStartX() - e.getDistanceFromDragStartY()) / dragPixelsForFullRange
            + dragStartValue;
    else
        v = (h - e.position.y) / h;

    v = juce::jlimit (0.0f, 1.0f, v);

    // A modifier key keeps a tenth of the distance from the start value: from 0.5 towards 0.9
    // gives 0.54. As the target was limited first, the result lies between the start and a value
    // within 0 to 1. It also means that a fine drag reaches at most a tenth of the way to either
    // end.
    if (e.mods.isShiftDown() || e.mods.isCtrlDown() || e.mods.isAltDown())
        v = dragStartValue + (v - dragStartValue) / fineDragDivisor;

    p->setNormalisedValue (v, true, 0.0);

    // Hidden only once the pointer has really moved, so a plain click does not make the cursor
    // flicker; mouseUp() shows it again.
    if (e.mouseWasDraggedSinceMouseDown())
        setMouseCursor (juce::MouseCursor::NoCursor);

    repaint();
}

void BM_Slider::mouseUp (const juce::MouseEvent& e)
{
    // Reading and clearing in one step means that the gesture is ended here only if this press
    // began one and focusLost() has not ended it already.
    const bool began = std::exchange (pressBeganGesture, false);

    if (auto* p = getParameter())
    {
        if (began)
        {
            // The list opens once no second press has come for a double-click's time: a double-click resets.
            if (! e.mouseWasDraggedSinceMouseDown() && e.getNumberOfClicks() == 1 && ! p->choiceNames.isEmpty())
                juce::Timer::callAfterDelay (juce::MouseEvent::getDoubleClickTimeout(),
                                             [safe = juce::Component::SafePointer<BM_Slider> (this), press = presses]
                                             {
                                                 // By the time this runs the slider may be gone,
                                                 // pressed again or without a parameter; each case
                                                 // drops the list. The press count also catches a
                                                 // second click that was already released.
                                                 if (auto* slider = safe.getComponent();
                                                     slider != nullptr && slider->presses == press
                                                     && ! slider->isMouseButtonDown()
                                                     && slider->getParameter() != nullptr)
                                                     slider->showValueNameList();
                                             });

            p->endGesture();
        }

        // Done for every kind of press, since mouseDown() may have enabled an inactive slider
        // before it branched off to a menu, the editor or a toggle.
        setEnabled (p->isActive());
    }

    // The cursor was hidden during the drag, so it is put back where the press began and reappears
    // on the control rather than wherever the movement ended. The source is copied because the
    // event is const.
    if (began && e.mouseWasDraggedSinceMouseDown())
    {
        auto source = e.source;
        source.setScreenPosition (localPointToGlobal (e.mouseDownPosition));
    }

    setMouseCursor (juce::MouseCursor::NormalCursor);
}

// JUCE calls this after the second mouseUp(), so the drag gesture is closed and the enablement is
// already back at isActive(). A double-click therefore resets active parameters only.
void BM_Slider::mouseDoubleClick (const juce::MouseEvent& e)
{
    auto* p = getParameter();
    auto* vo = p != nullptr ? p->getValueObject() : nullptr;

    if (! isEnabled() || vo == nullptr || ! e.mods.isLeftButtonDown())
        return;

    // The value object's default is the parameter's own, not mirrored by inversion.
    p->beginGesture();
    setProportionAsUser (p->getDefaultNormalisedValue());
    p->endGesture();
    repaint();
}

// The parameter must exist; the delayed callback in mouseUp() checks that. The menu runs
// asynchronously, so the slider may be destroyed while it is open, which the pointer in the
// callback allows for.
void BM_Slider::showValueNameList()
{
    auto* p = getParameter();
    juce::PopupMenu menu;

    // Ids start at 1 because a JUCE menu reports 0 when it is dismissed without a choice.
    for (int i = 0; i < p->choiceNames.size(); ++i)
        menu.addItem (i + 1, p->choiceNames[i]);

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                        [safe = juce::Component::SafePointer<BM_Slider> (this)] (int result)
                        {
                            if (auto* slider = safe.getComponent())
                                slider->applyValueNameResult (result);
                        });
}

// The result is checked against the present list, because the parameter may have been replaced
// while the menu was open. A dismissed menu arrives as 0 and changes nothing.
void BM_Slider::applyValueNameResult (int result)
{
    auto* p = getParameter();

    if (p == nullptr || result <= 0 || result > p->choiceNames.size())
        return;

    const auto n = p->choiceNames.size();
    // Spreads the entries evenly over 0 to 1: the third of five gives 2/4 = 0.5. A single entry is
    // taken as 0, which avoids 0/0.
    const auto b = n == 1 ? 0.0f : (float) (result - 1) / (float) (n - 1);
    const auto name = p->choiceNames[(int) ((float) (n - 1) * b)];

    p->beginGesture();

    // For such a parameter the names are themselves numbers, so the text gives the plain value:
    // "1/4" becomes 0.25 and "8" becomes 8. In the other branch the place in the list is what
    // counts.
    if (p->isChoice)
    {
        const auto isFraction = name.startsWith ("1/");
        const auto number = (isFraction ? name.substring (2) : name).getFloatValue();
        const auto plain = isFraction ? 1.0f / number : number;

        // A fraction whose lower part is zero or not a number gives infinity; the value then stays
        // and the gesture closes empty.
        if (std::isfinite (plain))
            setPlainValueAsUser (plain);
    }
    else
    {
        setProportionAsUser (b);
    }

    p->endGesture();
}

//==============================================================================
void BM_Slider::setVisible (bool shouldBeVisible)
{
    juce::Component::setVisible (shouldBeVisible);
    // Showing the slider again must not bring back a label that hideNameLabel() switched off.
    nameLabel.setVisible (shouldBeVisible && showNameLabel);
}

void BM_Slider::lookAndFeelChanged()
{
    copyAllExplicitColoursTo (nameLabel);
    // An empty colour cannot equal the base colour that paint() works out, which always has
    // brightness 0.75, so the next paint parses the drawables afresh with the new theme.
    layerColour = {};
    markLayersDirty ({ 0, 1, 2, 3 });
    repaint();
}

void BM_Slider::enablementChanged()
{
    setAlpha (isEnabled() ? 1.0f : 0.5f);
}

// A drag cut off this way is over: with the flag cleared, further movement is ignored and
// mouseUp() does not end the gesture again.
void BM_Slider::focusLost (FocusChangeType)
{
    if (auto* p = getParameter())
        p->endGesture();

    pressBeganGesture = false;
}

// The repaint lets paintKnob() notice a new screen x and turn the highlight layer to match.
void BM_Slider::moved()
{
    colourChanged();
    repaint();
}

void BM_Slider::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    if (w == 0 || h == 0)
        return;

    if (style == juce::Slider::RotaryHorizontalVerticalDrag)
    {
        markLayersDirty ({ 0, 1, 2, 3 });
        // For a slider 60 wide and 70 high the smaller of 53 and 52 is 52, so the label starts at
        // (int) 50.44 + 2 = 52, near the lower edge of the ring. In the other case it covers the
        // whole slider, and getKnobRing() makes room for the text.
        if (nameSitsBelowKnob())
            nameLabel.setBounds (0, (int) (0.97f * (float) juce::jmin (h - 17, w - 8)) + 2, w, 20);
        else
            nameLabel.setBounds (0, 0, w, h);

        nameLabel.setJustificationType (juce::Justification::centred);
    }
    else if (style == juce::Slider::LinearVertical)
    {
        // paintFader() reads this height to decide where its track begins, so changing it moves
        // the track too.
        nameLabel.setBounds (0, 0, w, 15);
    }

    colourChanged();
}

//==============================================================================
void BM_Slider::markLayersDirty (std::initializer_list<int> layers)
{
    for (auto k : layers)
        knobLayers[(size_t) k].dirty = true;
}

// Expects layerColour to be set already, as paint() does, and records the white it used so that
// paint() can tell when either has changed.
void BM_Slider::rebuildKnobLayers()
{
    layerWhite = ownColour (*this, theme::backgroundColourId).withBrightness (1.0f);
    const auto drawables = knob::getDrawables (layerColour, layerWhite);

    for (size_t k = 0; k < knobLayers.size(); ++k)
        knobLayers[k].drawable = drawables[k];

    // The images hold the old colours.
    markLayersDirty ({ 0, 1, 2, 3 });
}

void BM_Slider::paint (juce::Graphics& g)
{
    auto* p = getParameter();

    if (p == nullptr)
    {
        g.fillAll (ownColour (*this, theme::graphBackgroundColourId).withAlpha (0.75f));
        return;
    }

    // Has to come before any theme colour is read below, and before the label gets its copy.
    updateShiftedColours();
    copyAllExplicitColoursTo (nameLabel);

    const auto w = getWidth();
    const auto h = getHeight();

    if (w < 5 || h < 5)
        return;

    const bool hovered = isMouseOverOrDragging (true) && isEnabled();
    auto* vo = p->getValueObject();

    // A fully transparent colour on the value object means that none was chosen, and the theme
    // supplies one. The brightness is then fixed at 0.75, so only hue and saturation tell
    // parameters apart.
    auto base = vo != nullptr && vo->colour.getAlpha() > 0 ? vo->colour : ownColour (*this, theme::shade2ColourId);
    base = base.withBrightness (0.75f);

    if (! isEnabled())
        base = base.withMultipliedSaturation (0.5f);

    // The layers are parsed for the plain colour; hovering brightens only what is drawn directly.
    if (base != layerColour || ownColour (*this, theme::backgroundColourId).withBrightness (1.0f) != layerWhite)
    {
        layerColour = base;
        rebuildKnobLayers();
    }

    // The three shades are derived from the base before hovering is applied, so each is brightened
    // once by the same factor. The painters read them as members, which is why they must be set
    // before any painter is called.
    fillColour = base;
    halfColour = fillColour.withMultipliedBrightness (0.5f);
    quarterColour = fillColour.withMultipliedBrightness (0.25f);

    if (hovered)
    {
        fillColour = fillColour.withMultipliedBrightness (1.3f);
        halfColour = halfColour.withMultipliedBrightness (1.3f);
        quarterColour = quarterColour.withMultipliedBrightness (1.3f);
    }

    if (vo == nullptr)
    {
        g.setColour (ownColour (*this, theme::graphBackgroundColourId).withAlpha (0.5f));
        g.fillRect (2, 2, w - 4, h - 4);
        return;
    }

    // Mixes 30 percent of the learn colour into the shades, in addition to the glow set by
    // refreshFromParameter().
    if (p->isLearning())
    {
        const auto learn = learnColour();
        fillColour = fillColour.interpolatedWith (learn, 0.3f);
        halfColour = halfColour.interpolatedWith (learn, 0.3f);
        quarterColour = quarterColour.interpolatedWith (learn, 0.3f);
    }

    // A toggle is drawn as one whatever the style. For the rotary style the shape decides: 2:1 or
    // wider is a bar, taller than 1:2 an upright bar, and anything between a knob, unless
    // alwaysRotary forces the knob.
    if (isToggle())
    {
        paintToggle (g);
    }
    else if (style != juce::Slider::RotaryHorizontalVerticalDrag)
    {
        paintFader (g);
    }
    else if (w >= 2 * h && ! alwaysRotary)
    {
        paintBar (g, (float) w, (float) h);
    }
    else if (h > 2 * w && ! alwaysRotary)
    {
        // Maps a point (x, y) of the lying bar to (y, h - x), so the bar's start lands at the
        // bottom and its fill grows upwards. Length and thickness are swapped in the call to suit.
        juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (
            juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi).translated (0.0f, (float) h));
        paintBar (g, (float) h, (float) w);
    }
    else
    {
        paintKnob (g);
    }
}

// Shared by resized(), which places the label, and getKnobRing(), which places the knob; both must
// use the same answer or the name would run into the ring.
bool BM_Slider::nameSitsBelowKnob() const
{
    const auto aspect = (float) getWidth() / (float) juce::jmax (1, getHeight());
    return alwaysRotary || (getHeight() > 35 && aspect > 0.5f && aspect < 2.0f);
}

// An empty rectangle means that there is no room for a knob. At 60 by 70 with the name below, d is
// the smaller of 57 and 52, giving a ring at (4, 4) of size 52. At 40 by 30 the name covers the
// knob, d is 17 and the ring moves down to y = 13.
juce::Rectangle<float> BM_Slider::getKnobRing() const
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto d = juce::jmin (h - 13, w - 8);

    if (w <= 25 || h <= 25 || d < 10)
        return {};

    // The name is drawn 12 high from the top when it covers the knob.
    const auto top = nameLabel.isVisible() && ! nameSitsBelowKnob() ? h - d : 4;
    return juce::Rectangle<int> (w / 2 - d / 2, top, d, d).toFloat();
}

// Compares the present position, angle, scale and ring with those of the last paint and marks just
// the layers that depend on what changed. The arcs are drawn directly each time; the images go on
// top of them.
void BM_Slider::paintKnob (juce::Graphics& g)
{
    auto* p = getParameter();
    auto* vo = p->getValueObject();
    const auto w = getWidth();
    const auto h = getHeight();

    if (w <= 25 || h <= 25)
        return;

    const auto v = p->getValue();

    // A NaN would spread into the angle, compare unequal to the last one on every paint and reach
    // the path code.
    if (std::isnan (v))
        return;

    const auto modPos = juce::jlimit (0.0f, 1.0f, v + vo->getModulationOffset() + p->getParamModOffset());
    const auto angle = knobAngleFor (v);
    const auto screenX = (float) getScreenX();
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();

    // Only the highlight in layer 2 depends on the place on the screen.
    if (! juce::exactlyEqual (screenX, lastScreenX))
    {
        lastScreenX = screenX;
        markLayersDirty ({ 2 });
    }

    // The body in layer 1 and the pointer in layer 3 turn with the value; the highlight stays
    // still.
    if (! juce::exactlyEqual (angle, lastKnobAngle))
    {
        lastKnobAngle = angle;
        markLayersDirty ({ 1, 3 });
    }

    if (! juce::exactlyEqual (scale, lastImageScale))
    {
        lastImageScale = scale;
        markLayersDirty ({ 0, 1, 2, 3 });
    }

    // The arc brightens with the value, from 0.35 at 0 to 1.0 at 1, so a low setting stays
    // visible.
    const auto arcColour = fillColour.withBrightness (v * 0.65f + 0.35f);
    const auto ring = getKnobRing();

    if (ring.isEmpty())
        return;

    if (ring != lastKnobRing)
    {
        lastKnobRing = ring;
        markLayersDirty ({ 0, 1, 2, 3 });
    }

    if (knobLayers[0].dirty)
    {
        renderKnobLayer (0, ring, angle, scale);
        knobLayers[0].dirty = false;
    }

    if (auto& layer0 = knobLayers[0]; layer0.drawable != nullptr)
    {
        juce::Graphics::ScopedSaveState saved (g);
        // A copy, because the stored outline stays in the drawable's own coordinates and is fitted
        // to the ring anew at each paint. The placement matches the one renderKnobLayer() uses for
        // layer 0. With non-zero winding, overlapping parts that run the same way stay filled
        // instead of cancelling out.
        auto outline = layer0.outline;
        outline.setUsingNonZeroWinding (true);
        outline.applyTransform (
            juce::RectanglePlacement (juce::RectanglePlacement::xMid | juce::RectanglePlacement::yTop)
                .getTransformToFit (layer0.drawable->getDrawableBounds(), ring));
        g.reduceClipRegion (outline);
        g.setColour (ownColour (*this, theme::graphBackgroundColourId));
        g.fillRect (ring);

        // At value 0 the arc has no length and is left out.
        if (angle > knobStartAngle)
        {
            juce::Path arc;
            arc.addPieSegment (ring, knobStartAngle, angle, 0.8f);
            g.setColour (vo->recordAutomation ? juce::Colours::red.withAlpha (0.5f) : arcColour);
            g.fillPath (arc);
        }

        const auto& full = p->getRange();
        const auto& current = p->getCurrentRange();

        // Marks the narrowed range on the full scale. With a linear full range of 0 to 100 and a
        // current one of 25 to 75, the band runs from 292.5 to 427.5 degrees.
        if (differs (current, full))
        {
            juce::Path span;
            span.addPieSegment (ring, knobAngleFor (full.convertTo0to1 (current.start)),
                                knobAngleFor (full.convertTo0to1 (current.end)), 0.8f);
            g.setColour (juce::Colours::yellow.withAlpha (0.3f));
            g.fillPath (span);
        }

        if (! juce::exactlyEqual (v, modPos))
        {
            const auto modAngle = knobAngleFor (modPos);
            juce::Path modArc;
            // The smaller angle goes first so that negative modulation is drawn backwards from the
            // value. At value 0.8 with an offset of 0.4 the end is limited to 1, and the arc runs
            // from 441 to 495 degrees.
            modArc.addPieSegment (ring, juce::jmin (angle, modAngle), juce::jmax (angle, modAngle), 0.6f);
            const auto modColour = vo->modulationColour.load();
            g.setColour (modColour.withAlpha (0.5f));
            g.fillPath (modArc);
            g.setColour (modColour);
            g.strokePath (modArc, juce::PathStrokeType (1.0f));
        }
    }

    const auto d = ring.getWidth();
    const auto inset = d / 8.0f;
    // For a ring of 52 the inner square is 39 wide, a radius of 19.5. The value arc begins at 0.8
    // of the ring's radius, which is 20.8, so the body does not reach it.
    const auto inner = juce::Rectangle<float> (ring.getX() + inset, ring.getY() + inset, 0.75f * d, 0.75f * d);

    for (int k = 1; k < knob::numLayers; ++k)
    {
        auto& layer = knobLayers[(size_t) k];

        if (layer.dirty)
        {
            renderKnobLayer (k, inner, angle, scale);
            layer.dirty = false;
        }

        // The images are in physical pixels; the inverse scale brings them back to component size
        // while keeping their sharpness on dense displays.
        if (layer.drawable != nullptr)
            g.drawImageTransformed (layer.image, juce::AffineTransform::scale (1.0f / scale));
    }
}

// Draws one layer into an image as large as the whole component, so that paintKnob() can place
// each one at the origin. Layers without a drawable are skipped, and the caller clears the dirty
// flag.
void BM_Slider::renderKnobLayer (int k, juce::Rectangle<float> rect, float angle, float scale)
{
    auto& layer = knobLayers[(size_t) k];

    if (layer.drawable == nullptr)
        return;

    ++layerRenders;
    const auto imageWidth = juce::jmax (1, juce::roundToInt ((float) getWidth() * scale));
    const auto imageHeight = juce::jmax (1, juce::roundToInt ((float) getHeight() * scale));

    // An image of the right size is reused but must be cleared, or the last pointer position would
    // show through the new one.
    if (layer.image.getWidth() != imageWidth || layer.image.getHeight() != imageHeight)
        layer.image = juce::Image (juce::Image::ARGB, imageWidth, imageHeight, true);
    else
        layer.image.clear (layer.image.getBounds());

    juce::Graphics ig (layer.image);
    ig.addTransform (juce::AffineTransform::scale (scale));

    // Layers 1 to 3 share the body's frame, so that the highlight and the pointer sit on the body.
    const auto* body = knobLayers[1].drawable.get();
    const auto frame = body != nullptr ? body->getDrawableBounds() : layer.drawable->getDrawableBounds();
    const auto fit = juce::RectanglePlacement (juce::RectanglePlacement::centred).getTransformToFit (frame, rect);

    switch (k)
    {
        case 0:
            layer.outline = layer.drawable->getOutlineAsPath();
            layer.drawable->drawWithin (ig, rect, juce::RectanglePlacement::xMid | juce::RectanglePlacement::yTop,
                                        1.0f);
            break;

        case 1:
            // Turning about the frame's centre before fitting keeps the body centred in the
            // rectangle at every angle.
            layer.drawable->draw (
                ig, 1.0f,
                juce::AffineTransform::rotation (angle, frame.getCentreX(), frame.getCentreY()).followedBy (fit));
            break;

        case 2:
        {
            // Turned so that the light falls from the top centre of the display.
            const auto display = displayAreaOf (*this);
            const auto centre = getScreenBounds().getCentre().toFloat();
            // The angle from straight up to the display's top centre, clockwise. With the knob's
            // centre 500 px left of it and 500 px below, atan2 (500, 500) gives 45 degrees, a turn
            // to the right.
            const auto towardsTop =
                std::atan2 ((float) display.getCentreX() - centre.x, centre.y - (float) display.getY());
            layer.drawable->draw (
                ig, 1.0f,
                juce::AffineTransform::rotation (towardsTop, frame.getCentreX(), frame.getCentreY()).followedBy (fit));
            break;
        }

        default:
            // Scaled by the body's frame rather than its own bounds, which keeps the pointer's
            // place and size relative to the body. The turn comes last, about the centre of the
            // target rectangle, so it has to follow the shift.
            layer.drawable->draw (
                ig, 1.0f,
                juce::AffineTransform::scale (rect.getWidth() / frame.getWidth(), rect.getHeight() / frame.getHeight())
                    .translated (rect.getX(), rect.getY())
                    .rotated (angle, rect.getCentreX(), rect.getCentreY()));
            break;
    }
}

// Works along the x axis only; paint() has already rotated the context for an upright bar, so
// length is the direction of the value in both cases.
void BM_Slider::paintBar (juce::Graphics& g, float length, float thickness)
{
    auto* p = getParameter();
    auto* vo = p->getValueObject();
    const auto v = p->getValue();
    const auto m = vo->getModulationOffset();
    const auto background = ownColour (*this, theme::graphBackgroundColourId);

    g.setColour (background);
    g.fillRect (0.5f, 0.5f, juce::jmax (length - 1.0f, 0.0f), juce::jmax (thickness - 1.0f, 0.0f));

    // With a length of 101 and a value of 0.5 the fill is 100 * 0.5 - 1 = 49 wide. At 0 the
    // subtraction would give -1, which the outer limit turns into an empty fill.
    const auto filled =
        juce::Rectangle<float> (0.5f, 0.5f, juce::jmax (juce::jmax ((length - 1.0f) * v, 0.0f) - 1.0f, 0.0f),
                                juce::jmax (thickness - 1.0f, 0.0f));
    g.setColour (halfColour.withMultipliedBrightness (0.9f));
    g.fillRect (filled);

    // Recording takes precedence: the red wash replaces the modulation display for as long as it
    // lasts.
    if (vo->recordAutomation)
    {
        g.setColour (juce::Colours::red.withAlpha (0.5f));
        g.fillRect (filled);
    }
    else if (! juce::exactlyEqual (m, 0.0f))
    {
        const auto modColour = vo->modulationColour.load();
        const auto from = v * length;
        const auto to = juce::jlimit (0.0f, 1.0f, v + m) * length;
        // The gradient ends at the unlimited target while the span stops at the bar's end. At
        // value 0.8, offset 0.4 and length 100 the span covers 80 to 100 but the gradient runs to
        // 120, so the colour is only half as strong at the edge, a hint that the modulation goes
        // beyond the range.
        g.setGradientFill (juce::ColourGradient (modColour.withAlpha (0.0f), from, 0.0f, modColour.withAlpha (0.33f),
                                                 (v + m) * length, 0.0f, false));
        const auto span = juce::Rectangle<float> (juce::jmin (from, to), 0.0f, std::abs (to - from), thickness);
        g.fillRect (span);
        g.drawRect (span, 2.0f);
    }

    g.setColour (background.withAlpha (0.33f));
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, length, thickness), 3.0f);
}

// Two layouts: a lying one that shows the value only, and an upright one below the name that also
// shows modulation. Both limit the thumb's centre so that the thumb stays inside the bounds.
void BM_Slider::paintFader (juce::Graphics& g)
{
    auto* p = getParameter();
    auto* vo = p->getValueObject();
    const auto w = getWidth();
    const auto h = getHeight();
    const auto fw = (float) w;
    const auto fh = (float) h;
    auto v = p->getValue();

    if (p->isInverted())
        v = 1.0f - v; // the fader shows the parameter's own direction

    const auto m = vo->getModulationOffset();
    const auto background = ownColour (*this, theme::backgroundColourId);
    const auto shade1 = ownColour (*this, theme::shade1ColourId);
    const auto shade2 = ownColour (*this, theme::shade2ColourId);
    const auto graph = ownColour (*this, theme::graphBackgroundColourId);

    if (w > h)
    {
        const auto track = juce::Rectangle<float> (2.0f, fh / 2.0f - 5.0f, fw - 4.0f, 10.0f);
        g.setColour (graph.withAlpha (0.75f));
        g.fillRoundedRectangle (track, 5.0f);
        g.setGradientFill (juce::ColourGradient::vertical (background, track.getY(), shade1, track.getBottom()));
        g.drawRoundedRectangle (track, 5.0f, 1.0f);

        // For a width of 100 the left edge of the thumb goes from 0 at value 0 to 88 at value 1,
        // which leaves room for its 12 px.
        const auto x = juce::jlimit (6.0f, fw - 6.0f, fw * v) - 6.0f;
        const auto thumb = juce::Rectangle<float> (x, 1.0f, 12.0f, fh - 2.0f);
        g.setColour (background);
        g.fillRoundedRectangle (thumb, 5.0f);
        g.setGradientFill (juce::ColourGradient::vertical (shade2, thumb.getY(), graph, thumb.getBottom()));
        g.drawRoundedRectangle (thumb, 5.0f, 1.0f);
        const auto innerThumb = juce::Rectangle<float> (x + 1.0f, 2.0f, 10.0f, fh - 4.0f);
        g.setGradientFill (juce::ColourGradient::vertical (graph, innerThumb.getY(), shade2, innerThumb.getBottom()));
        g.drawRoundedRectangle (innerThumb, 4.0f, 1.0f);
        return;
    }

    // The track starts below the name's place, whether the name is shown or not.
    const auto labelHeight = nameLabel.getHeight();
    const auto length = (float) (h - 4 - labelHeight);
    const auto top = (float) (labelHeight + 2);

    // Below these sizes the track would be too short to move the thumb along, so nothing is drawn.
    if (h - 4 < 24 || length < 20.0f)
        return;

    const auto t = (float) juce::jmax (h / 20, 10);
    const auto track = juce::Rectangle<float> (fw / 2.0f - 3.0f, top, 6.0f, length);
    g.setColour (graph.withAlpha (0.66f));
    g.fillRoundedRectangle (track, 3.0f);
    const auto b = graph.getBrightness();
    // The brightness wraps round at 1, so the outline stands out from light and dark themes alike:
    // 0.1 becomes 0.4, while 0.8 becomes 0.1.
    g.setGradientFill (juce::ColourGradient::vertical (graph.withBrightness (std::fmod (b + 0.3f, 1.0f)), track.getY(),
                                                       graph.withBrightness (std::fmod (b + 0.5f, 1.0f)),
                                                       track.getBottom()));
    g.drawRoundedRectangle (track, 3.0f, 1.3f);

    // With height 200, label 15 and a 10 px thumb, the track is 181 long from y = 17. Value 0.5
    // puts the centre at 107.5; value 1 would give 17 and is held at 21, value 0 would give 198
    // and is held at 194.
    const auto centre =
        juce::jlimit ((float) labelHeight + t / 2.0f + 1.0f, fh - t / 2.0f - 1.0f, (1.0f - v) * length + top);

    if (! juce::exactlyEqual (m, 0.0f))
    {
        const auto modColour = vo->modulationColour.load();
        // A larger value lies higher up, so the sum is taken from 1: 0.5 plus 0.25 ends at 0.25 *
        // 181 + 17 = 62.25. Negative modulation ends below the thumb, which is why the band takes
        // the smaller y and the absolute height.
        const auto end = juce::jlimit (0.0f, 1.0f, 1.0f - (v + m)) * length + top;
        const auto band =
            juce::Rectangle<float> (fw / 2.0f - 2.0f, juce::jmin (centre, end), 4.0f, std::abs (end - centre));
        g.setGradientFill (
            juce::ColourGradient::vertical (modColour.withAlpha (0.0f), centre, modColour.withAlpha (0.5f), end));
        g.fillRect (band);
        g.drawRect (band, 2.0f);
    }

    // Drawn after the modulation band so that it lies over the band's start. Its fill uses
    // quarterColour, which carries the hover and learn tints from paint().
    const auto thumb = juce::Rectangle<float> (0.0f, centre - t / 2.0f, fw - 2.0f, t);
    const auto corner = juce::jmin (fh / 3.0f, t / 2.0f);
    auto gradient = juce::ColourGradient::vertical (quarterColour.withAlpha (0.9f), centre + 0.1f * t,
                                                    background.withAlpha (0.6f), centre + 0.8f * t);
    g.setGradientFill (gradient);
    g.fillRoundedRectangle (thumb, corner);
    gradient = juce::ColourGradient::vertical (shade2.withMultipliedBrightness (1.25f), centre + 0.1f * t,
                                               background.withAlpha (0.6f), centre + 0.8f * t);
    g.setGradientFill (gradient);
    g.drawRoundedRectangle (thumb, corner, 1.25f);
}

// Draws the name itself, in small type above the box, when the height is 25 or more; a lower
// toggle shows only its icon or lamp.
void BM_Slider::paintToggle (juce::Graphics& g)
{
    auto* p = getParameter();
    auto* vo = p->getValueObject();
    const auto w = getWidth();
    const auto h = getHeight();

    // The label would otherwise lie over the box and show the name twice. The test avoids a
    // needless call on each repaint.
    if (nameLabel.isVisible())
        nameLabel.setVisible (false);

    auto boxTop = 0;

    if (h >= 25)
    {
        g.setColour (ownColour (*this, theme::textColourId).withMultipliedAlpha (0.7f));
        g.setFont (juce::Font (juce::FontOptions (10.0f)));
        g.drawText (getName(), juce::Rectangle<int> (0, 0, w, 10), juce::Justification::centred, true);
        boxTop = juce::jmin (12, h);
    }

    // Sides under 5 px count as 0, which makes the box empty and ends the painting before the icon
    // or lamp. At a height of 30 the box starts at y = 14 and is 14 high.
    const auto boxWidth = w - 4 < 5 ? 0 : w - 4;
    const auto boxHeight = h - boxTop - 4 < 5 ? 0 : h - boxTop - 4;
    const auto box = juce::Rectangle<int> (2, boxTop + 2, boxWidth, boxHeight).toFloat();
    // Only exactly 1 counts as on. The icon of the present state alone decides between icon and
    // lamp, so a switch with just one icon shows a lamp in its other state.
    auto icon = juce::exactlyEqual (p->getValue(), 1.0f) ? makeOnIcon (*vo) : makeOffIcon (*vo);

    if (box.isEmpty())
        return;

    if (! icon.getPath().isEmpty())
    {
        // Icons are shrunk to fit but not enlarged, so a small one stays at its own size in the
        // centre.
        icon.drawWithin (g, box, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
        return;
    }

    // A switch without icons is drawn as a lamp: lit in the highlight colour while on, an outline while off.
    const auto side = juce::jmin (box.getWidth(), box.getHeight(), 24.0f);
    // Twice as wide as high where there is room: a box of 60 by 14 gives 28 by 14, and 26 by 12
    // after the margin that keeps the outline inside.
    const auto lamp = box.withSizeKeepingCentre (juce::jmin (box.getWidth(), 2.0f * side), side).reduced (1.0f);
    const auto corner = lamp.getHeight() * 0.3f;

    if (juce::exactlyEqual (p->getValue(), 1.0f))
    {
        g.setColour (ownColour (*this, theme::highlightColourId).withMultipliedAlpha (0.8f));
        g.fillRoundedRectangle (lamp, corner);
    }

    g.setColour (ownColour (*this, theme::textColourId).withMultipliedAlpha (0.7f));
    g.drawRoundedRectangle (lamp, corner, 1.0f);
}

} // namespace tarnwick
