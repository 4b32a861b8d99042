#pragma once

#include "core/modulation/AutoMod.h"

#include <array>
#include <atomic>

namespace tarnwick
{

/** The step sequencer, and the recorder of parameter movements.

    The pattern is a ring of 128 grid values in -1..1 over one pattern length ("Len", in measures). The grid
    point at the start of each of the "Steps" steps holds that step's value; the points between are shaped
    ("Shape", "Skew") towards a destination ("Dest", "Amt"). Each block reads the grid at the transport
    position. Armed on a parameter, it draws that parameter's movements into the grid during a gesture.

    Threads: the grid is written by the audio thread (recording), the message thread (drawing, shaping) and
    the load thread, all under the grid lock. The record target and flags are atomics.
*/
class SeqMod final : public AutoMod, public juce::ChangeListener
{
public:
    static constexpr int gridSize = 128;

    enum Shape : int
    {
        linearShape = 1,
        bezierShape = 2,
        quadShape = 3,
        expShape = 4
    };

    enum Destination : int
    {
        nextStep = 1,
        previousStep = 2,
        maximum = 3,
        minimum = 4,
        zero = 5
    };

    SeqMod();
    ~SeqMod() override;

    void process (const ModState::Ptr& state) override;
    void loadState (juce::ValueTree tree) override;
    void saveState (juce::ValueTree tree) override;
    juce::Component* createUI() override;

    void setRecordTarget (MidiParam* parameter) override;
    bool hasRecordTarget() const override { return recording; }
    MidiParam* getLengthParameter() override { return &len; }

    /** The pattern at a position, interpolated between grid points; any position wraps into the pattern. */
    float getValueAt (float position) const;

    /** Where the transport is in the pattern, 0..1. */
    float getPlayPosition() const;

    void fillSteps (float value);

    /** Sets the step at a position; while drawing, also the steps passed since the last one drawn. */
    void drawStep (float position, float value);

    void setDrawing (bool shouldDraw);
    void setRecordEnabled (bool shouldRecord) { recordEnabled = shouldRecord; }

    /** The grid index of the step start at or before a position. A position within 0.00001 of the next step
        start counts as that start. */
    int stepIndexAt (double position) const;

    /** Recomputes the grid points between step starts from the shape settings. */
    void applyShape();

    int getNumSteps() const;
    std::array<float, gridSize> getGrid() const;

    std::atomic<bool> recording { false };
    std::atomic<bool> recordEnabled { false };
    std::atomic<bool> drawing { false };

    MidiParam steps { "Steps", { 4.0f, 64.0f } };
    MidiParam shape { "Shape", { 1.0f, 4.0f } };
    MidiParam skew { "Skew", { -100.0f, 100.0f } };
    MidiParam dest { "Dest", { 1.0f, 5.0f } };
    MidiParam amt { "Amt", { 0.0f, 100.0f } };
    MidiParam len { "Len", { 0.125f, 8.0f } };

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void applyShapeLocked();
    void fillPassedSteps (int from, int to, float value);
    void record (float position, bool playing);

    std::array<float, gridSize> grid {};
    int lastDrawnIndex = -1;
    juce::CriticalSection gridLock;
    int shapeIndex = linearShape, destIndex = nextStep;

    std::atomic<MidiParam*> recordTarget { nullptr };
    std::atomic<float> recordBaseValue { -1.0f };

    JUCE_DECLARE_WEAK_REFERENCEABLE (SeqMod)
    JUCE_DECLARE_NON_COPYABLE (SeqMod)
};

} // namespace tarnwick

template <>
struct juce::ContainerDeletePolicy<tarnwick::SeqMod> : tarnwick::ModulatorDeletePolicy
{
};
