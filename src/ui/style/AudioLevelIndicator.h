#pragma once

#include "ui/style/SyncRepaintComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarnwick
{

class AudioNode;
class BM_Slider;
class MidiParam;

/** The stereo level meter of an audio node: RMS bars with falling peak markers, and the node's "Volume" as a
    fader on top. Repaints on vertical blank. Holds the node by plain pointer, so it must not outlive it;
    the levels are plain floats that the audio thread writes. Message thread.
*/
class AudioLevelIndicator : public SyncRepaintComponent
{
public:
    AudioLevelIndicator (AudioNode* node, const juce::String& name);
    ~AudioLevelIndicator() override;

    /** Shows a fader for the parameter; with takeRange the meter spans the parameter's full range in dB.
        The parameter's default becomes the fader position of 0 dB. */
    void setParameter (MidiParam* p, bool takeRange);
    void setNode (AudioNode* newNode);
    void setSliderVisible (bool shouldBeVisible);

    BM_Slider* getFader() const noexcept { return fader.get(); }
    float getMinDb() const noexcept { return minDb; }
    float getMaxDb() const noexcept { return maxDb; }
    float getHold (int channel) const noexcept { return channel == 0 ? leftHold : rightHold; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    float minDb = -80.0f;
    float maxDb = 0.0f;
    AudioNode* node;
    juce::ColourGradient meterGradient;
    std::unique_ptr<BM_Slider> fader;
    bool sliderVisible = true;
    float leftHold = 0.0f, rightHold = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioLevelIndicator)
};

} // namespace tarnwick
