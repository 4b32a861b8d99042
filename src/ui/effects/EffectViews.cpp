/*
 * Builds graphs and panels with new and returns them as plain juce::Component pointers, so that an
 * editor can hold them without the concrete graph headers. The caller owns what it gets.
 * showFilterControls goes the other way and casts a plain component back to the filter graph it
 * may be.
 */
#include "browser/search/SearchLayout.h"
#include "ui/editor/synth/ADSR_GenGraph.h"
#include "ui/effects/EffectKnobs.h"
#include "ui/graphs/FilterGraph.h"
#include "ui/graphs/Goniometer.h"
#include "ui/graphs/OscScope.h"
#include "ui/graphs/SharedViews.h"
#include "ui/graphs/WaveGeneratorGraph.h"

namespace tarnwick
{

juce::Component* createEnvelopeEditor (ADSRMod& envelope)
{
    return new ADSR_ControlUI (&envelope);
}

juce::Component* createWaveGeneratorGraph (std::shared_ptr<WaveGenerator> generator)
{
    auto* graph = new WaveGeneratorGraph (std::move (generator));
    graph->refreshWaveType();
    graph->getWaveSelector().setVisible (true);
    return graph;
}

juce::Component* createGoniometer (LockFreeQueue::Ptr left, LockFreeQueue::Ptr right)
{
    return new Goniometer (std::move (left), std::move (right));
}

juce::Component* createOscScope (LockFreeQueue::Ptr queue)
{
    return new OscScope (std::move (queue));
}

juce::Component* createPresetSearchPanel (InternalPlugin& processor, const juce::StringArray& columns)
{
    auto* panel = new SearchLayout (&processor);
    panel->getTable().setColumns (columns);
    return panel;
}

// A null graph fails the cast just as another type does, so callers need no check. Hovering can be
// switched on here but not off: a later call with onHover false keeps an earlier true.
void showFilterControls (juce::Component* graph, bool onHover)
{
    if (auto* filterGraph = dynamic_cast<FilterGraph*> (graph))
    {
        filterGraph->typeSelector.setVisible (true);
        filterGraph->typeSelector.toFront (false);
        filterGraph->showControlsOnHover = filterGraph->showControlsOnHover || onHover;
        filterGraph->refreshFromProcessor();
    }
}

} // namespace tarnwick
