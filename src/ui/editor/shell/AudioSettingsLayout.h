#pragma once

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarnwick
{

class MySharedData;

/** JUCE's audio and MIDI device settings, with our colours passed on to every part. */
class BM_AudioDevSelector final : public juce::AudioDeviceSelectorComponent
{
public:
    explicit BM_AudioDevSelector (juce::AudioDeviceManager& manager);

    void colourChanged() override;
};

/** "Audio & Midi": the device settings of the shared audio device manager, for a stand-alone processor. */
class AudioSettingsLayout final : public juce::Component
{
public:
    AudioSettingsLayout();
    ~AudioSettingsLayout() override;

    BM_AudioDevSelector& getSelector() noexcept { return *selector; }

    void resized() override;

private:
    std::shared_ptr<MySharedData> sharedData;
    juce::AudioDeviceManager* deviceManager;
    std::unique_ptr<BM_AudioDevSelector> selector;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioSettingsLayout)
};

} // namespace tarnwick
