#pragma once

#include <memory>

namespace tarnwick
{

class InternalPlugin;

/** Makes the built-in processor of a type id, with every parameter of its list registered, or null for an
    id that has no processor of its own. Message thread. */
std::unique_ptr<InternalPlugin> createInternalPlugin (int typeId);

/** Constructs the processor of a type id, or returns null. Defined where every effect class is known. */
InternalPlugin* constructInternalPlugin (int typeId);

} // namespace tarnwick
