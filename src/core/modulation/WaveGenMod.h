#pragma once

#include "core/modulation/AutoMod.h"
#include "dsp/WaveGenerator.h"

#include <memory>

namespace tarnwick
{

/** The low-frequency oscillator: a wave generator read once per block at a phase that follows the
    transport position of its play head, so the wave stays locked to the song both synced and free-running.

    Threads: `process` plays the generator on the audio thread and alone sets its rate, ramps and phase. The
    change listener, on the message thread, sets only the generator's atomics (volume, skew, phase target)
    and asks for renders. Editors and graphs may take their own reference to the generator.
*/
class WaveGenMod final : public AutoMod, public juce::ChangeListener
{
public:
    WaveGenMod();
    ~WaveGenMod() override;

    void process (const ModState::Ptr& state) override;
    void loadState (juce::ValueTree tree) override;
    void saveState (juce::ValueTree tree) override;
    juce::Component* createUI() override;

    /** Sets the generator's phase increment from "Freq", in Hz or in measures per cycle of the shared tempo.
        Does nothing while the shared sample rate is unknown. */
    void updateRate();

    /** The cycle rate that "Freq" asks for now. */
    double getRateHz() const;

    std::shared_ptr<WaveGenerator> generator;

    MidiParam freq { "Freq", { 0.1f, 10.0f, 0.0f, 0.5f } };
    MidiParam amp { "Amp", { 0.0f, 100.0f } };
    MidiParam offset { "Offset", { 0.0f, 1.0f } };
    MidiParam phase { "Phase", { -180.0f, 180.0f } };
    MidiParam skew { "Skew", { -100.0f, 100.0f } };

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Sets the generator's depth and offset from "Amp" and "Range", as every block plays them. */
    void applyDepth();

    JUCE_DECLARE_WEAK_REFERENCEABLE (WaveGenMod)
    JUCE_DECLARE_NON_COPYABLE (WaveGenMod)
};

} // namespace tarnwick

template <>
struct juce::ContainerDeletePolicy<tarnwick::WaveGenMod> : tarnwick::ModulatorDeletePolicy
{
};
