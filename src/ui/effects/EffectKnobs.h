#pragma once

#include "ui/style/BM_Slider.h"
#include "ui/style/ColorShiftingComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>
#include <memory>
#include <utility>

namespace tarnwick
{

class ObjectWithParamArray;
class InternalPlugin;
class WaveGenerator;

/** The knobs of an effect editor and the layout of rows of knobs round its graphs.

    Holds one `BM_Slider` per parameter of the processor, in parameter order, each a visible child of the
    editor. A knob that the editor's layout never places keeps empty bounds and so stays invisible. The
    placing helpers cover the shapes the small editors share: a row of equal knobs, and a thin fader along
    one side of a graph. Message thread only.
*/
class EffectKnobs
{
public:
    /** One knob for each of the first `count` parameters (all of them when negative). */
    EffectKnobs (juce::Component& editor, ObjectWithParamArray& processor, int count = -1);

    BM_Slider* operator[] (int index) const noexcept { return knobs[index]; }
    int size() const noexcept { return knobs.size(); }
    juce::OwnedArray<BM_Slider>& all() noexcept { return knobs; }

    /** Bounds for one knob, skipped when the processor has no such parameter. */
    void place (int index, juce::Rectangle<int> bounds);

    /** Knobs side by side: knob k of the list at x + k * step, each `size` large; x and step may be
        fractions, rounded down per knob. */
    void placeRow (std::initializer_list<int> indices, float x, float step, int y, juce::Point<int> size);

    /** A thin fader of the given thickness along one side of a graph, as long as that side. */
    enum class Side
    {
        left,
        right,
        below
    };
    void placeBeside (int index, juce::Rectangle<int> graph, Side side, int thickness);

    /** Captions that differ from the parameters' shown names. */
    void setDisplayNames (std::initializer_list<std::pair<int, const char*>> names);

    /** Drawn and dragged as knobs whatever their shape, from `first` to `last` inclusive. */
    void forceRotary (int first, int last);

    void updateNameLabels();

private:
    juce::OwnedArray<BM_Slider> knobs;
};

/** The shape most small editors share: a row of knobs, one per parameter, round one graph of the effect's
    own LFO. The graph may be missing (a loaded state can leave none). */
class KnobsAndGraphEditor : public ColorShiftingComponent, public juce::SettableTooltipClient
{
public:
    EffectKnobs& getKnobs() noexcept { return knobs; }
    juce::Component* getWaveGraph() const noexcept { return waveGraph.get(); }

protected:
    KnobsAndGraphEditor (ObjectWithParamArray& processor, std::unique_ptr<juce::Component> graph);

    EffectKnobs knobs;
    std::unique_ptr<juce::Component> waveGraph;
};

/** Whether `graph` steers parameters, and if so links its two axes to the processor's parameters with these
    indices (none where the index is out of range). True when it is such a graph. */
bool linkGraphAxes (juce::Component* graph, ObjectWithParamArray& processor, int xIndex, int yIndex);

/** The generator of the processor's own LFO: its first modulator that is a wave generator locked to its kind,
    as the processor made it. Null when there is none; nothing is ever added. */
std::shared_ptr<WaveGenerator> findOwnLfoGenerator (InternalPlugin& processor);

/** One of the style sheet's icons, by its number, outlined in a colour, for a drawable button. */
std::unique_ptr<juce::Drawable> makeOutlinedIcon (int iconNumber, juce::Colour outline, float outlineWidth);

/** Shows a filter graph's type selector in front, refreshed from its filter; with onHover, the graph's other
    controls show while the mouse is over it. Nothing for a component that is no filter graph. */
void showFilterControls (juce::Component* graph, bool onHover);

/** Adds a component that may be missing. */
void addIfPresent (juce::Component& parent, juce::Component* child);

/** Sets bounds on a component that may be missing. */
void setBoundsIfPresent (juce::Component* child, juce::Rectangle<int> bounds);

} // namespace tarnwick
