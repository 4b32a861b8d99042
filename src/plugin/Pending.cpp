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
#include "ui/editor/modulation/ADSRModUI.h"
#include "ui/editor/modulation/ModToolbar.h"
#include "ui/editor/shell/ShellPanels.h"
#include "ui/graphs/ModulationEditorSlot.h"
#include "ui/graphs/SharedViews.h"
#include "ui/style/BM_Slider.h"
#include "ui/style/EffectsMixUI.h"
#include "ui/style/ParameterEditor.h"
#include "ui/windows/Screen.h"

#include <juce_core/juce_core.h>

namespace tarnwick
{

//==============================================================================

//==============================================================================
// ui/editor: the modulation editors' pieces that other editors embed.

//==============================================================================

} // namespace tarnwick
