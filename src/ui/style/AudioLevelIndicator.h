#pragma once

#include "ui/style/SyncRepaintComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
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

    /** False while the bars and markers would be drawn as they are on screen; the markers fall all the same. */
    bool hasNewPicture() override;

private:
    /** What one channel shows: RMS and peak as fractions of the height, and where its marker falls to. */
    struct ChannelLevels
    {
        float rms = 0.0f, peak = 0.0f, hold = 0.0f;
    };
    using Levels = std::array<ChannelLevels, 2>;

    /** What a paint draws, as the renderer resolves it: two paints with equal pictures draw the same pixels. */
    struct Picture
    {
        struct Channel
        {
            int barTop = 0, markerTop = 0; // in 1/256 of a pixel
            juce::uint32 marker = 0, overload = 0;
            bool operator== (const Channel&) const = default;
        };

        int width = 0, height = 0;
        float minDb = 0.0f, maxDb = 0.0f;
        std::array<Channel, 2> channels {};
        bool operator== (const Picture&) const = default;
    };

    Levels levelsNow() const;
    Picture pictureOf (const Levels& levels) const;
    juce::Colour peakColour (float peak) const;
    static juce::Colour overloadColour (float peak);

    float minDb = -80.0f;
    float maxDb = 0.0f;
    AudioNode* node;
    juce::ColourGradient meterGradient;
    std::unique_ptr<BM_Slider> fader;
    bool sliderVisible = true;
    float leftHold = 0.0f, rightHold = 0.0f;
    Picture painted; // what the last paint drew

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioLevelIndicator)
};

} // namespace tarnwick
