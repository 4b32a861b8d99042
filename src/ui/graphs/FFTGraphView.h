#pragma once

#include "ui/style/SyncRepaintComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnwick
{

class FFTProcessor;

/** A ramp from `base` through four hue rotations to `base` turned nearly once round, transparent at both ends and
    opaque in between, spanning `width` pixels: the spectrum's curve colours. */
juce::ColourGradient makeSpectrumGradient (juce::Colour base, float width);

/** The live spectrum of one analyser: a curve with a fading trail of earlier curves, drawn on a transparent
    background so that the owner's graph shows through. The transform runs here, at paint time, and only
    when a quarter of a transform's worth of new audio has arrived.

    Message thread only; the analyser's queue is filled by the audio thread.
*/
class FFTGraphView : public SyncRepaintComponent
{
public:
    explicit FFTGraphView (FFTProcessor* processorToShow);
    ~FFTGraphView() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;

    /** How much of the trail survives each frame (0..1). */
    void setTrailDecay (float decay) noexcept { trailDecay = decay; }
    /** Colours the curve; the gradient is spread across the view's width whatever its own points. */
    void setCurveGradient (const juce::ColourGradient& gradient);

    /** Pulls new audio and rebuilds the curve; nothing when too little has arrived. */
    void rebuildPath();

    int getNumBands() const noexcept { return bandValues.size(); }
    const juce::Path& getSpectrumPath() const noexcept { return spectrumPath; }
    const juce::Image& getTrailImage() const noexcept { return trailImage; }
    float getActivity() const noexcept { return activity; }
    bool isSignalPresent() const noexcept { return signalPresent; }
    bool hasCurve() const noexcept { return hasPath; }

    bool differenceMode = false; ///< the analyser's input-versus-output difference instead of its spectrum

private:
    void updateActivity();

    FFTProcessor* processor;
    juce::Image trailImage { juce::Image::ARGB, 500, 300, true };
    juce::Array<float> bandValues;
    juce::Path spectrumPath;
    float activity = 0.0f;
    static constexpr float maxActivity = 100.0f;
    bool signalPresent = false;
    juce::ColourGradient curveGradient;
    float trailDecay = 0.9f;
    bool hasPath = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FFTGraphView)
};

} // namespace tarnwick
