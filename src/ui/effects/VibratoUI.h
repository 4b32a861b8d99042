#pragma once

#include "ui/effects/EffectKnobs.h"

namespace tarnwick
{

class VibratoProcessor;

/** The vibrato's editor: its LFO's wave over a row of five knobs. Message thread; the processor outlives it. */
class VibratoUI : public KnobsAndGraphEditor
{
public:
    explicit VibratoUI (VibratoProcessor* processor);
    void resized() override;
};

} // namespace tarnwick
