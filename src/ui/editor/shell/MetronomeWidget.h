#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarnwick
{

class MySharedData;

/** The shared play head's beat in the bar as a row of lit cells. */
class MetronomeDisplay final : public juce::Component, private juce::Timer
{
public:
    MetronomeDisplay();

    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override { repaint(); }

    std::shared_ptr<MySharedData> sharedData;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MetronomeDisplay)
};

/** The shared tempo: shown, typed in, or tapped twice; with the beat display beside it. */
class MetronomeWidget final : public juce::Component,
                              private juce::Timer,
                              private juce::Button::Listener,
                              private juce::Label::Listener
{
public:
    MetronomeWidget();

    juce::Label& getTempoLabel() noexcept { return tempoLabel; }
    /** A tap at the given time, as the button's click gives it. */
    void tap (double nowMs);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    static constexpr double tapTimeoutMs = 2000.0;

private:
    void buttonClicked (juce::Button*) override;
    void labelTextChanged (juce::Label*) override;
    void restoreTapColours();

    juce::Label tempoLabel;
    juce::TextButton tapButton { "Tap" };
    MetronomeDisplay display;
    std::shared_ptr<MySharedData> sharedData;
    double shownTempo = 120.0;
    double firstTapMs = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MetronomeWidget)
};

} // namespace tarnwick
