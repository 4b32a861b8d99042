#pragma once

#include "ui/graphs/FFTGraphView.h"
#include "ui/style/ColorShiftingComponent.h"
#include "ui/style/XY_Graph.h"

#include <array>
#include <functional>
#include <vector>

namespace tarnwick
{

class MidiParam;
class OsselEQAP;

/** The parametric equaliser's response: the total curve, each band's own curve, two markers per band (where it
    is set and where modulation has it now), an optional grid and up to three live spectra. Bands are picked,
    created (double click), dragged and reached through their parameters' menus (right click). The spectrum
    options are kept in the plug-in's settings.

    Message thread only. The equaliser outlives the graph.
*/
class ParaFreqGraph : public XY_Graph, public juce::ChangeBroadcaster
{
public:
    /** Chooses which spectra show, how they are coloured and how long their analysis window is. */
    class FFT_Graph_Options : public ColorShiftingComponent
    {
    public:
        explicit FFT_Graph_Options (OsselEQAP* equaliser);
        ~FFT_Graph_Options() override;

        /** Lights the button of each group's value, without notification. */
        void updateButtons();
        /** Sets the analysis length of the equaliser's three analysers: 50, 100 or 250 ms. */
        void applyLength();

        void paint (juce::Graphics& g) override;
        void resized() override;

        std::function<void (int displayMode, int colourMode)> onChange;
        int displayMode = 1, colourMode = 2, lengthIndex = 1;

        std::array<juce::TextButton, 3> displayButtons;
        std::array<juce::DrawableButton, 3> colourButtons;
        std::array<juce::TextButton, 3> lengthButtons;

    private:
        OsselEQAP* eq;
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FFT_Graph_Options)
    };

    explicit ParaFreqGraph (OsselEQAP* equaliser);
    ~ParaFreqGraph() override;

    /** Selects a band (-1 for none) in the graph and the equaliser and links the drag to its parameters. */
    void selectBand (int band);

    void renderGraph() override;
    void paint (juce::Graphics& g) override;
    void paintOverlay (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    /** Shows and colours the spectra: display mode 0 output, 1 input and output, 2 difference; colour mode 0
        rainbow, 1 one hue, 2 the selected band picked out. */
    void applySpectrumOptions (int displayMode, int colourMode);

    float frequencyToX (float hz) const;
    float levelToY (float dB) const;

    /** One number of the grid and the box it is drawn in. */
    struct GridLabel
    {
        juce::String text;
        juce::Rectangle<float> box;
        juce::Justification justification;
    };

    /** The grid's frequency and level numbers that the overlay draws at the graph's size: a number that would
        run into the one drawn before it is left out, its line stays. */
    std::vector<GridLabel> getGridLabels() const;
    float getBandY (int band) const;
    /** Where the band is set by hand (`setPosition`) or where modulation has it now. */
    juce::Point<float> getBandPosition (int band, bool setPosition) const;

    /** The right-click menu of a band: one submenu for each dragged parameter. */
    juce::PopupMenu makeParameterMenu();

    /** Carries out a choice of a parameter's context menu for that parameter. */
    static void handleParameterMenuResult (int itemId, MidiParam* parameter, juce::Component& from);

    int getSelectedBand() const noexcept { return selectedBand; }
    bool isHighlightingSelectedBand() const noexcept { return highlightSelectedBand; }

    std::function<void()> onBandSelected;

    juce::TextButton infoButton { "i" }, spectrumButton { "fft" };
    FFT_Graph_Options spectrumOptions;
    FFTGraphView inputView, outputView, differenceView;

private:
    void updateSpectrumButton();
    int bandHitAt (juce::Point<float> position) const;
    void paintBand (juce::Graphics& g, int band, const juce::AffineTransform& toPixels);

    OsselEQAP* eq;
    int selectedBand = 0;
    bool pressHitBand = false; // a drag edits a band only after its own press hit one
    bool highlightSelectedBand = false;
    bool renderOnThisPaint = true; // false for paints that the spectra above the graph cause
    juce::Rectangle<int> renderedBounds;

    /** What the kept picture of the graph was drawn from, beyond the rendered curves. */
    struct CompositeKey
    {
        juce::Rectangle<int> bounds;
        juce::ColourGradient sheen;
        juce::Colour background, text;
        bool gridShown = false, rendering = false, showing = false;

        bool operator== (const CompositeKey& other) const;
    };

    static bool imagesMatch (const juce::Image& a, const juce::Image& b);

    juce::Image lastRendered, composite;
    CompositeKey compositeKey;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParaFreqGraph)
};

} // namespace tarnwick
