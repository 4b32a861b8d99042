/*
 * Declares juce components that each show one processor, taken as a raw pointer by an explicit
 * constructor. Three editors build on KnobsAndGraphEditor, while four hold an EffectKnobs member
 * of their own and hand it out by reference. Nested graphs and editors are kept as plain
 * juce::Component pointers and the processors are only forward declared, so this header itself
 * needs none of their definitions. Two classes also act without user input: the history graph on a
 * timer, the vocoder editor on change messages.
 */
#pragma once

#include "ui/effects/EffectKnobs.h"
#include "ui/style/SyncRepaintComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace tarnwick
{

class DorskProcessor;
class EnvFollowerProcessor;
class FlangerProcessor;
class MidiParam;
class OverdriveProcessor;
class TremoloProcessor;
class VibratoProcessor;
class Vocoder;

/** The editors of the small effects: one knob per parameter and a graph, or the editor of a member effect,
    at fixed places. Each lays its knobs out with `EffectKnobs`. Message thread; the processors outlive
    them. */

/** The envelope follower's level and envelope histories, newest on the right. */
class EnvGraph : public ColorShiftingComponent, private juce::Timer
{
public:
    explicit EnvGraph (EnvFollowerProcessor* processor);
    ~EnvGraph() override;
    void paint (juce::Graphics& g) override;

    static constexpr int historyLength = 300;

private:
    // A tick only asks for a repaint and leaves the rings and write positions alone. While graph
    // painting is off it asks for none.
    void timerCallback() override
    {
        if (! isGraphPaintingOff())
            repaint();
    }
    void readQueue (int which);

    EnvFollowerProcessor* processor;
    // Each ring holds 300 values and has its own entry in writePositions, so valid positions run
    // from 0 to 299.
    std::array<std::array<float, historyLength>, 2> rings {}; // levels in dB, then the envelope 0..1
    std::array<int, 2> writePositions {};
};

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

class FlangerUI : public KnobsAndGraphEditor
{
public:
    explicit FlangerUI (FlangerProcessor* processor);
    void resized() override;

private:
    std::unique_ptr<juce::Component> scope;
};

class OverdriveUI : public ColorShiftingComponent
{
public:
    explicit OverdriveUI (OverdriveProcessor* processor);
    ~OverdriveUI() override;
    void resized() override;
    void paint (juce::Graphics& g) override;
    EffectKnobs& getKnobs() noexcept { return knobs; }

private:
    EffectKnobs knobs;
    // Destroyed before knobs and the Component base, so each child can still leave its parent.
    std::unique_ptr<juce::Component> scope, equaliserEditor, compressorCurve;
};

class DorskProcessorUI : public ColorShiftingComponent
{
public:
    explicit DorskProcessorUI (DorskProcessor* processor);
    ~DorskProcessorUI() override;
    void resized() override;
    EffectKnobs& getKnobs() noexcept { return knobs; }

private:
    EffectKnobs knobs;
    std::unique_ptr<juce::Component> equaliserEditor;
    std::unique_ptr<juce::Component> limitButton, filterButton;
};

class TremoloUI : public KnobsAndGraphEditor
{
public:
    explicit TremoloUI (TremoloProcessor* processor);
    void resized() override;
};

class VibratoUI : public KnobsAndGraphEditor
{
public:
    explicit VibratoUI (VibratoProcessor* processor);
    void resized() override;
};

class VocoderUI : public ColorShiftingComponent, private juce::ChangeListener
{
public:
    explicit VocoderUI (Vocoder* processor);
    ~VocoderUI() override;
    void resized() override;
    EffectKnobs& getKnobs() noexcept { return knobs; }

private:
    // Calls the layout directly, because setting unchanged bounds would not make JUCE call
    // resized.
    void changeListenerCallback (juce::ChangeBroadcaster*) override { resized(); }

    Vocoder* processor;
    EffectKnobs knobs;
};

} // namespace tarnwick
