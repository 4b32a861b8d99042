#pragma once

#include "ui/effects/EffectKnobs.h"

#include <memory>

namespace tarnwick
{

class BitCrusherProcessor;

/** The bit crusher's editor: a stereo scope on which dragging sets Bits (across) and Rate Reduction (up), the
    crusher's and the noise's knobs, the noise-mode switch, and the noise filter's response and LFO. Small, it
    shows only the scope. Message thread. */
class BitCrusherUI : public ColorShiftingComponent, private juce::ChangeListener
{
public:
    explicit BitCrusherUI (BitCrusherProcessor* processor);
    ~BitCrusherUI() override;

    void refreshFromProcessor();
    void paint (juce::Graphics& g) override;
    void resized() override;

    EffectKnobs& getKnobs() noexcept { return knobs; }
    juce::DrawableButton& getNoiseButton() noexcept { return noiseButton; }
    juce::Component* getScope() const noexcept { return scope.get(); }
    juce::Component* getWaveGraph() const noexcept { return waveGraph.get(); }
    juce::Component* getFilterGraph() const noexcept { return filterGraph.get(); }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { refreshFromProcessor(); }
    bool filterUsesGain() const;

    BitCrusherProcessor* processor;
    EffectKnobs knobs;
    std::unique_ptr<juce::Component> filterGraph, waveGraph, scope;
    juce::DrawableButton noiseButton { "noise", juce::DrawableButton::ImageFitted };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BitCrusherUI)
};

} // namespace tarnwick
