#include "core/hosting/InternalPluginFactory.h"
#include "core/hosting/InternalPluginTypes.h"
#include "core/processor/GainProcessor.h"
#include "effects/filters/AutoFilterProcessor.h"
#include "effects/filters/FFTProcessor.h"
#include "effects/time/ReverbProcessor.h"
#include "effects/time/StutterProcessor.h"

namespace tarnwick
{

InternalPlugin* constructInternalPlugin (int typeId)
{
    switch (typeId)
    {
        case InternalPluginType::gain: return new GainProcessor();
        case InternalPluginType::autoFilter: return new AutoFilterProcessor();
        case InternalPluginType::fft: return new FFTProcessor();
        case InternalPluginType::reverb: return new ReverbProcessor();
        case InternalPluginType::stutter: return new StutterProcessor();
        default: return nullptr;
    }
}

} // namespace tarnwick
