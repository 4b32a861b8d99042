#include "core/hosting/InternalPluginFactory.h"
#include "core/hosting/InternalPluginTypes.h"
#include "core/processor/GainProcessor.h"

namespace tarnwick
{

InternalPlugin* constructInternalPlugin (int typeId)
{
    switch (typeId)
    {
        case InternalPluginType::gain: return new GainProcessor();
        default: return nullptr;
    }
}

} // namespace tarnwick
