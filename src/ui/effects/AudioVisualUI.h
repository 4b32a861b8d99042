#pragma once

#include "ui/graphs/FFTGraphView.h"
#include "ui/graphs/OscScope.h"
#include "ui/graphs/Spectrogram.h"
#include "ui/style/ColorShiftingComponent.h"

namespace tarnwick
{

class AudioVisualAP;

/** The visualiser's editor: the oscilloscope ("Input"), the spectrum ("FFT") or the bar-long spectrogram
    ("Histogram"), one at a time, chosen in a small box at the top. Hidden views do not repaint. Message thread
    only. */
class AudioVisualUI : public ColorShiftingComponent, public juce::ChangeListener
{
public:
    explicit AudioVisualUI (AudioVisualAP* processorToShow);
    ~AudioVisualUI() override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override {}
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Shows the view that the box names. */
    void updateView();

    AudioVisualAP* processor;
    FFTGraphView spectrum;
    OscScope scope;
    Spectrogram spectrogram;
    juce::ComboBox viewBox;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioVisualUI)
};

} // namespace tarnwick
