#pragma once

#include "ui/graphs/LimiterControl.h"
#include "ui/graphs/ParaFreqGraph.h"
#include "ui/style/AudioLevelIndicator.h"
#include "ui/style/BM_ComboBox.h"
#include "ui/style/BM_IconComboBox.h"
#include "ui/style/BM_Slider.h"
#include "ui/style/ColorShiftingComponent.h"

namespace tarnwick
{

class OsselEQAP;

/** The ten-band equaliser's editor: the response graph, a band selector and the selected band's control strip
    under it, and a side column with the dry/wet knob, the output meter with its gain fader and the limiter strip.
    Every part follows the equaliser's selected band, which the editor mirrors after every change message of the
    equaliser or the graph.

    Message thread only. The equaliser outlives the editor.
*/
class OsselEditor : public ColorShiftingComponent, public juce::ChangeListener
{
public:
    /** The selected band's switch, shape, slope, Freq, Gain and Q knobs, channel switches and remove button, in the
        band's colour. Showing a band never writes to it; only the user's actions do. */
    class FilterBandControls : public ColorShiftingComponent, public juce::ChangeListener
    {
    public:
        explicit FilterBandControls (OsselEQAP* equaliser);
        ~FilterBandControls() override;

        /** Shows the selected band. */
        void refresh();

        void changeListenerCallback (juce::ChangeBroadcaster*) override {}
        void paint (juce::Graphics& g) override;
        void resized() override;

        BM_Slider freqSlider, gainSlider, qSlider;
        juce::DrawableButton enableButton { "enable", juce::DrawableButton::ImageFitted };
        BM_IconComboBox typeSelector { {} };
        BM_ComboBox orderBox { "order" };
        juce::TextButton leftButton { "L" }, rightButton { "R" }, removeButton { "X" };

    private:
        int selectedBand() const;
        void recomputeCurves();

        OsselEQAP* eq;
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterBandControls)
    };

    /** A round selector that shows the selected band's number and opens a menu of all bands. */
    class FilterSelectorCombo : public BM_ComboBox
    {
    public:
        explicit FilterSelectorCombo (OsselEQAP* equaliser);

        void paint (juce::Graphics& g) override;
        void showPopup() override;

        /** The menu of all bands, item i + 1 for band i. */
        juce::PopupMenu makeMenu() const;
        /** Takes a choice of the menu: 0 changes nothing. */
        void choose (int result);

    private:
        OsselEQAP* eq;
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterSelectorCombo)
    };

    explicit OsselEditor (OsselEQAP* equaliser);
    ~OsselEditor() override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void resized() override;

    OsselEQAP* eq;
    ParaFreqGraph graph;
    BM_Slider mixSlider;
    FilterSelectorCombo bandSelector;
    LimiterControl limiterControl;
    FilterBandControls bandControls;
    AudioLevelIndicator outputMeter;
    juce::TextButton panelButton { ">>" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OsselEditor)
};

} // namespace tarnwick
