#pragma once

#include "ui/graphs/HistoryOverlay.h"
#include "ui/style/PanelPainters.h"
#include "ui/style/SyncRepaintComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnwick
{

class TalvineAP;

/** The Talvine's scrolling history: input and output levels in the lower band, the gain in the upper band
    above a separator that can be dragged with the "i" switch on. While the mouse rests on it the history
    stands still and read-outs follow the pointer. The zoom button sets the processor's history resolution.

    The image is scrolled by the number of new points, so a paint draws only the new columns; a resize starts
    the history afresh. The separator and the "i" switch are view options of the effect's settings.

    Message thread only; the values come from the processor's history queues.
*/
class HistoryGraph final : public SyncRepaintComponent
{
public:
    explicit HistoryGraph (TalvineAP* talvine);
    ~HistoryGraph() override;

    float yForLevel (float dB) const;
    float yForGain (float dB) const;

    float getSeparator() const noexcept { return separator; }
    int getRingLength() const noexcept { return levels.getLength(); }
    int getWriteIndex() const noexcept { return levels.getWriteIndex(); }
    juce::TextButton& getInfoButton() noexcept { return infoButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void lookAndFeelChanged() override { levels.requestRedraw(); }

    /** Drags set the history resolution, 50 points for each pixel. */
    using ZoomButton = HistoryZoomButton;

private:
    void updateImage();
    void drawColumns (int n);
    void paintOverlay (juce::Graphics& g);
    void paintGrids (juce::Graphics& g);
    bool isPlaying() const;
    bool isOnSeparatorGrip (juce::Point<float> p) const;

    TalvineAP* processor;
    float floorDb = -60.0f;
    ScrollingLevels levels { floorDb };
    float separatorDragOffset = -1.0f;
    float separator = 0.15f; // share of the height given to the gain band
    bool dragging = false;
    ZoomButton zoomButton;
    juce::TextButton infoButton { "i", "info" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HistoryGraph)
};

} // namespace tarnwick
