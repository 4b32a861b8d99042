/*
 * Makes the knobs of an effect's editor and positions them by parameter index, with helpers for
 * the graphs and icons that editors share. Knob i stands for parameter i, and placing an index
 * without a knob does nothing, so a layout can name parameters that a processor lacks. The helpers
 * that take a pointer to a child or graph accept null.
 */
#include "ui/effects/EffectKnobs.h"

#include "core/modulation/WaveGenMod.h"
#include "core/parameters/MidiParam.h"
#include "core/parameters/ObjectWithParamArray.h"
#include "core/processor/InternalPlugin.h"
#include "core/shared/Theme.h"
#include "ui/style/XY_Graph.h"

namespace tarnwick
{

EffectKnobs::EffectKnobs (juce::Component& editor, ObjectWithParamArray& processor, int count)
{
    // A negative count means one knob for each parameter; a count above that adds knobs with no
    // parameter behind them.
    const int n = count < 0 ? processor.getNumParams() : count;

    for (int i = 0; i < n; ++i)
    {
        auto* knob = knobs.add (new BM_Slider (i < processor.getNumParams() ? processor.getParam (i) : nullptr));
        editor.addAndMakeVisible (knob);
    }
}

void EffectKnobs::place (int index, juce::Rectangle<int> bounds)
{
    if (auto* knob = knobs[index])
        knob->setBounds (bounds);
}

void EffectKnobs::placeRow (std::initializer_list<int> indices, float x, float step, int y, juce::Point<int> size)
{
    int k = 0;

    // Each x is computed from the start, so rounding does not add up: steps of 33.5 from 0 give 0,
    // 33 and 67. A missing knob still uses up its step.
    for (int index : indices)
        place (index, { (int) (x + step * (float) k++), y, size.x, size.y });
}

// The knob lies outside the graph, so the caller leaves room: with the graph at x 50 and a
// thickness of 20, the left one starts at 30.
void EffectKnobs::placeBeside (int index, juce::Rectangle<int> graph, Side side, int thickness)
{
    switch (side)
    {
        case Side::left: place (index, { graph.getX() - thickness, graph.getY(), thickness, graph.getHeight() }); break;
        case Side::right: place (index, { graph.getRight(), graph.getY(), thickness, graph.getHeight() }); break;
        case Side::below: place (index, { graph.getX(), graph.getBottom(), graph.getWidth(), thickness }); break;
    }
}

void EffectKnobs::setDisplayNames (std::initializer_list<std::pair<int, const char*>> names)
{
    for (const auto& [index, name] : names)
        if (auto* knob = knobs[index])
            knob->setDisplayName (name);
}

void EffectKnobs::forceRotary (int first, int last)
{
    // The last index is included, and a range of 0 to -1, as an empty set gives, does nothing.
    for (int i = first; i <= last; ++i)
        if (auto* knob = knobs[i])
            knob->alwaysRotary = true;
}

void EffectKnobs::updateNameLabels()
{
    for (auto* knob : knobs)
        knob->updateNameLabel();
}

KnobsAndGraphEditor::KnobsAndGraphEditor (ObjectWithParamArray& processor, std::unique_ptr<juce::Component> graph)
    : knobs (*this, processor), waveGraph (std::move (graph))
{
    setWantsKeyboardFocus (false);
    knobs.updateNameLabels();
    // The parameter was moved from above, so the member must be used here.
    addIfPresent (*this, waveGraph.get());
}

bool linkGraphAxes (juce::Component* graph, ObjectWithParamArray& processor, int xIndex, int yIndex)
{
    auto* xy = dynamic_cast<XY_Graph*> (graph);

    if (xy == nullptr)
        return false;

    const auto find = [&processor] (int index) -> MidiParam*
    { return index >= 0 && index < processor.getNumParams() ? processor.getParam (index) : nullptr; };

    // An index out of range, such as -1, clears that axis.
    xy->xParam = find (xIndex);
    xy->yParam = find (yIndex);
    return true;
}

// Returns the first wave generator whose modulator is locked and passes over unlocked ones. The
// shared pointer keeps the generator alive for the caller.
std::shared_ptr<WaveGenerator> findOwnLfoGenerator (InternalPlugin& processor)
{
    for (int i = 0; i < processor.getNumModulators(); ++i)
        if (auto modulator = processor.getModulator (i); modulator != nullptr && modulator->locked.load())
            if (auto* lfo = dynamic_cast<WaveGenMod*> (modulator.get()))
                return lfo->generator;

    return nullptr;
}

std::unique_ptr<juce::Drawable> makeOutlinedIcon (int iconNumber, juce::Colour outline, float outlineWidth)
{
    auto icon = std::make_unique<juce::DrawablePath>();
    icon->setPath (theme::getIconPath ((theme::IconId) iconNumber));
    // The fill scales the outline's own alpha: 0.8 becomes 0.28.
    icon->setFill (outline.withMultipliedAlpha (0.35f));
    icon->setStrokeFill (outline);
    icon->setStrokeThickness (outlineWidth);
    return icon;
}

void addIfPresent (juce::Component& parent, juce::Component* child)
{
    if (child != nullptr)
        parent.addAndMakeVisible (child);
}

void setBoundsIfPresent (juce::Component* child, juce::Rectangle<int> bounds)
{
    if (child != nullptr)
        child->setBounds (bounds);
}

} // namespace tarnwick
