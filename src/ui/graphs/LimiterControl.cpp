/*
 * Links the controls to one limiter in both directions. A user's move runs a callback that writes
 * to the limiter, with times turned from milliseconds into samples. A change message from the
 * limiter runs refreshFromLimiter, which turns them back and sets the controls without
 * notification, so no callback writes the values back. The gain-reduction bar takes another path:
 * paint reads the limiter's last gain itself.
 */
#include "ui/graphs/LimiterControl.h"

#include "core/shared/MySharedData.h"
#include "core/shared/Theme.h"
#include "dsp/SimpleLimiter.h"
#include "ui/graphs/IconImages.h"

#include <cmath>

namespace tarnwick
{

namespace
{
constexpr int knobSize = 33;
constexpr int narrowestWithKnobs = 50; // a narrower strip shows only the button and the fader
constexpr double fallbackRate = 44100.0;

} // namespace

// The limiter must not be null, as it is read here at once. Only the button is set from it; the
// sliders take its values in refreshFromLimiter.
LimiterControl::LimiterControl (SimpleLimiter* limiterToControl) : limiter (limiterToControl)
{
    addAndMakeVisible (thresholdSlider);
    thresholdSlider.setSliderStyle (juce::Slider::LinearBarVertical);
    thresholdSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    thresholdSlider.setRange (-12.0, -3.0, 0.0);
    // The track is transparent so that the bar from paint, which lies behind the child components,
    // shows through.
    thresholdSlider.setColour (juce::Slider::trackColourId, juce::Colours::transparentBlack);
    thresholdSlider.onValueChange = [this] { limiter->setThreshold ((float) thresholdSlider.getValue()); };

    for (auto* knob : { &attackSlider, &releaseSlider })
    {
        addAndMakeVisible (*knob);
        knob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        knob->setTextValueSuffix ("ms");
        knob->setNumDecimalPlacesToDisplay (0);
    }

    attackSlider.setRange (0.1, 20.0, 0.0);
    // The rate is asked for at each move, so a new device rate counts from the next move on. At
    // 44100 Hz, 10 ms become 441 samples.
    attackSlider.onValueChange = [this]
    { limiter->setAttack ((float) (attackSlider.getValue() * processingRate() / 1000.0)); };
    releaseSlider.setRange (5.0, 2500.0, 0.0);
    releaseSlider.onValueChange = [this]
    { limiter->setRelease ((float) (releaseSlider.getValue() * processingRate() / 1000.0)); };

    addAndMakeVisible (enableButton);
    const auto off = makeIconImage (theme::IconId::powerOff, juce::Colours::grey);
    const auto on = makeIconImage (theme::IconId::powerOn, juce::Colours::gold);
    enableButton.setImages (off.get(), nullptr, nullptr, nullptr, on.get());
    enableButton.setClickingTogglesState (true);
    enableButton.setToggleState (limiter->enabled.load(), juce::dontSendNotification);
    enableButton.onClick = [this] { limiter->enabled = enableButton.getToggleState(); };

    limiter->addChangeListener (this);
}

LimiterControl::~LimiterControl()
{
    limiter->removeChangeListener (this);
}

// The fallback covers missing shared data and a rate that is not above 0, so refreshFromLimiter
// can divide by the result.
double LimiterControl::processingRate() const
{
    const double rate = sharedData != nullptr ? sharedData->deviceSetup.sampleRate.load() : 0.0;
    return rate > 0.0 ? rate : fallbackRate;
}

void LimiterControl::refreshFromLimiter()
{
    const double samplesToMs = 1000.0 / processingRate();
    enableButton.setToggleState (limiter->enabled.load(), juce::dontSendNotification);
    thresholdSlider.setValue (limiter->thresholdDb.load(), juce::dontSendNotification);
    attackSlider.setValue (limiter->attackSamples.load() * samplesToMs, juce::dontSendNotification);
    releaseSlider.setValue (limiter->releaseSamples.load() * samplesToMs, juce::dontSendNotification);
}

float LimiterControl::reductionShare (float gain)
{
    // Gain 1 is 0 dB and gives a share of 0; gain 0.5 is about -6 dB and gives 0.25. Zero has no
    // logarithm and takes the -100 dB floor, which the limit below turns into 1.
    const float level = gain > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (gain)) : -100.0f;
    return juce::jlimit (0.0f, 1.0f, 1.0f - (level + 24.0f) / 24.0f); // 24 dB of reduction fills the fader
}

float LimiterControl::reductionBarHeight (float gain, float faderHeight)
{
    // The 4 px are the bar's 2 px inset at top and bottom. In a 100 px fader, gain 0.5 gives 25 px
    // and full reduction stops at 96.
    return juce::jmin (juce::jmax (faderHeight - 4.0f, 0.0f), std::trunc (faderHeight * reductionShare (gain)));
}

void LimiterControl::paint (juce::Graphics& g)
{
    g.fillAll (findColour (theme::shade1ColourId).withAlpha (0.66f));

    if (limiter->enabled.load())
    {
        const float gain = limiter->lastGain.load();
        const float r = reductionShare (gain);
        const auto fader = thresholdSlider.getBounds().toFloat();
        g.setColour (juce::Colours::gold.withBrightness (r * 0.6f + 0.3f).withRotatedHue (r * 0.07f));
        g.fillRect (fader.getX() + 2.0f, fader.getY() + 2.0f, juce::jmax (fader.getWidth() - 4.0f, 0.0f),
                    reductionBarHeight (gain, fader.getHeight()));
    }

    g.setColour (findColour (theme::textColourId).withAlpha (0.66f));

    for (auto [knob, letter] : { std::pair { &attackSlider, "A" }, std::pair { &releaseSlider, "R" } })
        g.drawText (letter, knob->getX(), knob->getY() - 20, knob->getWidth(), 17, juce::Justification::centred, true);

    // The title reads upwards in the column between the button and the fader.
    g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, 10.0f, 53.0f));
    // Turned by -90 degrees about (10, 53), this box covers x 0..20 and y 25..63, between the
    // button's end at 20 and the fader's start at 70. It comes last because the transform stays on
    // g.
    g.drawText (juce::String ("Limiter").toUpperCase(), 0, 43, 38, 20, juce::Justification::centredLeft, true);
}

void LimiterControl::resized()
{
    const int w = getWidth(), h = getHeight();
    enableButton.setBounds (0, 0, 20, 20);
    thresholdSlider.setBounds (0, 70, 20, (int) ((float) (h - 70) - 4.0f));

    if (w > narrowestWithKnobs)
    {
        // The knobs' centres lie at one and two thirds of the height, the release knob 10 px
        // lower; paint puts each letter in the 20 px above its knob.
        attackSlider.setBounds ((int) ((float) w - 4.0f - (float) knobSize), (int) ((float) (h / 3) - 16.5f), knobSize,
                                knobSize);
        releaseSlider.setBounds ((int) ((float) w - 37.0f), (int) ((float) ((2 * h) / 3) - 16.5f + 10.0f), knobSize,
                                 knobSize);
    }
}

} // namespace tarnwick
