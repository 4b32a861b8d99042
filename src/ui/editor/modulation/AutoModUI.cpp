/*
 * Moves the given pointer into the base, which holds it until destruction.
 */
#include "AutoModUI.h"

namespace tarnwick
{

AutoModUI::AutoModUI (AutoMod::Ptr modulatorToEdit) : modulator (std::move (modulatorToEdit)) {}

AutoModUI::~AutoModUI() = default;

} // namespace tarnwick
