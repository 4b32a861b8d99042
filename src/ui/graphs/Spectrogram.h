#pragma once

#include "ui/style/SyncRepaintComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnwick
{

class FFT_History;

/** The analysis history as a scrolling picture: one column per frame of the bar, one row per pixel of height,
    brightness from the chosen view's value and hue from the frequency, under a frequency grid. Only frames not
    drawn yet are computed.

    Message thread only; the history's own thread writes the frames, which are read under its lock.
*/
class Spectrogram : public SyncRepaintComponent
{
public:
    enum View
    {
        fftMagnitude = 1,
        fftPhase,
        fftChange,
        melSpectrum,
        melChange,
        cepstrum,
        cepstrumChange
    };

    explicit Spectrogram (FFT_History* historyToShow);
    ~Spectrogram() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The chosen view's value in a frame (read under the history's lock) at p, 0 at the lowest frequency and
        1 at the highest. */
    float getViewValue (int frameIndex, float p) const;

    const juce::Image& getImage() const noexcept { return image; }
    int getLastDrawnFrame() const noexcept { return lastDrawnFrame; }

    juce::ComboBox viewSelector;

    /** The painted frequency grid: 30 Hz to 20 kHz in steps of the decade, labelled at 100, 1000 and 10000. */
    static void paintFrequencyGrid (juce::Graphics& g, juce::Component& component);

private:
    void drawNewFrames();

    FFT_History* history;
    juce::Image image { juce::Image::ARGB, 500, 200, true };
    int lastDrawnFrame = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Spectrogram)
};

/** Lights the four edges of a component in its shade-1 colour, brighter on the side that faces the centre of
    its monitor; with a sample image, each edge again in the colours along that image's edge. */
void paintLitEdges (juce::Graphics& g, juce::Component& component, int unused, const juce::Image* sampleImage);

} // namespace tarnwick
