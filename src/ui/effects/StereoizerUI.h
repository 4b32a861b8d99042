#pragma once

#include "ui/graphs/Goniometer.h"
#include "ui/style/BM_Slider.h"
#include "ui/style/ColorShiftingComponent.h"

namespace tarnwick
{

class StereoizerProcessor;

/** The stereo widener's editor: a stereo scope of its output behind a row of knobs, one per parameter. Message
    thread only. */
class StereoizerUI : public ColorShiftingComponent, public juce::ChangeListener
{
public:
    explicit StereoizerUI (StereoizerProcessor* processorToEdit);
    ~StereoizerUI() override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override {}
    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::OwnedArray<BM_Slider> sliders;
    std::unique_ptr<Goniometer> scope;

private:
    StereoizerProcessor* processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoizerUI)
};

} // namespace tarnwick
