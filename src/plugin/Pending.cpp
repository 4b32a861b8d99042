// Plain stand-ins for what higher layers, or parts of the core still to come, will define. Each group
// names its future owner; an entry goes when the real definition arrives.

#include "browser/BrowserPanels.h"
#include "core/hosting/EffectsHost.h"
#include "core/modulation/ADSRMod.h"
#include "core/modulation/AutoMod.h"
#include "core/modulation/EnvFollMod.h"
#include "core/modulation/SeqMod.h"
#include "core/modulation/WaveGenMod.h"
#include "core/processor/InternalPlugin.h"
#include "core/shared/MySharedData.h"
#include "effects/filters/AudioVisualAP.h"
#include "effects/filters/AutoFilterProcessor.h"
#include "effects/filters/CompressorProcessor.h"
#include "effects/filters/EnvFollowerProcessor.h"
#include "effects/filters/FFTProcessor.h"
#include "effects/filters/GaterProcessor.h"
#include "effects/filters/GraphicEQProcessor.h"
#include "effects/filters/MBandCompressorProcessor.h"
#include "effects/filters/MultiBandEQProcessor.h"
#include "effects/filters/OsselEQAP.h"
#include "effects/filters/StereoizerProcessor.h"
#include "effects/filters/TalvineAP.h"
#include "effects/filters/Vocoder.h"
#include "effects/time/BitCrusherProcessor.h"
#include "effects/time/ChorusProcessor.h"
#include "effects/time/ConvolutionProcessor.h"
#include "effects/time/DelayProcessor.h"
#include "effects/time/DorskProcessor.h"
#include "effects/time/FlangerProcessor.h"
#include "effects/time/GlitchProcessor.h"
#include "effects/time/OverdriveProcessor.h"
#include "effects/time/ReverbProcessor.h"
#include "effects/time/RingModProcessor.h"
#include "effects/time/RookvaleProcessor.h"
#include "effects/time/StutterProcessor.h"
#include "effects/time/TremoloProcessor.h"
#include "effects/time/VibratoProcessor.h"
#include "effects/time/WaveGenProcessor.h"
#include "synth/TarnwickSynthAP.h"
#include "ui/editor/modulation/ModulationEditors.h"
#include "ui/style/BM_Slider.h"
#include "ui/style/EffectsMixUI.h"
#include "ui/style/ParameterEditor.h"
#include "ui/windows/PanelWindows.h"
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

juce::Component* Vocoder::createUI()
{
    return nullptr;
}

juce::Component* EnvFollowerProcessor::createUI()
{
    return nullptr;
}

juce::Component* GaterProcessor::createUI()
{
    return nullptr;
}

juce::Component* TalvineAP::createUI()
{
    return nullptr;
}

juce::Component* MultiBandEQProcessor::createUI()
{
    return nullptr;
}

juce::Component* OsselEQAP::createUI()
{
    return nullptr;
}

juce::Component* GraphicEQProcessor::createUI()
{
    return nullptr;
}

juce::Component* CompressorProcessor::createUI()
{
    return nullptr;
}

juce::Component* CompressorProcessor::createDynamicsCurveGraph()
{
    return nullptr;
}

juce::Component* MBandCompressorProcessor::createUI()
{
    return nullptr;
}

//==================================================================================================
// ui/effects: the editors of the time and distortion effects. Meanwhile the generic parameter editor.

juce::Component* ReverbProcessor::createUI()
{
    return nullptr;
}

juce::Component* ConvolutionProcessor::createUI()
{
    return nullptr;
}

juce::Component* StutterProcessor::createUI()
{
    return nullptr;
}

juce::Component* GlitchProcessor::createUI()
{
    return nullptr;
}

juce::Component* BitCrusherProcessor::createUI()
{
    return nullptr;
}

juce::Component* OverdriveProcessor::createUI()
{
    return nullptr;
}

juce::Component* DorskProcessor::createUI()
{
    return nullptr;
}

juce::Component* RookvaleProcessor::createUI()
{
    return nullptr;
}

//==============================================================================
// ui/effects and ui/graphs: the editors of the delay and modulation effects, and the moving wave graph.
// Meanwhile the generic parameter editor, and no graph.

juce::Component* ChorusProcessor::createUI()
{
    return nullptr;
}

juce::Component* DelayProcessor::createUI()
{
    return nullptr;
}

juce::Component* FlangerProcessor::createUI()
{
    return nullptr;
}

juce::Component* RingModProcessor::createUI()
{
    return nullptr;
}

juce::Component* TremoloProcessor::createUI()
{
    return nullptr;
}

juce::Component* VibratoProcessor::createUI()
{
    return nullptr;
}

juce::Component* WaveGenProcessor::createWaveGraph()
{
    return nullptr;
}

void closeEditorsFor (juce::AudioProcessor&) {}

void showEditorWindowFor (juce::AudioProcessor&) {}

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

//==============================================================================
// synthui: the panels that the synth editor and the effect panels open, and the modulation editor. Meanwhile
// empty panels, shown on a screen of their own.

juce::Component* createSearchPanel (InternalPlugin&)
{
    return new juce::Component ("Search");
}

juce::Component* createPresetBrowser (InternalPlugin&)
{
    return new juce::Component ("Presets");
}

juce::Component* createModulationEditor (InternalPlugin&, int)
{
    return new juce::Component ("Modulation");
}

void showPanelWindow (juce::Component* panel, const juce::String&)
{
    if (panel != nullptr)
        new Screen (panel, {});
}

} // namespace tarnwick
