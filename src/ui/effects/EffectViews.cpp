#include "ui/graphs/SharedViews.h"
#include "ui/graphs/WaveGeneratorGraph.h"

namespace tarnwick
{

juce::Component* createWaveGeneratorGraph (std::shared_ptr<WaveGenerator> generator)
{
    auto* graph = new WaveGeneratorGraph (std::move (generator));
    graph->refreshWaveType();
    graph->getWaveSelector().setVisible (true);
    return graph;
}

} // namespace tarnwick
