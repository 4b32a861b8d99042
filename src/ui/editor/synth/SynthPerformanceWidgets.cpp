/*
 * Draws the playing controls around the keyboard: two wheels, a layer of discs for sounding MPE
 * notes, and a tab-like button. The pitch wheel runs on a timer that starts with a press; each
 * step sends the current bend, and once the button is up it also shrinks the bend until it snaps
 * to zero and the timer stops. The note layer polls the instrument on its own timer and computes
 * the discs anew in each paint, so it keeps nothing but the last note count.
 */
#include "SynthPerformanceWidgets.h"

#include "core/parameters/MidiParam.h"
#include "core/shared/Theme.h"
#include "synth/Tarnwick_MPEInstrument.h"
#include "synth/Tarnwick_Synthesiser.h"
#include "ui/style/BM_MidiKeyboardComponent.h"

namespace tarnwick
{

//==================================================================================================
ModWheel::ModWheel (const juce::String&, MidiParam* param) : BM_Slider (param)
{
    style = juce::Slider::LinearVertical;
    // An opaque component gets nothing drawn behind it, so paint has to fill the whole area.
    setOpaque (true);
    hideNameLabel();
}

void ModWheel::paint (juce::Graphics& g)
{
    updateShiftedColours();
    setDisplayName ({});

    const auto w = (float) getWidth(), h = (float) getHeight();
    auto* p = getParameter();
    const float v = p != nullptr ? p->getNormalisedValue() : 0.0f;
    // Keeps the 20 pixel thumb 2 pixels inside both ends: at height 124 its centre runs from 112
    // at value 0 to 12 at value 1.
    const float centre = (h - 24.0f) * (1.0f - v) + 12.0f;

    g.fillAll (findColour (theme::graphBackgroundColourId));
    const juce::Rectangle<float> thumb (2.0f, centre - 10.0f, w - 4.0f, 20.0f);
    g.setColour (findColour (theme::backgroundColourId));
    g.fillRect (thumb);
    g.setColour (findColour (theme::shade3ColourId));
    g.drawRect (thumb, 1.0f);
    g.setColour (findColour (theme::shade2ColourId));
    g.drawRect (getLocalBounds().toFloat(), 2.0f);
}

//==================================================================================================
PitchWheel::PitchWheel (const juce::String& name, MidiParam* param, Tarnwick_Synthesiser* synthesiser)
    : ModWheel (name, param), synth (synthesiser)
{}

PitchWheel::~PitchWheel()
{
    // The timer calls back into the wheel, so it stops while the wheel is still whole.
    spring.stopTimer();
}

void PitchWheel::mouseDown (const juce::MouseEvent& e)
{
    ModWheel::mouseDown (e);
    spring.startTimer (springIntervalMs);
}

void PitchWheel::mouseUp (const juce::MouseEvent& e)
{
    ModWheel::mouseUp (e);
    // Restarts the interval, so the first spring step comes a full 50 ms after the release.
    spring.startTimer (springIntervalMs);
}

// Each step keeps 70 % of the bend: 2 becomes 1.4, then 0.98. Shrinking alone would approach zero
// for a long time, so a bend under about 0.011 is set to exactly 0 and ends the timer.
void PitchWheel::springStep()
{
    if (auto* p = getParameter(); p != nullptr && ! isMouseButtonDown())
    {
        const float bend = p->getPlainValue();
        p->setPlainValue (0.7f * bend);

        if (std::abs (0.9f * bend) < 0.01f)
        {
            p->setPlainValue (0.0f);
            spring.stopTimer();
        }

        repaint();
    }

    // Runs after the timer has been stopped too, so the final centre value is also sent.
    sendPitchBend();
}

void PitchWheel::sendPitchBend()
{
    auto* p = getParameter();

    if (synth == nullptr || p == nullptr)
        return;

    // Rounded, so that the wheel at rest (0.5) sends the centre value 8192. The next block plays it.
    synth->queueWheelBend (juce::roundToInt (p->getNormalisedValue() * 16383.0f));
}

//==================================================================================================
MPE_NoteDisplay::MPE_NoteDisplay (Tarnwick_MPEInstrument& mpeInstrument, BM_MidiKeyboardComponent& keys)
    : instrument (mpeInstrument), keyboard (keys)
{
    // Lets clicks through to the keyboard below.
    setInterceptsMouseClicks (false, false);
    startTimer (66);
}

MPE_NoteDisplay::~MPE_NoteDisplay()
{
    stopTimer();
}

void MPE_NoteDisplay::timerCallback()
{
    const int n = instrument.countPlayingNotes();

    // Bend, pressure and timbre can change while the count stays the same, so sounding notes
    // repaint at every tick. The test of the last count adds one more repaint, which clears the
    // discs after the final note ends.
    if (n > 0 || lastNumPlaying > 0)
        repaint();

    lastNumPlaying = n;
}

std::optional<juce::Rectangle<float>> MPE_NoteDisplay::discFor (const juce::MPENote& note) const
{
    const auto w = (float) getWidth();
    const int h = getHeight();
    const auto x0 = (float) keyboard.getKeyStartPosition (0);
    const auto x127 = (float) keyboard.getKeyStartPosition (127);
    constexpr float span = 127.0f; // the keyboard plays the whole MIDI range

    // Rules out a division by zero below, as when the keyboard has no width yet.
    if (x127 <= x0 || w <= 0.0f)
        return std::nullopt;

    // lo and hi are the pitches at the left and right edges, with the keys taken as evenly spaced.
    // With x0 = -600, x127 = 670 and w = 200 they are 60 and 80, and pitch 65.5 lands at x = 55.
    const float lo = (0.0f - x0) * span / (x127 - x0);
    const float hi = (w - x0) * span / (x127 - x0);
    const auto pitch = (float) (note.initialNote + note.totalPitchbendInSemitones);

    if (! (lo < pitch && pitch < hi))
        return std::nullopt;

    // At height 120 full pressure gives a radius of 30, and the centre rises from 80 at timbre 0
    // to 40 at timbre 1.
    const float radius = note.pressure.asUnsignedFloat() * (float) (h / 4);
    const float x = (pitch - lo) * w / (hi - lo);
    const float y = (float) (2 * h / 3) - note.timbre.asUnsignedFloat() * (float) (h / 3);
    return juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre ({ x, y });
}

void MPE_NoteDisplay::paint (juce::Graphics& g)
{
    const auto highlight = findColour (theme::highlightColourId).withAlpha (0.5f);

    for (const auto& note : instrument.copyPlayingNotes())
        if (const auto disc = discFor (note))
        {
            // The hue turns with the radius: 30 pixels give 0.2 of the colour circle.
            g.setColour (highlight.withRotatedHue (disc->getWidth() / 2.0f / 150.0f));
            g.fillEllipse (*disc);
        }
}

//==================================================================================================
OscButton::OscButton (const juce::String& buttonText) : juce::TextButton (buttonText) {}

void OscButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto highlight = findColour (theme::highlightColourId);
    const auto plainText = findColour (theme::textColourId);
    juce::Colour textColour;

    if (getToggleState())
    {
        g.setColour (findColour (theme::shade2ColourId).interpolatedWith (highlight, 0.33f));
        // Leaves a 2 pixel rim unfilled, where the parent shows through.
        g.fillRect (getLocalBounds().reduced (2));
        textColour = plainText.interpolatedWith (highlight, 0.5f);
    }
    else
    {
        g.fillAll (findColour (theme::shade1ColourId));
        textColour = plainText.withMultipliedAlpha (0.5f);
    }

    g.setColour (findColour (theme::shade2ColourId));
    // The top and the upper half of the sides are outlined; the open bottom makes the tab shape.
    g.drawLine (0.0f, 0.0f, w, 0.0f, 3.0f);
    g.drawLine (0.0f, 0.0f, 0.0f, h / 2.0f, 3.0f);
    g.drawLine (w, 0.0f, w, h / 2.0f, 3.0f);

    g.setColour (textColour);
    g.drawFittedText (getButtonText(), getLocalBounds(), juce::Justification::centred, 1);
}

} // namespace tarnwick
