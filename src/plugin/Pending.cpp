// Plain stand-ins for what higher layers, or parts of the core still to come, will define. Each group
// names its future owner; an entry goes when the real definition arrives.

#include "core/hosting/EffectsHost.h"
#include "core/modulation/ADSRMod.h"
#include "core/modulation/AutoMod.h"
#include "core/modulation/EnvFollMod.h"
#include "core/modulation/MetaMod.h"
#include "core/modulation/SeqMod.h"
#include "core/modulation/WaveGenMod.h"
#include "core/processor/InternalPlugin.h"
#include "core/shared/MySharedData.h"
#include "effects/filters/AutoFilterProcessor.h"
#include "effects/filters/FFTProcessor.h"
#include "synth/TarnwickSynthAP.h"
#include "ui/style/BM_Slider.h"
#include "ui/style/EffectsMixUI.h"
#include "ui/style/ParameterEditor.h"
#include "ui/windows/Screen.h"

#include <juce_core/juce_core.h>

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
    PlainEditor (InternalPlugin& owner, juce::Component* contentToOwn)
        : juce::AudioProcessorEditor (owner), content (contentToOwn)
    {
        if (content == nullptr)
            content = std::make_unique<juce::GenericAudioProcessorEditor> (owner);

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

//==================================================================================================
// Effects host and effect slots

std::vector<std::unique_ptr<juce::Component>> EffectsHost::createControls()
{
    std::vector<std::unique_ptr<juce::Component>> controls;
    controls.push_back (std::make_unique<EffectsHost::EffectsMixUI>());
    return controls;
}

//==================================================================================================
// ui/effects and ui/graphs: the filter and analyser editors and the filter graph. Meanwhile the generic
// parameter editor, and no graph.

juce::Component* AutoFilterProcessor::createUI()
{
    return nullptr;
}

juce::Component* AutoFilterProcessor::createFilterGraph()
{
    return nullptr;
}

juce::Component* FFTProcessor::createUI()
{
    return nullptr;
}

void closeEditorsFor (juce::AudioProcessor&) {}

void showEditorWindowFor (juce::AudioProcessor&) {}

//==============================================================================
// ui/editor: the synth editor. Meanwhile the plain editor shows the generic parameter editor.
juce::Component* TarnwickSynthAP::createUI()
{
    return nullptr;
}

//==============================================================================
// ui/windows: the plug-in list window. Meanwhile JUCE's own list component, in a plain dialog.
void openPluginListWindow (juce::AudioPluginFormatManager& formats, juce::KnownPluginList& plugins)
{
    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned (new juce::PluginListComponent (formats, plugins, {}, nullptr));
    options.content->setSize (600, 400);
    options.dialogTitle = "Manage Plugins";
    options.resizable = true;
    options.launchAsync();
}

//==============================================================================
// ui/editor: the modulation editors. Meanwhile every kind shows an empty component.
juce::Component* AutoMod::createUI()
{
    return new juce::Component ("Modulator");
}

juce::Component* WaveGenMod::createUI()
{
    return new juce::Component ("LFO");
}

juce::Component* EnvFollMod::createUI()
{
    return new juce::Component ("Envelope Follower");
}

juce::Component* ADSRMod::createUI()
{
    return new juce::Component ("Envelope");
}

juce::Component* SeqMod::createUI()
{
    return new juce::Component ("Step Sequencer");
}

juce::Component* MetaMod::createUI()
{
    return new juce::Component ("Meta");
}

//==============================================================================
// ui/editor: the modulation mixer that a slider's menu opens. Meanwhile no editor shell encloses a slider, and
// the mixer opens nowhere.
void showModulationMixer (BM_Slider&, MidiParam&) {}

//==============================================================================
// ui/windows: the settings window that holds a parameter's editor. Meanwhile the editor is shown on a screen of
// its own.
void showParameterEditorWindow (MidiParam& parameter)
{
    new Screen (new ParameterEditor (&parameter), {});
}

} // namespace tarnwick
