#pragma once

#include "ui/editor/modulation/AutoModUI.h"

#include <array>
#include <memory>

namespace tarnwick
{

class BM_Slider;
class WaveGenMod;
class WaveGeneratorGraph;

/** The LFO's editor: its moving wave, with the wave picker, over knobs for rate, depth, skew, phase, "Sync"
    and "Range". Message thread only. */
class WaveGenModUI final : public AutoModUI
{
public:
    explicit WaveGenModUI (WaveGenMod& lfo);
    ~WaveGenModUI() override;

    enum Knob
    {
        freqKnob,
        ampKnob,
        skewKnob,
        phaseKnob,
        syncKnob,
        rangeKnob,
        numKnobs
    };

    BM_Slider& getKnob (Knob knob) const { return *knobs[(size_t) knob]; }
    WaveGeneratorGraph& getGraph() const { return *graph; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    std::unique_ptr<WaveGeneratorGraph> graph;
    std::array<std::unique_ptr<BM_Slider>, numKnobs> knobs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveGenModUI)
};

} // namespace tarnwick
