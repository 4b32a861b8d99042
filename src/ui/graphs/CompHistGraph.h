#pragma once

#include "ui/graphs/HistoryOverlay.h"
#include "ui/style/SyncRepaintComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnwick
{

class CompressorProcessor;

/** A compressor's scrolling history: input and output levels in the lower band, the gain change in the upper
    band, over a background whose colour shows where the compressor acts. The threshold can be dragged on it;
    with the "i" switch on, scales and a movable separator between the bands appear, and while the history
    stands still (transport stopped, or a button held on it) read-outs follow the mouse. The zoom button sets
    the compressor's history rate.

    The history is an image scrolled by the number of new points, so a paint draws only the new columns.
    The separator and the "i" switch are view options of the compressor's settings.

    Message thread only; the values come from the compressor's history queues.
*/
class CompHistGraph final : public SyncRepaintComponent
{
public:
    explicit CompHistGraph (CompressorProcessor* compressor);
    ~CompHistGraph() override;

    /** y of a level in the lower band: 0 dB at its top, the floor at its bottom. */
    float levelToY (float dB) const;
    /** The level of a row of the lower band. */
    float yToLevel (int y) const;
    /** y of a gain change in the upper band: none at 4 px, full scale 1.5 times the threshold, at least 3 dB. */
    float gainReductionToY (float dB) const;

    /** Has the whole image drawn again at the next paint (the threshold moved, for example). */
    void requestFullRedraw() noexcept { levels.requestRedraw(); }

    float getSeparator() const noexcept { return separator; }
    int getCapacity() const noexcept { return levels.getLength(); }
    int getWritePosition() const noexcept { return levels.getWriteIndex(); }
    juce::TextButton& getInfoButton() noexcept { return infoButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void lookAndFeelChanged() override;

    /** Drags set the compressor's history rate, 200 points per second for each pixel. */
    using ZoomButton = HistoryZoomButton;

private:
    void updateHistoryImage();
    void drawNewColumns (int n);
    void paintActionBackground (juce::Graphics& g);
    void paintScaleAndReadout (juce::Graphics& g);
    void paintReadouts (juce::Graphics& g);
    void paintGrid (juce::Graphics& g);
    bool isPlaying() const;
    bool isNearThreshold (float y) const;
    bool isOnSeparatorGrip (juce::Point<float> p) const;
    float thresholdDb() const;
    float toY (ScrollingLevels::Trace trace, float value) const;

    CompressorProcessor* processor;
    float floorDb = -60.0f;
    ScrollingLevels levels { floorDb };
    float thresholdDragMark = -1.0f; // -1 while no threshold drag runs
    float separator = 0.33f;         // share of the height given to the gain band
    bool separatorDrag = false;
    ZoomButton zoomButton;
    juce::TextButton infoButton { "i", "info" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompHistGraph)
};

} // namespace tarnwick
