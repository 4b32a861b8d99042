#pragma once

#include "ui/effects/EffectKnobs.h"

namespace tarnwick
{

class TremoloProcessor;

/** The tremolo's editor: its LFO's wave framed by its knobs. Message thread; the processor outlives it. */
class TremoloUI : public KnobsAndGraphEditor
{
public:
    explicit TremoloUI (TremoloProcessor* processor);
    void resized() override;
};

} // namespace tarnwick
