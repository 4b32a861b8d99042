/*
 * Shows and sets the tempo of the play head held in the shared data. Two 50 ms timers poll that
 * play head: one repaints the row of beat cells, the other refreshes the tempo label and drops a
 * first tap that got no second. Edits go the other way: a typed number, or the interval between
 * two taps, is clamped to minTempo..maxTempo and passed to setBpm.
 */
#include "ui/editor/shell/MetronomeWidget.h"

#include "core/shared/MySharedData.h"
#include "ui/style/StyleSheet.h"

namespace tarnwick
{

namespace
{
constexpr float minTempo = 20.0f, maxTempo = 300.0f;
const juce::Colour tapPending { 0xffffd700 };
} // namespace

MetronomeDisplay::MetronomeDisplay() : sharedData (getSharedData())
{
    startTimer (50);
}

void MetronomeDisplay::paint (juce::Graphics& g)
{
    const auto position = sharedData->sharedPlayHead.getPosition();

    if (! position.hasValue())
        return;

    // A tempo of exactly 0 draws nothing, while a missing tempo still lets the cells be drawn.
    if (const auto bpm = position->getBpm(); bpm.hasValue() && juce::exactlyEqual (*bpm, 0.0))
        return;

    // A host may give no metre, or one of 0 beats: then there is nothing to count.
    const auto signature = position->getTimeSignature();

    if (! signature.hasValue() || signature->numerator < 1)
        return;

    const int numerator = signature->numerator;
    // The beat counts from 0 and drops the fraction: at position 6.5 with numerator 4, 6 % 4 = 2,
    // so the loop below lights cells 0, 1 and 2. A position before zero can give a negative beat,
    // for which the loop lights none.
    const int beat = (int) position->getPpqPosition().orFallback (0.0) % numerator;
    const float cellWidth = (float) getWidth() / (float) numerator;
    const bool lightPalette =
        juce::LookAndFeel::getDefaultLookAndFeel().findColour (StyleSheet::baseColourId).getBrightness() >= 0.5f;

    auto colour = findColour (StyleSheet::highlightColourId);

    for (int cell = 0; cell <= beat; ++cell)
    {
        const juce::Rectangle<float> area ((float) cell * cellWidth, 0.0f, cellWidth - 1.0f, (float) getHeight());
        g.setColour (colour);
        g.fillRect (area);

        if (lightPalette)
        {
            g.setColour (colour.withMultipliedBrightness (0.5f));
            g.drawRect (area, 1.0f);
        }

        colour = colour.withRotatedHue (0.02f).withMultipliedBrightness (0.95f);
    }
}

MetronomeWidget::MetronomeWidget() : sharedData (getSharedData())
{
    tapButton.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    tapButton.setColour (juce::TextButton::textColourOffId, findColour (StyleSheet::textColourId));
    tapButton.addListener (this);
    addAndMakeVisible (tapButton);
    addAndMakeVisible (display);

    // Matches the initial shownTempo of 120, because the timer rewrites the label only when the
    // tempo differs from shownTempo.
    tempoLabel.setText ("120", juce::dontSendNotification);
    tempoLabel.setEditable (true, false, false);
    tempoLabel.addListener (this);
    addAndMakeVisible (tempoLabel);
    startTimer (50);
}

void MetronomeWidget::resized()
{
    tapButton.setBounds (25, 2, 30, getHeight() - 4);
    tempoLabel.setBounds (tapButton.getRight(), 3, 40, getHeight() - 6);
    display.setBounds (tempoLabel.getRight(), 4, getWidth() - 3 - tempoLabel.getRight(), getHeight() - 8);
}

void MetronomeWidget::paint (juce::Graphics& g)
{
    g.fillAll (findColour (StyleSheet::backgroundColourId));
    g.setColour (findColour (StyleSheet::shade1ColourId));
    g.drawRect (getLocalBounds(), 1);
    g.setFont (juce::FontOptions (11.0f, juce::Font::italic));
    g.setColour (findColour (StyleSheet::textColourId));
    g.drawText ("BPM", 3, 0, 25, getHeight(), juce::Justification::centredLeft, true);
}

void MetronomeWidget::timerCallback()
{
    const auto position = sharedData->sharedPlayHead.getPosition();
    const auto bpm = position.hasValue() ? position->getBpm() : juce::Optional<double>();

    if (tempoLabel.isBeingEdited())
    {
        // Setting the text would close the editor under the user's typing.
    }
    else if (bpm.hasValue())
    {
        if (! juce::exactlyEqual (*bpm, shownTempo))
        {
            shownTempo = *bpm;
            // The cast drops the fraction, so 128.9 reads 128. No notification is sent, as
            // labelTextChanged would then write the shortened number back as the tempo.
            tempoLabel.setText (juce::String ((int) shownTempo), juce::dontSendNotification);
        }
    }
    else
    {
        tempoLabel.setText ("120", juce::dontSendNotification);
    }

    if (firstTapMs > 0.0 && juce::Time::getMillisecondCounterHiRes() - firstTapMs > tapTimeoutMs)
    {
        firstTapMs = 0.0;
        restoreTapColours();
    }
}

void MetronomeWidget::restoreTapColours()
{
    tapButton.setColour (juce::TextButton::buttonOnColourId, findColour (StyleSheet::shade1ColourId));
    tapButton.setColour (juce::TextButton::textColourOffId, findColour (StyleSheet::textColourId));
}

void MetronomeWidget::tap (double nowMs)
{
    // A firstTapMs of 0 means no tap is waiting. The timeout is tested here too because a late tap
    // can arrive before the timer has cleared the old one; it then starts a new pair.
    if (firstTapMs <= 0.0 || nowMs - firstTapMs > tapTimeoutMs)
    {
        firstTapMs = nowMs;
        tapButton.setColour (juce::TextButton::buttonOnColourId, tapPending);
        tapButton.setColour (juce::TextButton::textColourOffId, juce::Colours::black);
        return;
    }

    // Taps 500 ms apart give 60000 / 500 = 120 BPM. The 2000 ms timeout makes 30 the slowest
    // tapped tempo, and pairs closer than 200 ms are held at 300.
    const auto bpm = juce::jlimit (minTempo, maxTempo, (float) (60000.0 / (nowMs - firstTapMs)));
    sharedData->sharedPlayHead.setBpm (bpm);
    firstTapMs = 0.0;
    restoreTapColours();
}

void MetronomeWidget::buttonClicked (juce::Button*)
{
    tap (juce::Time::getMillisecondCounterHiRes());
}

void MetronomeWidget::labelTextChanged (juce::Label*)
{
    // Text that does not start with a number parses as 0 and so sets minTempo, 20.
    sharedData->sharedPlayHead.setBpm (juce::jlimit (minTempo, maxTempo, tempoLabel.getText().getFloatValue()));
}

} // namespace tarnwick
