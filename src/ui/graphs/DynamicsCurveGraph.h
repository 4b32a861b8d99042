#pragma once

#include "ui/style/SyncRepaintComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnwick
{

class CompressorProcessor;

/** A compressor's static transfer curve, output level against input level on a warped dB scale (0 dB at the
    top right, -60 dB at the bottom left), with the recent detector level pairs as fading dots, level
    occurrence strips along the two edges and the threshold as a line. A press or drag sets Threshold by the
    height and Ratio by the horizontal position.

    Message thread only; the dots come from the compressor's curve queues, which the audio thread fills.
*/
class DynamicsCurveGraph final : public SyncRepaintComponent
{
public:
    explicit DynamicsCurveGraph (CompressorProcessor* compressor);
    ~DynamicsCurveGraph() override;

    /** Distance from the top for an output level, and from the right edge for an input level. */
    float dbToPosition (float dB) const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    const juce::Path& getCurvePath() const noexcept { return curve; }

private:
    void rebuildCurve();
    void fadeTrail();
    int drawNewPairs (juce::Point<float>& newest);
    void fillStrip (juce::Graphics& g, juce::ColourGradient& gradient, const juce::Array<float>& strip, float x);
    float inputX (float dB) const;

    CompressorProcessor* processor;
    juce::Image trail { juce::Image::ARGB, 400, 400, true };
    juce::Image lastTrail; // the faded trail, drawn back shrunk; kept to spare an image a frame
    juce::Array<float> inputRing, outputRing;
    int readPosition = 0;
    juce::Array<float> inputStrip, outputStrip;
    juce::ColourGradient inputGradient, outputGradient;
    float floorDb = -60.0f;
    float power = 1.5f;
    juce::Path curve;
    float newestInputFraction = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DynamicsCurveGraph)
};

} // namespace tarnwick
