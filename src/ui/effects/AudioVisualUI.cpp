/*
 * Shows one of three views of the same processor's signal, picked in a combo box. The views share
 * the full area and differ only in visibility, so switching needs no new layout.
 */
#include "ui/effects/AudioVisualUI.h"

#include "effects/filters/AudioVisualAP.h"
#include "ui/style/StyleSheet.h"

namespace tarnwick
{

namespace
{
enum ViewId
{
    // Starts at 1 because JUCE reserves combo box id 0 for no selection.
    inputView = 1,
    spectrumView,
    historyView
};
} // namespace

AudioVisualUI::AudioVisualUI (AudioVisualAP* processorToShow)
    : processor (processorToShow),
      spectrum (&processor->analyser),
      scope (processor->analyser.getInputQueue()),
      spectrogram (&processor->history)
{
    getProperties().set ("miniview", true);

    viewBox.addItem ("Input", inputView);
    viewBox.addItem ("FFT", spectrumView);
    viewBox.addItem ("Histogram", historyView);
    viewBox.setSelectedId (inputView, juce::dontSendNotification);

    addAndMakeVisible (spectrum);
    addAndMakeVisible (scope);
    addAndMakeVisible (spectrogram);
    // Added last, so the box stays above the views that fill the area beneath it.
    addAndMakeVisible (viewBox);

    // The initial selection was made without notification, so the first updateView is called by
    // hand.
    viewBox.onChange = [this] { updateView(); };
    updateView();
    setSize (600, 300);
}

AudioVisualUI::~AudioVisualUI() = default;

void AudioVisualUI::updateView()
{
    const int view = viewBox.getSelectedId();
    scope.setVisible (view == inputView);
    spectrum.setVisible (view == spectrumView);
    spectrogram.setVisible (view == historyView);
}

void AudioVisualUI::paint (juce::Graphics& g)
{
    // The spectrum draws no background of its own.
    g.fillAll (findColour (StyleSheet::graphBackgroundColourId));
}

void AudioVisualUI::resized()
{
    viewBox.setBounds (getWidth() / 2 - 30, 4, 60, 17);

    for (auto* view : std::initializer_list<juce::Component*> { &spectrum, &scope, &spectrogram })
        view->setBounds (getLocalBounds());
}

juce::Component* AudioVisualAP::createUI()
{
    return new AudioVisualUI (this);
}

} // namespace tarnwick
