// Plain stand-ins for what higher layers, or parts of the core still to come, will define. Each group
// names its future owner; an entry goes when the real definition arrives.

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
#include "ui/editor/shell/ShellPanels.h"
#include "ui/style/BM_Slider.h"

#include <juce_core/juce_core.h>

namespace tarnwick
{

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

juce::Component* StereoizerProcessor::createUI()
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

juce::Component* AudioVisualAP::createUI()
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

//==============================================================================
// ui/editor: the synth editor. Meanwhile the plain editor shows the generic parameter editor.
juce::Component* TarnwickSynthAP::createUI()
{
    return nullptr;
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
// shell: what the editor shell shows but the modulation editors and the browser make. Meanwhile the toolbar is
// an empty strip, and the panels are not shown.

juce::Component* createModToolbar (InternalPlugin&)
{
    return new juce::Component ("ModToolbar");
}

juce::Component* createModulationLayout (InternalPlugin&, int, int)
{
    return nullptr;
}

juce::Component* createAccountPanel (InternalPlugin&)
{
    return nullptr;
}

juce::Component* createUpdatePanel (juce::ValueTree)
{
    return nullptr;
}

juce::Component* createPresetSavePanel (InternalPlugin&)
{
    return nullptr;
}

juce::Component* createPresetBrowser (InternalPlugin&)
{
    return nullptr;
}

} // namespace tarnwick
