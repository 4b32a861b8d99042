/*
 * Turns a stored or requested type number into a new effect object, with one switch as the single
 * place where numbers and classes meet. Each call allocates a fresh object that shares nothing
 * with earlier ones through this function, and a number without a case yields a null pointer.
 */
#include "core/hosting/InternalPluginFactory.h"
#include "core/hosting/InternalPluginTypes.h"
#include "core/processor/GainProcessor.h"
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

namespace tarnwick
{

// The caller owns the returned object and has to test it for null. The parameter is a plain int,
// so an id added to InternalPluginType without a case here still compiles and falls through to the
// default, while using one id twice does not compile. The oscillator that modulation effects embed
// sets its own type id, lfo, but has no case: it is built as a member of those effects and asking
// for it here gives null.
InternalPlugin* constructInternalPlugin (int typeId)
{
    switch (typeId)
    {
        case InternalPluginType::gain: return new GainProcessor();
        case InternalPluginType::autoFilter: return new AutoFilterProcessor();
        case InternalPluginType::fft: return new FFTProcessor();
        case InternalPluginType::envelopeFollower: return new EnvFollowerProcessor();
        case InternalPluginType::talvine: return new TalvineAP();
        case InternalPluginType::audioVisual: return new AudioVisualAP();
        case InternalPluginType::vocoder: return new Vocoder();
        // The id and the class go by different names here, so a search for one does not find the
        // other.
        case InternalPluginType::chanceGate: return new GaterProcessor();
        case InternalPluginType::stereoizer: return new StereoizerProcessor();
        case InternalPluginType::reverb: return new ReverbProcessor();
        case InternalPluginType::stutter: return new StutterProcessor();
        case InternalPluginType::glitch: return new GlitchProcessor();
        case InternalPluginType::bitCrusher: return new BitCrusherProcessor();
        case InternalPluginType::overdrive: return new OverdriveProcessor();
        case InternalPluginType::dorsk: return new DorskProcessor();
        case InternalPluginType::rookvale: return new RookvaleProcessor();
        case InternalPluginType::multiBandEQ: return new MultiBandEQProcessor();
        case InternalPluginType::osselEQ: return new OsselEQAP();
        // The one effect in the switch whose constructor is given an argument.
        case InternalPluginType::graphicEQ: return new GraphicEQProcessor (31);
        case InternalPluginType::compressor: return new CompressorProcessor();
        case InternalPluginType::multibandCompressor: return new MBandCompressorProcessor();
        case InternalPluginType::delay: return new DelayProcessor();
        case InternalPluginType::flanger: return new FlangerProcessor();
        case InternalPluginType::chorus: return new ChorusProcessor();
        case InternalPluginType::ringMod: return new RingModProcessor();
        case InternalPluginType::tremolo: return new TremoloProcessor();
        case InternalPluginType::vibrato: return new VibratoProcessor();
        // Covers negative and unknown numbers alike, so a number from elsewhere needs no range
        // check before the call.
        default: return nullptr;
    }
}

} // namespace tarnwick
