/*
 * Draws a piano keyboard in three orientations and turns pointer, wheel and computer-key input
 * into notes on a shared juce::MidiKeyboardState. Geometry starts in one dimension: getKeyPosition
 * places a key along the keyboard from note 0, and xOffset, worked out by resized, turns that into
 * component coordinates for painting and hit testing. Pointer events meet in updateNoteUnderMouse
 * and computer keys in updateComputerKeys; both remember the notes they hold, so resetAnyKeysInUse
 * can release them. Drawing reads the state back, and a timer repaints keys that have changed.
 */
#include "BM_MidiKeyboardComponent.h"

#include <cmath>

namespace tarnwick
{
namespace
{

// Where each key of an octave starts, and how wide it is, in white-key widths.
constexpr float keyPositions[12] = { 0.0f, 0.58f, 1.0f, 1.72f, 2.0f, 3.0f, 3.51f, 4.0f, 4.65f, 5.0f, 5.79f, 6.0f };
// This table and the two offset lists below must agree: drawing and hit testing walk the offsets,
// while the key width comes from isBlack.
constexpr bool isBlack[12] = { false, true, false, true, false, false, true, false, true, false, true, false };
constexpr int whiteOffsets[] = { 0, 2, 4, 5, 7, 9, 11 };
constexpr int blackOffsets[] = { 1, 3, 6, 8, 10 };

// These are JUCE's own ids, so colours set for juce::MidiKeyboardComponent in a look and feel
// apply to this keyboard too.
constexpr int whiteNoteColourId = juce::MidiKeyboardComponent::whiteNoteColourId;
constexpr int blackNoteColourId = juce::MidiKeyboardComponent::blackNoteColourId;
constexpr int lineColourId = juce::MidiKeyboardComponent::keySeparatorLineColourId;
constexpr int mouseOverColourId = juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId;
constexpr int keyDownColourId = juce::MidiKeyboardComponent::keyDownOverlayColourId;
constexpr int labelColourId = juce::MidiKeyboardComponent::textLabelColourId;

/** Nearest integer, halves to even. */
int roundHalfEven (float v)
{
    // nearbyint follows the current rounding mode, which is to even by default: 2.5 gives 2 and
    // 3.5 gives 4.
    return (int) std::nearbyint (v);
}

} // namespace

//==============================================================================
BM_MidiKeyboardUpDownButton::BM_MidiKeyboardUpDownButton (BM_MidiKeyboardComponent& owner, int d)
    : juce::Button ({}), keyboard (owner), delta (d)
{
    setOpaque (true);
}

// Moves to the nearest C below or above the lowest visible key. From 40 the two buttons go to 36
// and 48; from 36, already a C, they go to 24 and 48, which is why the downward case subtracts 1
// first. The setter clamps the result to the range.
void BM_MidiKeyboardUpDownButton::clicked()
{
    const int k = (int) keyboard.getLowestVisibleKey();
    const int octave = delta < 0 ? (k - 1) / 12 : k / 12 + 1;
    keyboard.setLowestVisibleKeyFloat ((float) (octave * 12));
}

void BM_MidiKeyboardUpDownButton::paintButton (juce::Graphics& g, bool isOver, bool isDown)
{
    keyboard.drawUpDownButton (g, getWidth(), getHeight(), isOver, isDown, delta > 0);
}

//==============================================================================
BM_MidiKeyboardComponent::BM_MidiKeyboardComponent (juce::MidiKeyboardState& keyboardState, int keyboardOrientation)
    : state (keyboardState), orientation (keyboardOrientation)
{
    // In both arrays -1 means that the pointer with that index is over, or holds, no key.
    mouseOverNotes.fill (-1);
    mouseDownNotes.fill (-1);

    // The scroll buttons start hidden; resized decides whether they are shown.
    addChildComponent (scrollDown);
    addChildComponent (scrollUp);

    // The position in this string is the semitone above the mapped octave's C: a is 0, w is 1, s
    // is 2.
    const juce::String keys ("awsedftgyhujkolp;");

    for (int i = 0; i < keys.length(); ++i)
    {
        removeKeyPressForNote (i);
        keyPresses.add (juce::KeyPress (keys[i], 0, 0));
        keyPressNotes.add (i);
    }

    setOpaque (true);
    setWantsKeyboardFocus (true);
    state.addListener (this);
    startTimer (50);
}

BM_MidiKeyboardComponent::~BM_MidiKeyboardComponent()
{
    // Closing the editor with a key held must leave no note sounding.
    resetAnyKeysInUse();
    state.removeListener (this);
}

//==============================================================================
// Geometry

void BM_MidiKeyboardComponent::getKeyPosition (int note, float widthOfWhiteKey, int& x, int& w) const
{
    const int n = note % 12;
    const int octave = note / 12;
    x = roundHalfEven (widthOfWhiteKey * keyPositions[n] + (float) (octave * 7) * widthOfWhiteKey);
    w = roundHalfEven (widthOfWhiteKey * (isBlack[n] ? 0.7f : 1.0f));
}

int BM_MidiKeyboardComponent::keyX (int note) const
{
    int x = 0, w = 0;
    getKeyPosition (note, keyWidth, x, w);
    return x;
}

int BM_MidiKeyboardComponent::keyW (int note) const
{
    int x = 0, w = 0;
    getKeyPosition (note, keyWidth, x, w);
    return w;
}

// The end of the last key in component coordinates. It depends on the current xOffset; adding
// xOffset back gives the full length of the range.
int BM_MidiKeyboardComponent::keysExtent() const
{
    return keyX (rangeEnd) + keyW (rangeEnd) - keyX (rangeStart) - xOffset;
}

int BM_MidiKeyboardComponent::getKeyStartPosition (int note) const
{
    return keyX (note) - xOffset - keyX (rangeStart);
}

// Low notes start at the left when horizontal, at the top when facing left and at the bottom when
// facing right, hence the position subtracted from the height in that case.
juce::Rectangle<int> BM_MidiKeyboardComponent::getRectangleForKey (int note) const
{
    const int p = keyX (note) - (xOffset + keyX (rangeStart));
    const int w = keyW (note);

    switch (orientation)
    {
        case verticalKeyboardFacingLeft: return { 0, p, getWidth(), w };
        case verticalKeyboardFacingRight: return { 0, getHeight() - p - w, getWidth(), w };
        default: return { p, 0, w, getHeight() };
    }
}

void BM_MidiKeyboardComponent::setKeyWidth (float widthInPixels)
{
    // The lower limit of 1 keeps white keys from vanishing; resized then works out the scroll
    // offset again for the new width.
    keyWidth = juce::jmax (1.0f, widthInPixels);
    resized();
}

void BM_MidiKeyboardComponent::resized()
{
    const int width = getWidth();
    const int height = getHeight();

    if (width == 0 || height == 0)
        return;

    const bool horizontal = orientation == horizontalKeyboard;
    const int length = horizontal ? width : height;
    const int depth = horizontal ? height : width;

    // Must be set before the hit test further down, which reads it to tell black keys from white.
    blackNoteLength = roundHalfEven (0.7f * (float) depth);

    const int keysEnd = keysExtent();

    // The old xOffset cancels out in this sum, leaving the full length of the range. When all of
    // it fits, any scrolling is undone.
    if ((int) firstKey != rangeStart && length >= keysEnd + xOffset)
    {
        firstKey = (float) rangeStart;
        sendChangeMessage();
        repaint();
    }

    // Whether the keys fit is judged from the start of the range, not from the offset of the last layout: a
    // keyboard just scrolled back to its lowest octave still needs its arrows.
    const bool showButtons = canScroll && ((int) firstKey > rangeStart || length < keysEnd + xOffset);
    scrollDown.setVisible (showButtons);
    scrollUp.setVisible (showButtons);
    // Without buttons the keys start at the component's own edge.
    xOffset = 0;

    if (showButtons)
    {
        // Halving a very short length keeps the two buttons from overlapping.
        const int b = juce::jmin (12, length / 2);

        switch (orientation)
        {
            case verticalKeyboardFacingLeft:
                scrollDown.setBounds (0, 0, width, b);
                scrollUp.setBounds (0, height - b, width, b);
                break;
            case verticalKeyboardFacingRight:
                scrollDown.setBounds (0, height - b, width, b);
                scrollUp.setBounds (0, 0, width, b);
                break;
            default:
                scrollDown.setBounds (0, 0, b, height);
                scrollUp.setBounds (width - b, 0, b, height);
                break;
        }

        float unused = 0.0f;
        // Finds the furthest useful scroll position, where the last key ends at or before the
        // upper button. With keyWidth 16, range 0 to 127 and length 400, b is 12 and the keys span
        // 1200, so the point tested is 24 + 1200 - 400 = 824. That lies in note 88, so scrolling
        // stops at note 89.
        const int lastStart =
            remappedXYToNote (
                { (float) (2 * b + keyX (rangeEnd) + keyW (rangeEnd) - keyX (rangeStart) - length), 0.0f }, unused)
            + 1;

        if (lastStart >= 0 && lastStart < (int) firstKey)
        {
            firstKey = (float) juce::jlimit (rangeStart, rangeEnd, lastStart);
            sendChangeMessage();
        }

        // Subtracting b makes the first visible key start right after the lower button; at the
        // start of the range xOffset is therefore -b.
        xOffset = keyX ((int) firstKey) - keyX (rangeStart) - b;
    }
    else
    {
        firstKey = (float) rangeStart;
    }

    repaint();
}

void BM_MidiKeyboardComponent::setLowestVisibleKeyFloat (float note)
{
    note = juce::jlimit ((float) rangeStart, (float) rangeEnd, note);

    if (juce::exactlyEqual (note, firstKey))
        return;

    // A move within the same key, such as 36.2 to 36.7, is stored without a new layout, so small
    // wheel steps add up until the whole number changes.
    const bool keyChanged = (int) note != (int) firstKey;
    firstKey = note;

    if (keyChanged)
    {
        sendChangeMessage();
        resized();
    }
}

//==============================================================================
// Hit testing

int BM_MidiKeyboardComponent::xyToNote (juce::Point<float> pos, float& mousePositionVelocity) const
{
    if (! getLocalBounds().toFloat().contains (pos))
    {
        mousePositionVelocity = 0.0f;
        return -1;
    }

    // Rotates the point so that x runs along the keys from the low end and y runs from the edge
    // where the black keys begin. Facing left and 80 wide, the point (70, 30) becomes (30, 10).
    switch (orientation)
    {
        case verticalKeyboardFacingLeft: pos = { pos.y, (float) getWidth() - pos.x }; break;
        case verticalKeyboardFacingRight: pos = { (float) getHeight() - pos.y, pos.x }; break;
        default: break;
    }

    // Adding xOffset makes the position relative to the start of rangeStart, as remappedXYToNote
    // expects.
    return remappedXYToNote (pos + juce::Point<float> ((float) xOffset, 0.0f), mousePositionVelocity);
}

int BM_MidiKeyboardComponent::remappedXYToNote (juce::Point<float> pos, float& mousePositionVelocity) const
{
    const float along = pos.x;
    const float across = pos.y;
    const int origin = keyX (rangeStart);

    const auto hits = [&] (int note)
    {
        const auto start = (float) (keyX (note) - origin);
        // The end is exclusive, so a position where one white key stops and the next starts
        // belongs to the next.
        return start <= along && along < start + (float) keyW (note);
    };

    // Black keys are tested first because they lie on top of the white ones in this strip.
    if (across < (float) blackNoteLength)
    {
        // Starts at the C at or below rangeStart, for example 36 for a range from 40; the range
        // test below skips the notes before it.
        for (int octaveStart = 12 * (rangeStart / 12); octaveStart <= rangeEnd; octaveStart += 12)
            for (const int offset : blackOffsets)
            {
                const int note = octaveStart + offset;

                if (note >= rangeStart && note <= rangeEnd && hits (note))
                {
                    // Velocity is the fraction of the key's own length. With a depth of 100, black
                    // keys are 70 long, so 35 gives 0.5 on a black key but 0.35 on a white one.
                    mousePositionVelocity = across / (float) blackNoteLength;
                    return note;
                }
            }
    }

    for (int octaveStart = 12 * (rangeStart / 12); octaveStart <= rangeEnd; octaveStart += 12)
        for (const int offset : whiteOffsets)
        {
            const int note = octaveStart + offset;

            if (note >= rangeStart && note <= rangeEnd && hits (note))
            {
                const int depth = orientation == horizontalKeyboard ? getHeight() : getWidth();
                mousePositionVelocity = across / (float) depth;
                return note;
            }
        }

    mousePositionVelocity = 0.0f;
    return -1;
}

//==============================================================================
// Playing

bool BM_MidiKeyboardComponent::isHeldByAnotherPointer (int note, int pointerIndex) const
{
    for (int i = 0; i < numPointers; ++i)
        if (i != pointerIndex && mouseDownNotes[(size_t) i] == note)
            return true;

    return false;
}

void BM_MidiKeyboardComponent::repaintNote (int note)
{
    if (note >= rangeStart && note <= rangeEnd)
        repaint (getRectangleForKey (note));
}

// Updates one pointer's hover and held note. While down, moving to another key ends the old note
// before starting the new one, and moving off the keys just ends it. Moving within a key changes
// nothing, so velocity is fixed by the point where the key was entered. With isDown false, the
// held note is released.
void BM_MidiKeyboardComponent::updateNoteUnderMouse (juce::Point<float> pos, bool isDown, int pointerIndex)
{
    if (pointerIndex < 0 || pointerIndex >= numPointers)
        return;

    const auto i = (size_t) pointerIndex;
    float v = 0.0f;
    const int newNote = xyToNote (pos, v);
    const int oldOver = mouseOverNotes[i];
    const int oldDown = mouseDownNotes[i];

    if (newNote != oldOver)
    {
        repaintNote (oldOver);
        repaintNote (newNote);
        mouseOverNotes[i] = newNote;
    }

    if (isDown)
    {
        if (newNote != oldDown)
        {
            if (oldDown >= 0)
            {
                mouseDownNotes[i] = -1;

                if (! isHeldByAnotherPointer (oldDown, pointerIndex))
                    state.noteOff (midiChannel, oldDown, 0.0f);
            }

            if (newNote >= 0)
            {
                // Without position sensitivity v is replaced by 1, so the note gets the full
                // velocity setting; otherwise that setting scales v.
                state.noteOn (midiChannel, newNote, (useMousePositionForVelocity ? v : 1.0f) * velocity);
                mouseDownNotes[i] = newNote;
            }
        }
    }
    else if (oldDown >= 0)
    {
        mouseDownNotes[i] = -1;

        if (! isHeldByAnotherPointer (oldDown, pointerIndex))
            state.noteOff (midiChannel, oldDown, 0.0f);
    }
}

void BM_MidiKeyboardComponent::updateNoteUnderMouse (const juce::MouseEvent& e, bool isDown)
{
    updateNoteUnderMouse (e.position, isDown, e.source.getIndex());
}

void BM_MidiKeyboardComponent::mouseDown (const juce::MouseEvent& e)
{
    float v = 0.0f;
    const int note = xyToNote (e.position, v);

    // mouseDownOnKey can refuse the press by returning false, and then no note starts here.
    if (note >= 0 && mouseDownOnKey (note, e))
    {
        updateNoteUnderMouse (e, true);
        shouldCheckMousePos = true;
    }
}

void BM_MidiKeyboardComponent::mouseDrag (const juce::MouseEvent& e)
{
    float v = 0.0f;
    const int note = xyToNote (e.position, v);

    if (note >= 0)
        mouseDraggedToKey (note, e);

    updateNoteUnderMouse (e, true);
}

void BM_MidiKeyboardComponent::mouseMove (const juce::MouseEvent& e)
{
    updateNoteUnderMouse (e, false);
    shouldCheckMousePos = false;
}

void BM_MidiKeyboardComponent::mouseUp (const juce::MouseEvent& e)
{
    // Handled as a move with the button up, which releases the note this pointer holds.
    mouseMove (e);
}

void BM_MidiKeyboardComponent::mouseEnter (const juce::MouseEvent& e)
{
    updateNoteUnderMouse (e, false);
}

void BM_MidiKeyboardComponent::mouseExit (const juce::MouseEvent& e)
{
    updateNoteUnderMouse (e, false);
}

void BM_MidiKeyboardComponent::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    float amount = 0.0f;

    if (orientation == horizontalKeyboard && ! juce::exactlyEqual (wheel.deltaX, 0.0f))
        amount = wheel.deltaX;
    else
        amount = orientation == verticalKeyboardFacingLeft ? wheel.deltaY : -wheel.deltaY;

    // The step is scaled by key width: with keyWidth 16, a deltaY of 0.1 on a horizontal keyboard
    // gives an amount of -0.1 and moves firstKey from 60 to 61.6.
    setLowestVisibleKeyFloat (firstKey - amount * keyWidth);
}

// Compares each mapped key with keysPressed and sends the differences, so a key held down or
// auto-repeating starts its note once. Returns true when a note started or ended. The key test is
// passed in as a function, and keyStateChanged supplies the real keyboard.
bool BM_MidiKeyboardComponent::updateComputerKeys (const std::function<bool (const juce::KeyPress&)>& isKeyDown)
{
    bool changed = false;

    for (int i = keyPresses.size(); --i >= 0;)
    {
        // With keyMappingOctave 5, the key d (offset 4) plays note 64. The note is worked out anew
        // on each call, so held keys need releasing before the octave changes, or their release
        // would be looked up under another note.
        const int note = 12 * keyMappingOctave + keyPressNotes.getUnchecked (i);

        if (note < 0 || note > 127)
            continue;

        const auto n = (size_t) note;

        if (isKeyDown (keyPresses.getReference (i)))
        {
            if (! keysPressed[n])
            {
                keysPressed.set (n);
                state.noteOn (midiChannel, note, velocity);
                changed = true;
            }
        }
        else if (keysPressed[n])
        {
            keysPressed.reset (n);
            state.noteOff (midiChannel, note, 0.0f);
            changed = true;
        }
    }

    return changed;
}

bool BM_MidiKeyboardComponent::keyStateChanged (bool)
{
    return updateComputerKeys ([] (const juce::KeyPress& key) { return key.isCurrentlyDown(); });
}

void BM_MidiKeyboardComponent::removeKeyPressForNote (int noteOffset)
{
    // Runs backwards so that a removal does not shift entries still to be visited. keyPresses and
    // keyPressNotes are parallel arrays and must lose the same index.
    for (int i = keyPressNotes.size(); --i >= 0;)
    {
        if (keyPressNotes.getUnchecked (i) == noteOffset)
        {
            keyPressNotes.remove (i);
            keyPresses.remove (i);
        }
    }
}

void BM_MidiKeyboardComponent::focusLost (FocusChangeType)
{
    // Without focus the key releases may not arrive here, so held notes are ended now.
    resetAnyKeysInUse();
}

void BM_MidiKeyboardComponent::resetAnyKeysInUse()
{
    if (keysPressed.any())
    {
        for (int note = 128; --note >= 0;)
            if (keysPressed[(size_t) note])
                state.noteOff (midiChannel, note, 0.0f);

        keysPressed.reset();
    }

    for (int i = numPointers; --i >= 0;)
    {
        const auto slot = (size_t) i;

        if (mouseDownNotes[slot] >= 0)
        {
            // Two pointers on one note need no check here, since MidiKeyboardState ignores a
            // noteOff for a note that is not on.
            state.noteOff (midiChannel, mouseDownNotes[slot], 0.0f);
            mouseDownNotes[slot] = -1;
        }

        mouseOverNotes[slot] = -1;
    }
}

void BM_MidiKeyboardComponent::timerCallback()
{
    if (shouldCheckState)
        shouldCheckState = false;

    // Compares the state with what was last drawn and repaints just the keys that differ, so notes
    // from any source show up at the next tick, 50 ms apart.
    for (int note = rangeStart; note <= rangeEnd; ++note)
    {
        const bool isOn = state.isNoteOnForChannels (midiInChannelMask, note);
        const auto n = (size_t) note;

        if (keysCurrentlyDrawnDown[n] != isOn)
        {
            keysCurrentlyDrawnDown.set (n, isOn);
            repaintNote (note);
        }
    }
}

void BM_MidiKeyboardComponent::lookAndFeelChanged()
{
    // Sets the default look and feel's colour on the component itself, where findColour finds it
    // before any look and feel.
    setColour (whiteNoteColourId, juce::LookAndFeel::getDefaultLookAndFeel().findColour (whiteNoteColourId));
}

//==============================================================================
// Drawing

void BM_MidiKeyboardComponent::paint (juce::Graphics& g)
{
    updateShiftedColours();

    const int width = getWidth();
    const int height = getHeight();
    const auto lineColour = findColour (lineColourId);
    const auto textColour = findColour (labelColourId);
    const auto blackColour = findColour (blackNoteColourId);

    // The component is opaque, so every pixel has to be covered, including space past the last
    // key.
    g.fillAll (findColour (whiteNoteColourId));

    const auto isOver = [this] (int note)
    {
        for (const int n : mouseOverNotes)
            if (n == note)
                return true;

        return false;
    };

    // The last octave starts at 120 and its offsets reach 131; the range test drops the notes that
    // do not exist.
    for (int octave = 0; octave < 128; octave += 12)
        for (const int offset : whiteOffsets)
        {
            const int note = octave + offset;

            if (note >= rangeStart && note <= rangeEnd)
            {
                const auto r = getRectangleForKey (note);
                drawWhiteNote (note, g, r.getX(), r.getY(), r.getWidth(), r.getHeight(),
                               state.isNoteOnForChannels (midiInChannelMask, note), isOver (note), lineColour,
                               textColour);
            }
        }

    const int m = keysExtent();
    // A fade over 10 pixels from the edge where the black keys begin, used once under the black
    // keys and once over them.
    const auto shadow = [&]
    {
        const auto clear = blackColour.withAlpha (0.0f);

        switch (orientation)
        {
            case verticalKeyboardFacingLeft:
                return juce::ColourGradient (blackColour, (float) (width - 1), 0.0f, clear, (float) (width - 10), 0.0f,
                                             false);
            case verticalKeyboardFacingRight:
                return juce::ColourGradient (blackColour, 0.0f, 0.0f, clear, 10.0f, 0.0f, false);
            default: return juce::ColourGradient (blackColour, 0.0f, 0.0f, clear, 0.0f, 10.0f, false);
        }
    }();

    g.setGradientFill (shadow);

    switch (orientation)
    {
        case verticalKeyboardFacingLeft: g.fillRect (width - 10, 0, 10, m); break;
        case verticalKeyboardFacingRight: g.fillRect (0, 0, 10, m); break;
        default: g.fillRect (0, 0, m, 10); break;
    }

    g.setColour (lineColour);

    // A one-pixel line along the front edge of the white keys, opposite the black keys.
    switch (orientation)
    {
        case verticalKeyboardFacingLeft: g.fillRect (0, 0, 1, m); break;
        case verticalKeyboardFacingRight: g.fillRect (width - 1, 0, 1, m); break;
        default: g.fillRect (0, height - 1, m, 1); break;
    }

    const int l = blackNoteLength;

    // Drawn after all the white keys, which would otherwise cover the black ones.
    for (int octave = 0; octave < 128; octave += 12)
        for (const int offset : blackOffsets)
        {
            const int note = octave + offset;

            if (note < rangeStart || note > rangeEnd)
                continue;

            const int p = keyX (note) - xOffset - keyX (rangeStart);
            const int w = keyW (note);
            juce::Rectangle<int> r;

            switch (orientation)
            {
                case verticalKeyboardFacingLeft: r = { width - l, p, l, w }; break;
                case verticalKeyboardFacingRight: r = { 0, height - p - w, l, w }; break;
                default: r = { p, 0, w, l }; break;
            }

            drawBlackNote (note, g, r.getX(), r.getY(), r.getWidth(), r.getHeight(),
                           state.isNoteOnForChannels (midiInChannelMask, note), isOver (note), blackColour);
        }

    // Beyond its end the gradient stays transparent, so filling the whole component tints just the
    // first 10 pixels, black keys included.
    g.setGradientFill (shadow);
    g.fillAll();
}

void BM_MidiKeyboardComponent::drawWhiteNote (int note, juce::Graphics& g, int x, int y, int w, int h, bool isDown,
                                              bool isOver, juce::Colour lineColour, juce::Colour textColour)
{
    auto c = findColour (whiteNoteColourId);

    if (isDown)
        c = findColour (keyDownColourId);

    if (isOver)
        c = c.overlaidWith (findColour (mouseOverColourId));

    // Shifts the hue slightly along the keyboard: x = 300 gives 0.02 of a full turn. In the
    // vertical orientations x is 0, so there is no shift.
    g.setColour (c.withRotatedHue ((float) x / 15000.0f));
    g.fillRect (x, y, w, h);

    const auto text = getWhiteNoteText (note);

    if (text.isNotEmpty() && h > 10)
    {
        g.setColour (textColour);
        g.setFont (juce::Font (juce::FontOptions (juce::jmin (12.0f, keyWidth * 0.9f))).withHorizontalScale (0.8f));
        const auto justification = orientation == verticalKeyboardFacingLeft    ? juce::Justification::centredLeft
                                   : orientation == verticalKeyboardFacingRight ? juce::Justification::centredRight
                                                                                : juce::Justification::centredBottom;
        g.drawFittedText (text, x + 2, y + 2, w - 4, h - 4, justification, 1);
    }

    g.setColour (lineColour);

    switch (orientation)
    {
        case verticalKeyboardFacingLeft: g.fillRect (x, y, w, 1); break;
        case verticalKeyboardFacingRight: g.fillRect (x, y + h - 1, w, 1); break;
        default: g.fillRect (x, y, 1, h); break;
    }

    // Each key draws the line at its low end; the last key has no neighbour to close it, so it
    // adds a line just outside its own rectangle.
    if (note == rangeEnd)
    {
        switch (orientation)
        {
            case verticalKeyboardFacingLeft: g.fillRect (x, y + h, w, 1); break;
            case verticalKeyboardFacingRight: g.fillRect (x, y - 1, w, 1); break;
            default: g.fillRect (x + w, y, 1, h); break;
        }
    }
}

void BM_MidiKeyboardComponent::drawBlackNote (int, juce::Graphics& g, int x, int y, int w, int h, bool isDown,
                                              bool isOver, juce::Colour noteFillColour)
{
    auto c = noteFillColour;

    if (isDown)
        c = c.overlaidWith (findColour (keyDownColourId));

    if (isOver)
        c = c.overlaidWith (findColour (mouseOverColourId));

    g.setColour (c);
    g.fillRect (x, y, w, h);

    // In the vertical orientations h is the key's width, so narrow keys stay flat: a keyWidth of
    // 12 gives 8.
    if (h < 10)
        return;

    if (isDown)
    {
        g.setColour (noteFillColour);
        g.drawRect (x, y, w, h);
        return;
    }

    g.setColour (c.withMultipliedBrightness (1.6f));
    // The lighter top is inset at the sides and stops short of the front end. A horizontal key 11
    // by 70 gets i = 1 and a top 9 wide and 61 long.
    const int i = juce::jmax (1, juce::jmin (w, h) / 8);

    switch (orientation)
    {
        case verticalKeyboardFacingLeft: g.fillRect (x + w / 8, y + i, w - w / 8, h - 2 * i); break;
        case verticalKeyboardFacingRight: g.fillRect (x, y + i, 7 * w / 8, h - 2 * i); break;
        default: g.fillRect (x + i, y, w - 2 * i, 7 * h / 8); break;
    }
}

juce::String BM_MidiKeyboardComponent::getWhiteNoteText (int note)
{
    // Names just the C keys, and those only when white keys are wider than 14 pixels. Note 60
    // carries octaveNumForMiddleC as its number.
    if (keyWidth > 14.0f && note % 12 == 0)
        return juce::MidiMessage::getMidiNoteName (note, true, true, octaveNumForMiddleC);

    return {};
}

void BM_MidiKeyboardComponent::drawUpDownButton (juce::Graphics& g, int w, int h, bool isOver, bool isDown,
                                                 bool movesUp)
{
    g.fillAll (findColour (juce::KeyboardComponentBase::upDownButtonBackgroundColourId));

    float turns = 0.0f;

    // The triangle points right before rotation, and a quarter turn points it down. Facing left,
    // higher notes lie further down, so the upward button uses 0.25; facing right they lie further
    // up, so it uses 0.75.
    switch (orientation)
    {
        case verticalKeyboardFacingLeft: turns = movesUp ? 0.25f : 0.75f; break;
        case verticalKeyboardFacingRight: turns = movesUp ? 0.75f : 0.25f; break;
        default: turns = movesUp ? 0.0f : 0.5f; break;
    }

    juce::Path arrow;
    arrow.addTriangle (0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.5f);
    arrow.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::twoPi * turns, 0.5f, 0.5f));

    g.setColour (findColour (juce::KeyboardComponentBase::upDownButtonArrowColourId)
                     .withAlpha (isDown ? 1.0f : (isOver ? 0.6f : 0.4f)));
    // Fits the arrow inside a one-pixel margin and keeps its proportions.
    g.fillPath (arrow, arrow.getTransformToScaleToFit (1.0f, 1.0f, (float) (w - 2), (float) (h - 2), true));
}

} // namespace tarnwick
