/*
 * Turns mouse positions on a surface into notes on a shared keyboard state, and paints a colour
 * field with a marker for the position. A press writes both parameters and plays directly. A drag
 * only writes the parameters, and the change message from xParam then leads to playPosition, which
 * starts a note or bends the current one. currentNote holds the last pitch asked for and
 * soundingNote the one that still needs a note-off, so every path that ends a note goes through
 * stopSoundingNote.
 */
#include "XYSynthPad.h"

#include "core/shared/Theme.h"
#include "ui/graphs/GraphPainters.h"
#include "ui/style/IconButtons.h"

namespace tarnwick
{

namespace
{
constexpr int midiChannel = 1;
constexpr int middleC = 60;

const char* const keyNames[] = { "C ", "C#", "D ", "Eb", "E ", "F ", "F#", "G ", "Ab", "A ", "Bb", "B " };

const std::pair<const char*, int> scales[] = {
    { "none", XYSynthPad::noScale },
    { "semis", XYSynthPad::semitones },
    { "Major", XYSynthPad::major },
    { "Minor", XYSynthPad::minor },
    { "Maj Pent", XYSynthPad::majorPentatonic },
    { "Min Pent", XYSynthPad::minorPentatonic },
    { "Maj Blue", XYSynthPad::majorBlues },
    { "Min Blue", XYSynthPad::minorBlues },
};

// Returns the first set bit at or above from, or -1 when the rest of the twelve bits are clear.
// The caller takes -1 as the signal to wrap into the next octave.
int lowestBitFrom (int mask, int from)
{
    for (int bit = from; bit < 12; ++bit)
        if ((mask >> bit) & 1)
            return bit;

    return -1;
}
} // namespace

XYSynthPad::XYSynthPad (juce::MidiKeyboardState& state) : keyboardState (state)
{
    // Ids start at 1 because a JUCE combo box uses 0 for "nothing selected"; playPosition reads
    // the zero-based index instead.
    for (int i = 0; i < 12; ++i)
        keySelector.addItem (keyNames[i], i + 1);

    keySelector.addListener (this);
    scaleSelector.setText ("scale");

    // The ids are the scale masks themselves, and the range ids below are semitone counts, so
    // playPosition can hand both to pitchFor without a lookup.
    for (const auto& [name, id] : scales)
        scaleSelector.addItem (name, id);

    scaleSelector.addListener (this);
    scaleSelector.setSelectedId (major, juce::dontSendNotification);

    for (int range : { 12, 24, 36 })
        rangeSelector.addItem ("+/- " + juce::String (range), range);

    rangeSelector.addListener (this);

    setIconImages (automateToggle, theme::IconId::automateOff, theme::IconId::automateOn);
    automateToggle.setButtonText ("automate");
    automateToggle.setToggleState (false, juce::dontSendNotification);
    automateToggle.setClickingTogglesState (true);
    automateToggle.setConnectedEdges (0);
    automateToggle.addListener (this);

    keySelector.setSelectedId (1, juce::sendNotificationAsync);
    scaleSelector.setSelectedId (minorPentatonic, juce::sendNotificationAsync);
    rangeSelector.setSelectedId (12, juce::sendNotificationAsync);

    // An opaque component must cover its whole area, which the fill at the start of paint does.
    setOpaque (true);
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    setColourShift (-0.2f, 1.01f);
    xParam.addChangeListener (this);

    addAndMakeVisible (ySlider);
    addAndMakeVisible (keySelector);
    addAndMakeVisible (scaleSelector);
    addAndMakeVisible (rangeSelector);
    addChildComponent (automateToggle); // the layout gives it no place
}

XYSynthPad::~XYSynthPad()
{
    // Unsubscribe first, so that no change message can start another note after the last one has
    // been stopped. The keyboard state is held by reference and must outlive the pad.
    xParam.removeChangeListener (this);
    stopSoundingNote();
}

float XYSynthPad::pitchFor (float position, int key, int range, int scale)
{
    // Position 0.5 is middle C plus the key, and the ends lie range semitones either side. With
    // key 0 and range 12, 0.55 gives 61.2.
    auto p = (float) ((double) range * (2.0 * (double) position - 1.0) + (double) (key + middleC));

    if (scale > 1)
    {
        int octaveBase = key;

        while ((float) octaveBase > p)
            octaveBase -= 12;

        const int n = (int) p;
        // Semitones above the key within its octave; the second modulo keeps the result in 0..11
        // when the difference is negative.
        const int f = ((n - octaveBase) % 12 + 12) % 12;
        int g = lowestBitFrom (scale, f);

        // No scale tone is left in this octave, so the next octave's first one is taken. In minor
        // pentatonic on C, 71 has f = 11 and g = 12, which gives 72.
        if (g < 0)
            g = lowestBitFrom (scale, 0) + 12;

        // Continuing the 61.2 example in minor pentatonic: n = 61, f = 1, the next set bit is 3,
        // and the pitch becomes 63.
        p = (float) (n - f + g);
    }

    return p;
}

void XYSynthPad::setPosition (juce::Point<float> position)
{
    // At least 1 in each direction, so a pad without a size does not divide by zero.
    const auto w = (float) juce::jmax (1, getWidth()), h = (float) juce::jmax (1, getHeight());
    xParam.setNormalisedValue (position.x / w, true, 0.0);
    yParam.setNormalisedValue (1.0f - position.y / h, true, 0.0);
    shownX = position.x / w;
    shownY = 1.0f - position.y / h;
}

void XYSynthPad::mouseDown (const juce::MouseEvent& e)
{
    // Both gestures open before the first value is written and close in mouseUp, so the whole drag
    // lies inside one gesture.
    xParam.beginGesture();
    yParam.beginGesture();
    setPosition (e.position);
    mouseIsDown = true;
    playPosition (true);
    repaint();
}

void XYSynthPad::mouseDrag (const juce::MouseEvent& e)
{
    // Plays nothing itself: a new note depends on the change message that xParam sends to
    // changeListenerCallback.
    setPosition (e.position);
    repaint();
}

void XYSynthPad::mouseUp (const juce::MouseEvent&)
{
    mouseIsDown = false;
    stopSoundingNote();
    xParam.endGesture();
    yParam.endGesture();
}

void XYSynthPad::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Only a press plays: a change that arrives after the release starts nothing.
    if (mouseIsDown)
        playPosition (false);
}

void XYSynthPad::playPosition (bool newPress)
{
    const int key = juce::jmax (0, keySelector.getSelectedItemIndex());
    const float p =
        pitchFor (xParam.getPlainValue(), key, rangeSelector.getSelectedId(), scaleSelector.getSelectedId());

    // The same whole pitch is already sounding, so a drag within one scale step does not retrigger
    // it. A fractional pitch never matches here and goes on to update the bend.
    if (! newPress && juce::exactlyEqual (p, (float) currentNote) && soundingNote >= 0)
        return;

    const int note = (int) p;

    // Maps the fraction above the semitone to -1..1: 60.25 gives -0.5 and 60.75 gives 0.5.
    if (pitchBendTarget != nullptr && ! juce::exactlyEqual (p, std::floor (p)))
        pitchBendTarget->setPlainValue (2.0f * (p - std::floor (p)) - 1.0f);

    if (newPress || note != currentNote || soundingNote < 0)
    {
        stopSoundingNote();

        // A pitch outside the MIDI range 0..127 stays silent, and soundingNote stays at -1.
        if (juce::isPositiveAndBelow (note, 128))
        {
            keyboardState.noteOn (midiChannel, note, 1.0f);
            soundingNote = note;
        }

        currentNote = note;
    }
}

void XYSynthPad::stopSoundingNote()
{
    // Uses soundingNote rather than currentNote, which may name a pitch that was never started.
    // The reset to -1 makes a repeated call harmless.
    if (soundingNote >= 0)
        keyboardState.noteOff (midiChannel, soundingNote, 0.0f);

    soundingNote = -1;
}

void XYSynthPad::resized()
{
    const int w = getWidth(), h = getHeight();
    const int y = h - 19;
    // The three boxes share the width left of the slider as 20, 40 and 40 percent. At 223 wide
    // they take 40, 80 and 80 pixels from x = 4 and end at 204, where the slider begins.
    const auto u = (float) (w - 23);
    keySelector.setBounds (4, y, (int) (0.2f * u), 15);
    scaleSelector.setBounds (keySelector.getRight(), y, (int) (0.4f * u), 15);
    rangeSelector.setBounds (scaleSelector.getRight(), y, (int) (0.4f * u), 15);
    ySlider.setBounds (w - 19, 4, 15, h - 23);
}

void XYSynthPad::paint (juce::Graphics& g)
{
    // With the toggle on, the marker follows the parameters; otherwise it stays where the mouse
    // last put it.
    if (automateToggle.getToggleState())
    {
        shownX = xParam.getNormalisedValue();
        shownY = yParam.getNormalisedValue();
    }

    const float x = shownX, y = shownY;
    const int wi = getWidth(), hi = getHeight();
    const auto w = (float) wi, h = (float) hi;

    updateShiftedColours();
    g.fillAll (findColour (theme::graphBackgroundColourId));

    const auto highlight = findColour (theme::highlightColourId);
    const auto c1 = highlight.withRotatedHue (x / 3.0f - 0.05f);
    const auto c2 = highlight.withRotatedHue (0.25f * y + 0.1f);
    // 0 at the horizontal centre and 1 at either edge. It sets how much of c1 survives in each
    // layer: at 0.5 the shares are about a half, a quarter, an eighth and a sixteenth, and at the
    // edges every layer is plain c2.
    const float d = std::abs (x - 0.5f) * 2.0f;
    const auto l1 = c1.interpolatedWith (c2, d);
    const auto l2 = c2.interpolatedWith (l1, d);
    const auto l3 = c2.interpolatedWith (l2, d);
    const auto l4 = c2.interpolatedWith (l3, d);

    const auto third = (float) (wi / 3), twoThirds = (float) (2 * wi / 3);
    const auto hThird = (float) (hi / 3), hTwoThirds = (float) (2 * hi / 3);

    auto layer = [&] (juce::Colour colour, float alpha, juce::Point<float> centre, juce::Point<float> outer,
                      std::initializer_list<std::pair<double, juce::Colour>> stops)
    {
        // A radial gradient that fades to nothing at the outer point, so the stacked layers let
        // those below show through.
        juce::ColourGradient gradient (colour.withAlpha (alpha), centre, colour.withAlpha (0.0f), outer, true);

        for (const auto& [position, stop] : stops)
            gradient.addColour (position, stop);

        g.setGradientFill (gradient);
        g.fillAll();
    };

    layer (l1, 0.3f, { w * x, h * (1.0f - y) }, { twoThirds, hThird },
           { { 0.15, l1.withAlpha (0.1f) }, { 0.4, l1.withAlpha (0.05f) } });
    layer (l2, 0.2f, { w * (1.0f - x), h * y }, { third, hTwoThirds },
           { { 0.2, l2.withAlpha (0.0f) }, { 0.35, l2.withAlpha (0.05f) }, { 0.39, l2.withAlpha (0.0f) } });
    layer (l3, 0.1f, { w * (1.0f - 0.5f * x), 0.3f * h * y }, { third, hTwoThirds }, { { 0.2, l3.withAlpha (0.0f) } });
    layer (l4, 0.1f, { 0.2f * w * x, 1.4f * h * y }, { (float) (wi / 2), hTwoThirds },
           { { 0.2, l4.withAlpha (0.0f) } });

    g.setColour (highlight);
    g.drawEllipse (w * x - 5.0f, h * (1.0f - y) - 5.0f, 10.0f, 10.0f, 1.0f);

    paintEdgeLighting (g, *this);
    paintBackgroundGlow (g, *this);
}

} // namespace tarnwick
