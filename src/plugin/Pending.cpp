// Plain stand-ins for parts of the program that are not written yet. Each entry goes when its real
// definition arrives in the layer that owns it.

#include "core/hosting/EffectsHost.h"
#include "core/processor/GainProcessor.h"
#include "core/processor/InternalPlugin.h"

namespace tarnwick
{

//==================================================================================================
// Editor shell

namespace
{
/** Shows a processor's content, or the generic parameter editor when it has none. */
class PlainEditor final : public juce::AudioProcessorEditor
{
public:
    PlainEditor (InternalPlugin& processor, juce::Component* contentToOwn)
        : juce::AudioProcessorEditor (processor), content (contentToOwn)
    {
        if (content == nullptr)
            content = std::make_unique<juce::GenericAudioProcessorEditor> (processor);

        addAndMakeVisible (*content);
        setResizable (true, false);
        setSize (juce::jmax (400, content->getWidth()), juce::jmax (300, content->getHeight()));
    }

    void resized() override { content->setBounds (getLocalBounds()); }

private:
    std::unique_ptr<juce::Component> content;
};
} // namespace

juce::AudioProcessorEditor* createPluginEditor (InternalPlugin& processor, juce::Component* content)
{
    return new PlainEditor (processor, content);
}

Screen* showModulationEditorFor (InternalPlugin&, int, int)
{
    return nullptr;
}

//==================================================================================================
// Windows

void closeAllPluginWindows() {}
void removeAllSettingsWindowsFromDesktop() {}

} // namespace tarnwick

//==================================================================================================
// Effects host, effect slots and the gain processor

namespace
{
/** Stands in for the master-mix strip of the effects rack. */
class PlainEffectsMix final : public juce::Component
{
public:
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::green); }
};
} // namespace

std::vector<std::unique_ptr<juce::Component>> EffectsHost::createControls()
{
    std::vector<std::unique_ptr<juce::Component>> controls;
    controls.push_back (std::make_unique<PlainEffectsMix>());
    return controls;
}

juce::Component* GainProcessor::createUI()
{
    return nullptr; // the plain editor above then shows the generic parameter editor
}

void closeEditorsFor (juce::AudioProcessor&) {}
void showEditorWindowFor (juce::AudioProcessor&) {}

} // namespace tarnwick
