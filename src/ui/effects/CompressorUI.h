#pragma once

#include "core/shared/Theme.h"
#include "ui/effects/OsselEditor.h"
#include "ui/graphs/CompHistGraph.h"
#include "ui/graphs/DynamicsCurveGraph.h"
#include "ui/style/AudioLevelIndicator.h"
#include "ui/style/BM_Button.h"
#include "ui/style/BM_ComboBox.h"
#include "ui/style/BM_Slider.h"
#include "ui/style/ColorShiftingComponent.h"

#include <memory>

namespace tarnwick
{

class CompressorProcessor;

/** The compressor's editor. The level and gain history always fills the centre; two view buttons switch the
    area below it between the history alone, the response view (transfer curve, mode and detector buttons)
    and the input view (detector equaliser, trigger source, audition and stereo routing). Meters with the
    pre and post gain faders stand at the edges. Below 715 x 520 only the two graphs show.

    Everything shown is read again from the compressor by `updateView`, after each click that changes it and
    on every change message of the compressor or its Threshold, so a loaded preset shows at once. The view
    buttons are view options of the effect's settings.

    Message thread only; the compressor outlives the editor.
*/
class CompressorUI final : public ColorShiftingComponent, public juce::ChangeListener
{
public:
    explicit CompressorUI (CompressorProcessor* compressor);
    ~CompressorUI() override;

    void updateView();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    enum class Mode
    {
        compress,
        expand,
        up,
        down
    };

    juce::TextButton& getModeButton (Mode mode) noexcept { return modeButtons[(size_t) mode]; }
    juce::TextButton& getRoutingButton (int row, int column) noexcept { return routing[(size_t) (2 * row + column)]; }
    juce::DrawableButton& getResponseButton() noexcept { return responseButton; }
    juce::DrawableButton& getInputButton() noexcept { return inputButton; }
    juce::TextButton& getAuditionButton() noexcept { return auditionButton; }
    BM_ComboBox& getTriggerBox() noexcept { return triggerBox; }
    CompHistGraph& getHistoryGraph() noexcept { return historyGraph; }
    DynamicsCurveGraph& getCurveGraph() noexcept { return curveGraph; }
    AudioLevelIndicator& getOutputMeter() noexcept { return outputMeter; }
    ParaFreqGraph& getDetectorEQGraph() noexcept { return detectorGraph; }
    OsselEditor::FilterBandControls& getBandControls() noexcept { return bandControls; }

private:
    void setUpViewButton (juce::DrawableButton& button, theme::IconId icon, juce::Colour outline, juce::Colour offFill,
                          juce::Colour onFill, juce::Colour base);
    void setUpWidgets();
    void layOutHistoryView();
    void layOutInputView();
    void layOutResponseView();
    void placeAutoRelease();
    BM_Slider& knob (int parameterIndex);

    CompressorProcessor* processor;
    CompHistGraph historyGraph;
    DynamicsCurveGraph curveGraph;
    AudioLevelIndicator inputMeter, outputMeter;
    std::array<std::unique_ptr<BM_Slider>, 8> knobs; // Mix, Threshold, Ratio, Attack, Release, Knee, Lookahead, Link
    juce::DrawableButton responseButton { "response", juce::DrawableButton::ImageFitted };
    juce::DrawableButton inputButton { "input", juce::DrawableButton::ImageFitted };
    BM_Button autoReleaseButton, autoMakeupButton, enableEQButton;
    std::array<juce::TextButton, 4> modeButtons { juce::TextButton ("Compress"), juce::TextButton ("Expand"),
                                                  juce::TextButton ("Up"), juce::TextButton ("Down") };
    juce::TextButton peakButton { "Peak" }, rmsButton { "Rms" };
    BM_ComboBox triggerBox { "trigger" };
    juce::TextButton auditionButton { "audition" };
    juce::TextButton stereoButton;
    std::array<juce::TextButton, 4> routing { juce::TextButton ("M"), juce::TextButton ("S"), juce::TextButton ("M"),
                                              juce::TextButton ("S") };
    ParaFreqGraph detectorGraph;
    OsselEditor::FilterBandControls bandControls;
    bool historyFull = false; // kept for the settings; nothing changes it

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompressorUI)
};

} // namespace tarnwick
