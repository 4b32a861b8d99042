#pragma once

#include "ui/editor/modulation/AutoModUI.h"
#include "ui/style/ColorShiftingComponent.h"

#include <array>
#include <memory>

namespace tarnwick
{

class BM_Slider;
class MySharedData;
class SeqMod;

/** The step sequencer's editor: its pattern, drawn into with the mouse, over a row of small knobs and an "X"
    that clears the pattern. Any press in the editor stops the sequencer from recording automation. Message
    thread only; the pattern is read and written through the sequencer's locked operations. */
class SeqModUI final : public AutoModUI
{
public:
    /** The pattern as a curve with the play position; a press or drag writes the step under the mouse, and a
        fast drag fills the steps passed on the way. Repaints every 50 ms. */
    class ModGraph final : public ColorShiftingComponent, private juce::Timer
    {
    public:
        explicit ModGraph (SeqMod& sequencer);
        ~ModGraph() override;

        /** The pattern position and value that a mouse position in the view writes. */
        static std::pair<float, float> stepAt (juce::Point<float> mouse, int width, int height);

        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;

    private:
        void timerCallback() override { repaint(); }
        void draw (const juce::MouseEvent& e);

        SeqMod& sequencer;
    };

    explicit SeqModUI (SeqMod& sequencer);
    ~SeqModUI() override;

    enum Knob
    {
        stepsKnob,
        shapeKnob,
        amtKnob,
        destKnob,
        lenKnob,
        skewKnob,
        syncKnob,
        rangeKnob,
        numKnobs
    };

    BM_Slider& getKnob (Knob knob) const { return *knobs[(size_t) knob]; }
    juce::TextButton& getClearButton() noexcept { return clearButton; }
    ModGraph& getGraph() noexcept { return graph; }

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    std::shared_ptr<MySharedData> sharedData;
    SeqMod& sequencer;
    std::array<std::unique_ptr<BM_Slider>, numKnobs> knobs;
    juce::TextButton clearButton { "X" };
    ModGraph graph;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SeqModUI)
};

} // namespace tarnwick
