#pragma once

#include "ui/effects/CurveGraph.h"
#include "ui/effects/HistoryGraph.h"
#include "ui/graphs/LimiterControl.h"
#include "ui/style/AudioLevelIndicator.h"
#include "ui/style/BM_Button.h"
#include "ui/style/BM_Slider.h"
#include "ui/style/ColorShiftingComponent.h"
#include "ui/style/PanelPainters.h"

#include <memory>
#include <vector>

namespace tarnwick
{

class TalvineAP;

/** The Talvine's editor: the input spectrum with the crossover band on top, the level history with the
    transfer-curve editor over it, meters with the pre and post gain faders, the Mix knob, the limiter strip,
    and two small panels that can be dragged about, "Controls" (drive and the envelope times) and "Morph"
    (the morph switch, the bank shown and the Morph knob). Below 700 x 400 only the history and the curve
    show.

    Message thread only; the processor outlives the editor.
*/
class TalvineUI final : public ColorShiftingComponent, public juce::ChangeListener
{
public:
    explicit TalvineUI (TalvineAP* talvine);
    ~TalvineUI() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void refreshFromProcessor();

    /** Drive, Attack, Release and Smooth in a panel that the mouse can move. */
    class ControlContainer final : public ColorShiftingComponent
    {
    public:
        explicit ControlContainer (TalvineAP& talvine);
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;
        void resized() override;

    private:
        juce::ComponentDragger dragger;
        std::vector<std::unique_ptr<BM_Slider>> sliders;
    };

    /** The morph switch, the bank that the curve editor shows ("A" or "B") and the Morph knob, in a panel that
        the mouse can move. Tells its listeners when the bank changes. */
    class MorphContainer final : public ColorShiftingComponent, public juce::ChangeBroadcaster
    {
    public:
        explicit MorphContainer (TalvineAP& talvine);
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;
        void resized() override;

        /** Shows bank A or B, stores the choice and tells the listeners. */
        void selectBank (bool bankB);
        /** Follows the morph switch: the bank buttons and the knob work only while it is on. */
        void showMorphEnabled (bool enabled);

        juce::TextButton aButton { "A" }, bButton { "B" };
        juce::DrawableButton enabledButton { "enabled", juce::DrawableButton::ImageFitted };

    private:
        TalvineAP& processor;
        juce::ComponentDragger dragger;
        BM_Slider morphSlider;
    };

    /** The input spectrum with the crossover band: drag its edges, or drag inside to move it sideways and
        widen (down) or narrow (up) it. */
    class FFTBand final : public SyncRepaintComponent
    {
    public:
        explicit FFTBand (TalvineAP& talvine);
        void mouseMove (const juce::MouseEvent& e) override;
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;
        void resized() override;

        int getNumBands() const noexcept { return (int) bands.size(); }

    private:
        enum class Grip
        {
            none,
            low,
            high,
            band
        };

        Grip gripAt (float x) const;

        std::vector<float> bands; // one value for each 6 px of width
        TalvineAP& processor;
        float lowAtDown = 0.0f, highAtDown = 1.0f;
        Grip grip = Grip::none;
        bool gesturesBegun = false;
    };

    CurveGraph& getCurveGraph() noexcept { return curveGraph; }
    HistoryGraph& getHistoryGraph() noexcept { return historyGraph; }
    MorphContainer& getMorphPanel() noexcept { return morphPanel; }
    LimiterControl& getLimiterControl() noexcept { return limiterControl; }
    juce::Button& getAuditionButton() noexcept { return auditionButton; }
    BM_Slider& getSlider (int parameterIndex) const { return *sliders[(size_t) parameterIndex]; }
    AudioLevelIndicator& getOutputMeter() noexcept { return outputMeter; }

private:
    TalvineAP* processor;
    std::vector<std::unique_ptr<BM_Slider>> sliders;
    CurveGraph curveGraph;
    HistoryGraph historyGraph;
    AudioLevelIndicator inputMeter, outputMeter;
    BM_Button autoReleaseButton;
    juce::TextButton peakButton { "Peak" }, rmsButton { "Rms" };
    BM_Button autoMakeupButton;
    juce::DrawableButton auditionButton { "audition", juce::DrawableButton::ImageFitted };
    LimiterControl limiterControl;
    ControlContainer controls;
    MorphContainer morphPanel;
    FFTBand bandView;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TalvineUI)
};

} // namespace tarnwick
