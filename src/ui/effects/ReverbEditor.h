#pragma once

#include "ui/effects/EffectKnobs.h"
#include "ui/style/SyncRepaintComponent.h"

#include <memory>

namespace tarnwick
{

class BM_Button;
class ConvolutionProcessor;
class ReverbProcessor;

/** The algorithmic reverb's editor: the room knobs, and the colouring filter's response, its LFO and its
    switch, which greys both graphs while the filter is off. Message thread. */
class Reverb_Editor : public ColorShiftingComponent, private juce::ChangeListener
{
public:
    explicit Reverb_Editor (ReverbProcessor* processor);
    ~Reverb_Editor() override;

    void updateFilterControls();
    void resized() override;
    void paint (juce::Graphics& g) override;

    EffectKnobs& getKnobs() noexcept { return knobs; }
    BM_Button& getFilterButton() noexcept { return *filterButton; }
    juce::Component* getFilterGraph() const noexcept { return filterGraph.get(); }
    juce::Component* getWaveGraph() const noexcept { return waveGraph.get(); }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { updateFilterControls(); }

    ReverbProcessor* processor;
    std::unique_ptr<juce::Component> filterGraph;
    std::unique_ptr<BM_Button> filterButton;
    EffectKnobs knobs;
    std::unique_ptr<juce::Component> waveGraph;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Reverb_Editor)
};

/** The impulse response's panel: the mix fader over a shaded strip. Message thread. */
class FIRImpulseFilterUI : public ColorShiftingComponent
{
public:
    /** The strip under the fader; repaints twice a second. */
    class IR_Histogram : public juce::Component, private juce::Timer
    {
    public:
        explicit IR_Histogram (ConvolutionProcessor* processor);
        ~IR_Histogram() override;
        void paint (juce::Graphics& g) override;

    private:
        void timerCallback() override
        {
            if (! isGraphPaintingOff())
                repaint();
        }
        ConvolutionProcessor* processor;
    };

    explicit FIRImpulseFilterUI (ConvolutionProcessor* processor);
    void resized() override;

    EffectKnobs& getKnobs() noexcept { return knobs; }
    IR_Histogram& getHistogram() noexcept { return histogram; }

private:
    ConvolutionProcessor* processor;
    EffectKnobs knobs;
    IR_Histogram histogram;
};

} // namespace tarnwick
