#include "core/modulation/AutoMod.h"

namespace tarnwick
{

AutoMod::Ptr makeModulator (int type)
{
    // Only the empty slot exists so far; the five kinds are added here with their classes.
    if (type == AutoMod::plainType)
        return new AutoMod();

    return {};
}

} // namespace tarnwick
