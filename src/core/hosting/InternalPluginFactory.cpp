/*
 * Builds a built-in processor in two steps, registering its parameters only once the whole object
 * has been constructed.
 */
#include "core/hosting/InternalPluginFactory.h"

#include "core/processor/InternalPlugin.h"

namespace tarnwick
{

std::unique_ptr<InternalPlugin> createInternalPlugin (int typeId)
{
    std::unique_ptr<InternalPlugin> processor (constructInternalPlugin (typeId));

    if (processor != nullptr)
        processor->registerParameters();

    return processor;
}

} // namespace tarnwick
