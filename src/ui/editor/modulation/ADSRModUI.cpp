/*
 * Builds and lays out the envelope modulator's editor and its level meter. The meter shares two
 * plain linear levels with the envelope: it reads the last input level and the trigger level on
 * each repaint, and writes the trigger level while the user drags. Drawing goes from linear to a
 * fraction through levelToMeterFraction, and dragging goes back through positionToDb; both use the
 * same -60 dB floor, so the line stays under the mouse.
 */
#include "ADSRModUI.h"

#include "core/modulation/ADSRMod.h"
#include "ui/graphs/GraphPainters.h"
#include "ui/style/BM_Slider.h"
#include "ui/style/StyleSheet.h"

#include <cmath>

namespace tarnwick
{

namespace
{
constexpr float meterFloorDb = -60.0f;
constexpr float silenceDb = -100.0f;
constexpr int bigKnob = 50;
constexpr int slopeKnob = 24;
} // namespace

juce::Component* ADSRMod::createUI()
{
    return new ADSRModUI (*this);
}

float levelToMeterFraction (float linearLevel)
{
    // log10 of 0 is minus infinity, so zero and negative levels take silenceDb, which lies below
    // the meter's floor and clamps to 0. A level of 0.1 is -20 dB and gives (-20 + 60) / 60 =
    // 0.67.
    const float db = linearLevel > 0.0f ? juce::jmax (silenceDb, 20.0f * std::log10 (linearLevel)) : silenceDb;
    return juce::jlimit (0.0f, 1.0f, (db - meterFloorDb) / -meterFloorDb);
}

//==============================================================================
ADSRModUI::TriggerLevel::TriggerLevel (ADSRMod& envelopeToShow) : envelope (envelopeToShow)
{
    setSliderStyle (juce::Slider::LinearVertical);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    startTimer (50);
}

ADSRModUI::TriggerLevel::~TriggerLevel() = default;

float ADSRModUI::TriggerLevel::positionToDb (double proportion)
{
    return (float) proportion * -meterFloorDb + meterFloorDb;
}

void ADSRModUI::TriggerLevel::valueChanged()
{
    // Only the user's drag sets the level; the slider's own value means nothing else.
    if (! isMouseButtonDown())
        return;

    const float db = positionToDb (valueToProportionOfLength (getValue()));
    // Halfway up is -30 dB, stored as a linear level of about 0.032; the bottom is -60 dB and
    // stores 0.001.
    envelope.triggerLevel = db > silenceDb ? std::pow (10.0f, db / 20.0f) : 0.0f;
    repaint();
}

void ADSRModUI::TriggerLevel::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.fillAll (findColour (StyleSheet::graphBackgroundColourId));

    const float e = levelToMeterFraction (envelope.lastInputLevel.load());
    g.setColour (findColour (StyleSheet::shade2ColourId).withAlpha (0.66f));
    g.fillRect (0.0f, (1.0f - e) * h, w, e * h);

    const float t = levelToMeterFraction (envelope.triggerLevel.load());
    g.setColour (findColour (StyleSheet::textColourId));
    g.drawLine (2.0f, (1.0f - t) * h, w - 2.0f, (1.0f - t) * h, 4.5f);

    paintBackgroundGlow (g, *this);
}

//==============================================================================
ADSRModUI::ADSRModUI (ADSRMod& envelopeToEdit)
    : AutoModUI (AutoMod::Ptr (&envelopeToEdit)),
      envelope (envelopeToEdit),
      graph (createEnvelopeGraph (&envelopeToEdit)),
      triggerLevel (envelopeToEdit)
{
    // The order must be that of the Knob enum: the index here becomes the knob's place in the
    // array that getKnob and resized look it up in.
    MidiParam* params[numKnobs] { &envelope.attack,       &envelope.decay,       &envelope.sustain,
                                  &envelope.release,      &envelope.attackSlope, &envelope.decaySlope,
                                  &envelope.releaseSlope, &envelope.sync };

    for (int k = 0; k < numKnobs; ++k)
    {
        knobs[(size_t) k] = std::make_unique<BM_Slider> (params[k]);
        addAndMakeVisible (*knobs[(size_t) k]);
    }

    // "Sync" has no place in this layout: the times follow the tempo through their own units.
    knobs[syncKnob]->setVisible (false);

    if (graph != nullptr)
        addAndMakeVisible (*graph);

    addAndMakeVisible (triggerLevel);
}

ADSRModUI::~ADSRModUI() = default;

void ADSRModUI::paint (juce::Graphics& g)
{
    // The colours must be shifted before they are copied, or the meter would be given the old
    // ones.
    updateShiftedColours();
    copyAllExplicitColoursTo (triggerLevel);

    g.setColour (findColour (StyleSheet::textColourId));
    g.setFont (juce::Font (juce::FontOptions (11.0f, juce::Font::italic)));
    g.drawText ("Hit", 0, 0, triggerLevel.getWidth(), 20, juce::Justification::centred, true);
}

void ADSRModUI::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    triggerLevel.setBounds (0, 22, 20, h - 40);
    const int x = triggerLevel.getRight() + 20;

    if (graph != nullptr)
        graph->setBounds (x, 0, w - x - 24, h / 2);

    const int y = h / 2 + 4;

    // The enum value doubles as the column: attack to release are 0..3, so with x at 40 the knobs
    // start at 40, 90, 140 and 190.
    for (int k = attackKnob; k <= releaseKnob; ++k)
        knobs[(size_t) k]->setBounds (x + bigKnob * k, y, bigKnob, bigKnob);

    const std::pair<Knob, Knob> slopes[] { { attackSlopeKnob, attackKnob },
                                           { decaySlopeKnob, decayKnob },
                                           { releaseSlopeKnob, releaseKnob } };

    for (auto [slope, beside] : slopes)
    {
        const auto& knob = *knobs[(size_t) beside];
        // 13 is (50 - 24) / 2, which centres the small knob under the big one. The big knobs must
        // have their bounds by now, as these are derived from them.
        knobs[(size_t) slope]->setBounds (knob.getX() + 13, knob.getBottom() + 4, slopeKnob, slopeKnob);
    }
}

} // namespace tarnwick
