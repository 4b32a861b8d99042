/*
 * Draws the follower's levels and edits its range and knobs. Levels flow one way, from
 * getDisplayLevels() into the meter and the history, both of which read them while painting. Edits
 * flow the other way: the knobs are bound to the follower's parameters, while the range thumbs
 * write its two limits directly. The history exists only as pixels in an image that each paint
 * shifts along, so its speed follows the repaint rate.
 */
#include "EnvFollModUI.h"

#include "core/modulation/EnvFollMod.h"
#include "ui/editor/modulation/ADSRModUI.h"
#include "ui/graphs/GraphPainters.h"
#include "ui/style/BM_Slider.h"
#include "ui/style/StyleSheet.h"

namespace tarnwick
{

namespace
{
constexpr float lowestDb = -60.0f;
constexpr float highestDb = 0.0f;
constexpr float narrowestRangeDb = 1.0f;
constexpr int bigKnob = 50;
constexpr int slopeKnob = 24;
constexpr int syncKnobSize = 40;
constexpr int scrollPx = 2;
} // namespace

juce::Component* EnvFollMod::createUI()
{
    return new EnvFollModUI (*this);
}

//==============================================================================
EnvFollModUI::HistGraph::HistGraph (EnvFollMod& followerToShow) : follower (followerToShow) {}

void EnvFollModUI::HistGraph::resized()
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    // A zero size returns early above and keeps the old image. Any other resize wipes the picture,
    // so the history starts again from blank.
    image = image.rescaled (getWidth(), getHeight(), juce::Graphics::mediumResamplingQuality);
    image.clear (image.getBounds(), findColour (StyleSheet::graphBackgroundColourId));
}

void EnvFollModUI::HistGraph::paint (juce::Graphics& g)
{
    const int w = image.getWidth();
    const int h = image.getHeight();
    const auto background = findColour (StyleSheet::graphBackgroundColourId);

    // Each paint moves the picture, whatever caused it. The end of the last line, at w - 1,
    // arrives at w - 3, where the next line starts, so the trace stays joined; that is why three
    // columns are cleared for a 2 px step.
    image.moveImageSection (0, 0, scrollPx, 0, w - scrollPx, h);
    image.clear ({ w - 3, 0, 3, h }, background);

    const auto levels = follower.getDisplayLevels();
    const float a = levels[1];
    const float b = levels[2];
    // Keeps 4 px free at both ends: with h = 100, level 1 lies at 4, 0.5 at 50 and 0 at 96.
    const auto yOf = [h] (float v) { return (1.0f - v) * (float) (h - 8) + 4.0f; };

    {
        // The inner scope ends drawing on the image before the image itself is drawn to the
        // screen.
        juce::Graphics onImage (image);
        onImage.setColour (findColour (StyleSheet::highlightColourId));
        onImage.drawLine ((float) (w - 3), yOf (previousA), (float) (w - 1), yOf (a));
        onImage.setColour (findColour (StyleSheet::shade2ColourId));
        onImage.drawLine ((float) (w - 3), yOf (previousB), (float) (w - 1), yOf (b));
    }

    previousA = a;
    previousB = b;

    g.drawImage (image, getLocalBounds().toFloat());
    paintBackgroundGlow (g, *this);
    paintEdgeLighting (g, *this);
}

//==============================================================================
EnvFollModUI::RangeTrigger::RangeTrigger (EnvFollMod& followerToEdit) : follower (followerToEdit)
{
    setSliderStyle (juce::Slider::TwoValueVertical);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // The range must come before the values, which the slider would otherwise clamp to its default
    // range. An interval of 0 leaves the thumbs stepless.
    setRange (lowestDb, highestDb, 0.0);
    setMinAndMaxValues (follower.rangeMinDb.load(), follower.rangeMaxDb.load(), juce::dontSendNotification);
    startTimer (50);
}

EnvFollModUI::RangeTrigger::~RangeTrigger() = default;

std::pair<float, float> EnvFollModUI::RangeTrigger::rangeFromThumbs (float lowerDb, float upperDb)
{
    float lo = lowerDb;
    // Crossed thumbs collapse onto the lower one's value: (-10, -30) becomes -10 and -10, then is
    // widened to -10..-9.
    float hi = juce::jmax (upperDb, lowerDb);

    if (juce::exactlyEqual (lo, hi))
    {
        // Thumbs that meet at the top can only widen downwards, 0 and 0 giving -1..0. Elsewhere
        // the upper end moves: -60 gives -60..-59, and -20 gives -20..-19.
        if (juce::exactlyEqual (lo, highestDb))
            lo = highestDb - narrowestRangeDb;
        else if (juce::exactlyEqual (lo, lowestDb))
            hi = lowestDb + narrowestRangeDb;
        else
            hi = lo + narrowestRangeDb;
    }

    return { lo, hi };
}

void EnvFollModUI::RangeTrigger::valueChanged()
{
    // Only a change made with the mouse button held on this slider reaches the follower; others
    // leave its range alone.
    if (! isMouseButtonDown())
        return;

    const auto [lo, hi] = rangeFromThumbs ((float) getMinValue(), (float) getMaxValue());
    follower.rangeMinDb = lo;
    follower.rangeMaxDb = hi;
    repaint();
}

void EnvFollModUI::RangeTrigger::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.fillAll (findColour (StyleSheet::graphBackgroundColourId));

    const float e = levelToMeterFraction (follower.getDisplayLevels()[0]);
    g.setColour (findColour (StyleSheet::shade2ColourId).withAlpha (0.66f));
    g.fillRect (0.0f, (1.0f - e) * h, w, e * h);

    g.setColour (findColour (StyleSheet::textColourId));

    for (double thumb : { getMinValue(), getMaxValue() })
    {
        // The 2 px margin keeps the lines in view at both extremes: with h = 104, -30 dB is
        // proportion 0.5 and lies at 52.
        const float y = (1.0f - (float) valueToProportionOfLength (thumb)) * (h - 4.0f) + 2.0f;
        g.drawLine (2.0f, y, w - 2.0f, y, 2.5f);
    }

    paintBackgroundGlow (g, *this);
}

//==============================================================================
EnvFollModUI::EnvFollModUI (EnvFollMod& followerToEdit)
    : AutoModUI (AutoMod::Ptr (&followerToEdit)),
      follower (followerToEdit),
      history (followerToEdit),
      rangeTrigger (followerToEdit)
{
    // Must follow the order of the Knob enum, since the position here becomes the index that
    // getKnob() and resized() use. An enumerator added without its parameter would leave a null
    // pointer in this array.
    MidiParam* params[numKnobs] { &follower.attack,       &follower.release, &follower.attackSlope,
                                  &follower.releaseSlope, &follower.sync,    &follower.hold };

    for (int k = 0; k < numKnobs; ++k)
    {
        knobs[(size_t) k] = std::make_unique<BM_Slider> (params[k]);
        addAndMakeVisible (*knobs[(size_t) k]);
    }

    addAndMakeVisible (history);
    addAndMakeVisible (rangeTrigger);
}

EnvFollModUI::~EnvFollModUI() = default;

void EnvFollModUI::paint (juce::Graphics& g)
{
    updateShiftedColours();
    // A child does not inherit its parent's colours through a plain findColour(), so they are
    // copied on each paint, after the shift has been updated.
    copyAllExplicitColoursTo (rangeTrigger);

    g.setColour (findColour (StyleSheet::textColourId));
    g.setFont (juce::Font (juce::FontOptions (10.0f, juce::Font::italic)));
    g.drawText ("Range", rangeTrigger.getX() - 5, 0, rangeTrigger.getWidth() + 10, 20, juce::Justification::centred,
                true);
}

void EnvFollModUI::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    rangeTrigger.setBounds (5, 22, 20, h - 40);
    // The meter ends at 25, so the knobs start at 35 and the history at 45.
    const int x = rangeTrigger.getRight() + 10;
    history.setBounds (x + 10, 0, w - x - 10, h / 2);

    const int y = h / 2 + 4;
    int knobX = x;

    for (auto k : { attackKnob, releaseKnob, holdKnob })
    {
        knobs[(size_t) k]->setBounds (knobX, y, bigKnob, bigKnob);
        knobX += bigKnob + 4;
    }

    for (auto [slope, beside] :
         { std::pair { attackSlopeKnob, attackKnob }, std::pair { releaseSlopeKnob, releaseKnob } })
    {
        // Reads the big knobs' bounds, so it must run after they are placed. The offset of 13
        // centres a 24 px knob under a 50 px one.
        const auto& knob = *knobs[(size_t) beside];
        knobs[(size_t) slope]->setBounds (knob.getX() + 13, knob.getBottom() + 4, slopeKnob, slopeKnob);
    }

    knobs[syncKnob]->setBounds (w * 3 / 4, h * 3 / 4 - 20, syncKnobSize, syncKnobSize);
}

} // namespace tarnwick
