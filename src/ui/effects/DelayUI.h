#pragma once

#include "ui/effects/EffectKnobs.h"

#include <array>
#include <memory>

namespace tarnwick
{

class DelayProcessor;

/** The two-tap delay's editor: for each tap its knobs, its filter's response and its LFO's wave, and the dry
    and wet faders at the right. Message thread. */
class DelayUI : public ColorShiftingComponent, private juce::ChangeListener
{
public:
    explicit DelayUI (DelayProcessor* processor);
    ~DelayUI() override;

    /** Each filter graph steers the tap's sweep, and its gain where the filter type has one, else its
        resonance; then lays out again. */
    void updateGraphAxes();
    void resized() override;

    EffectKnobs& getKnobs() noexcept { return knobs; }
    juce::Component* getWaveGraph (int tap) const noexcept { return waveGraphs[(size_t) tap].get(); }
    juce::Component* getFilterGraph (int tap) const noexcept { return filterGraphs[(size_t) tap].get(); }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { updateGraphAxes(); }
    int tapIndex (int tap, int which) const;
    bool usesGain (int tap) const;

    DelayProcessor* processor;
    EffectKnobs knobs;
    std::array<std::unique_ptr<juce::Component>, 2> filterGraphs, waveGraphs;
    std::array<juce::Rectangle<int>, 2> filterAreas;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayUI)
};

} // namespace tarnwick
