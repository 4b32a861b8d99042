#pragma once

#include "ui/style/SyncRepaintComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace tarnwick
{

struct ControlPoint;
class TalvineAP;

/** Shows and edits one bank of the Talvine transfer curve: output level against input level on a warped dB
    scale (0 dB at the top right, -60 dB at the bottom left). Drag a point to move it, drag between points to
    bend that segment, double-click empty space to add a point and a point to remove it, Delete removes the
    selected one. Every edit rebuilds the bank's curve table in the processor. It also draws the other bank,
    the morphed curve and the live detector and output levels as dots.

    The selection is a point of the shown bank; it is cleared whenever that point goes (a removal, a loaded
    state) or another bank is shown, so no edit ever reaches a deleted point.

    Message thread only. The banks are read and changed under their locks; the table is written entry by entry
    while the audio thread reads it.
*/
class CurveGraph final : public SyncRepaintComponent, public juce::ChangeListener, public juce::KeyListener
{
public:
    explicit CurveGraph (TalvineAP* talvine);
    ~CurveGraph() override;

    void setBank (int bank);
    int getBank() const noexcept { return shownBank; }
    void rebuildCurve();

    float xForLevel (float dB) const;
    float yForLevel (float dB) const;
    float levelForX (float x) const;
    float levelForY (float y) const;

    /** The selected point of the shown bank, or null. */
    ControlPoint* getSelectedPoint();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    /** Position of a point of the shown bank; an index past the end reads the last point. Under its lock. */
    float pointX (int i) const;
    float pointY (int i) const;
    int pointNear (juce::Point<float> p) const;
    void removePoint (ControlPoint* point);
    void bendSegmentsAt (juce::Point<float> p);
    void sortBanks();
    void drawLevelDots (juce::Graphics& g);
    void paintMorphedCurve (juce::Graphics& g);
    void paintPoints (juce::Graphics& g);
    void paintGrid (juce::Graphics& g);

    TalvineAP* processor;
    ControlPoint* selected = nullptr;
    int selectedGeneration = 0; // the shown bank's generation when the point was selected
    int shownBank = -1;         // none until the first layout
    juce::Point<float> mouseDownPosition;
    juce::Path curve, previousBankCurve, morphedCurve;
    juce::Array<float> detectorRing, outputRing;
    int dotWriteIndex = 0;
    std::array<float, 60> leftHistogram {}, rightHistogram {};
    juce::ColourGradient leftGradient, rightGradient;
    float floorDb = -60.0f;
    float power = 1.5f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurveGraph)
};

} // namespace tarnwick
