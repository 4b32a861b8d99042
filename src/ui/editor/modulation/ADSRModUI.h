#pragma once

#include "ui/editor/modulation/AutoModUI.h"

#include <array>
#include <memory>

namespace tarnwick
{

class ADSRMod;
class BM_Slider;

/** The envelope's curve view, shared with the synth's envelope editor; defined with it. The caller owns it. */
juce::Component* createEnvelopeGraph (ADSRMod* envelope);

/** The envelope modulator's editor: the "Hit" meter, where the input level that starts the envelope is set,
    the envelope's curve, and knobs for its times, sustain and slopes. Message thread only. */
class ADSRModUI final : public AutoModUI
{
public:
    /** The input level as a meter with the trigger level as a line; dragging sets the trigger level over
        -60..0 dB. Reads the envelope's levels as plain values, repainting every 50 ms. */
    class TriggerLevel final : public juce::Slider, private juce::Timer
    {
    public:
        explicit TriggerLevel (ADSRMod& envelope);
        ~TriggerLevel() override;

        /** The level in dB that a slider position (0 bottom .. 1 top) stands for. */
        static float positionToDb (double proportion);

        void valueChanged() override;
        void paint (juce::Graphics& g) override;

    private:
        void timerCallback() override { repaint(); }

        ADSRMod& envelope;
    };

    explicit ADSRModUI (ADSRMod& envelope);
    ~ADSRModUI() override;

    enum Knob
    {
        attackKnob,
        decayKnob,
        sustainKnob,
        releaseKnob,
        attackSlopeKnob,
        decaySlopeKnob,
        releaseSlopeKnob,
        syncKnob,
        numKnobs
    };

    BM_Slider& getKnob (Knob knob) const { return *knobs[(size_t) knob]; }
    juce::Component& getGraph() const { return *graph; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    ADSRMod& envelope;
    std::unique_ptr<juce::Component> graph;
    std::array<std::unique_ptr<BM_Slider>, numKnobs> knobs;
    TriggerLevel triggerLevel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ADSRModUI)
};

/** The meter fraction of a linear level over -60..0 dB, 0 for silence. */
float levelToMeterFraction (float linearLevel);

} // namespace tarnwick
