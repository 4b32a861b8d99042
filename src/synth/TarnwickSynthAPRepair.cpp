/*
 * Reads and sets the synth's filter type through a plain InternalPlugin; for any other processor,
 * reading gives -1 and setting does nothing.
 */
#include "core/presets/Preset_Scanner.h"
#include "synth/TarnwickSynthAP.h"

namespace tarnwick
{

int getSynthFilterType (InternalPlugin& processor)
{
    auto* synth = dynamic_cast<TarnwickSynthAP*> (&processor);
    return synth != nullptr ? synth->getFilterType() : -1;
}

void setSynthFilterType (InternalPlugin& processor, int type, int order)
{
    if (auto* synth = dynamic_cast<TarnwickSynthAP*> (&processor))
        synth->setFilterType (type, order);
}

} // namespace tarnwick
