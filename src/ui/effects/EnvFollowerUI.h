#pragma once

#include "ui/effects/EffectKnobs.h"
#include "ui/style/SyncRepaintComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace tarnwick
{

class EnvFollowerProcessor;

/** The envelope follower's level and envelope histories, newest on the right. */
class EnvGraph : public ColorShiftingComponent, private juce::Timer
{
public:
    explicit EnvGraph (EnvFollowerProcessor* processor);
    ~EnvGraph() override;
    void paint (juce::Graphics& g) override;

    static constexpr int historyLength = 300;

private:
    void timerCallback() override
    {
        if (! isGraphPaintingOff())
            repaint();
    }
    void readQueue (int which);

    EnvFollowerProcessor* processor;
    std::array<std::array<float, historyLength>, 2> rings {}; // levels in dB, then the envelope 0..1
    std::array<int, 2> writePositions {};
};

/** The envelope follower's editor: its histories over a row of knobs. Message thread; the processor
    outlives it. */
class EnvFollowerUI : public ColorShiftingComponent
{
public:
    explicit EnvFollowerUI (EnvFollowerProcessor* processor);
    void resized() override;
    EffectKnobs& getKnobs() noexcept { return knobs; }
    EnvGraph& getGraph() noexcept { return graph; }

private:
    EffectKnobs knobs;
    EnvGraph graph;
};

} // namespace tarnwick
