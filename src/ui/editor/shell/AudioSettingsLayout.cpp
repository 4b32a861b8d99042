/*
 * Wraps JUCE's device selector around the shared audio device manager and hands the selector's
 * explicit colours down to its children and grandchildren, again at every resize.
 */
#include "ui/editor/shell/AudioSettingsLayout.h"

#include "core/shared/MySharedData.h"

namespace tarnwick
{

// Allows 0 to 16 input and output channels, shows MIDI inputs and the MIDI output, lists channels
// as stereo pairs and keeps the advanced options in view.
BM_AudioDevSelector::BM_AudioDevSelector (juce::AudioDeviceManager& manager)
    : juce::AudioDeviceSelectorComponent (manager, 0, 16, 0, 16, true, true, true, false)
{}

void BM_AudioDevSelector::colourChanged()
{
    for (auto* child : getChildren())
    {
        // The copy comes first, so that a thumb colour set on the selector can't replace the
        // green.
        copyAllExplicitColoursTo (*child);
        child->setColour (juce::Slider::thumbColourId, juce::Colour (0xff008000));

        for (auto* grandChild : child->getChildren())
        {
            copyAllExplicitColoursTo (*grandChild);
            grandChild->setColour (juce::Slider::thumbColourId, juce::Colour (0xff008000));
        }
    }
}

AudioSettingsLayout::AudioSettingsLayout()
    : sharedData (getSharedData()),
      deviceManager (sharedData->getAudioDeviceManager()),
      selector (std::make_unique<BM_AudioDevSelector> (*deviceManager))
{
    addAndMakeVisible (*selector);
    // This calls resized() at once, which uses the selector, so the selector must exist by now.
    setSize (400, 500);
    setOpaque (false);
    setRepaintsOnMouseActivity (true);
}

AudioSettingsLayout::~AudioSettingsLayout()
{
    selector.reset();
}

void AudioSettingsLayout::resized()
{
    selector->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    selector->sendLookAndFeelChange();
    selector->setBounds (10, 10, getWidth() - 20, getHeight() - 20);
}

} // namespace tarnwick
