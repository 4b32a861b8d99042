#pragma once

#include "ui/effects/EffectKnobs.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarnwick
{

class Vocoder;

/** The vocoder's editor: a row of knobs, laid out again whenever the vocoder announces a change. Message
    thread; the processor outlives it. */
class VocoderUI : public ColorShiftingComponent, private juce::ChangeListener
{
public:
    explicit VocoderUI (Vocoder* processor);
    ~VocoderUI() override;
    void resized() override;
    EffectKnobs& getKnobs() noexcept { return knobs; }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { resized(); }

    Vocoder* processor;
    EffectKnobs knobs;
};

} // namespace tarnwick
