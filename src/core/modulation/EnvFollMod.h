#pragma once

#include "core/modulation/AutoMod.h"

#include <array>
#include <atomic>

namespace tarnwick
{

/** Follows the level of the processor's input in dB within a range, with attack, hold and release times and
    slope-shaped movement, and outputs it as 0..1.

    All running state lives in the `ModState` it is given, so one follower serves each state independently.

    Threads: `process` runs on the audio thread; the editor sets the range (atomics) on the message thread.
*/
class EnvFollMod final : public AutoMod
{
public:
    EnvFollMod();
    ~EnvFollMod() override;

    void process (const ModState::Ptr& state) override;
    void loadState (juce::ValueTree tree) override;
    void saveState (juce::ValueTree tree) override;
    juce::Component* createUI() override;

    /** The exponent of a slope of s %: 2 at +100 %, 0.5 at -100 %, 1 for a straight line. */
    static float slopeExponent (float slopePercent);

    /** The target for a level in dB: its place in the range as 0..1. With equal bounds the range is a
        threshold: 1 above it, else 0. */
    float targetFor (float levelDb) const;

    std::atomic<float> rangeMinDb { -60.0f }, rangeMaxDb { 0.0f };

    /** What the editor draws, from the current state: the input's peak (linear gain), the output and the
        target it moves towards (both 0..1). All 0 before the first audible block. Any thread; a torn value
        only affects one frame. */
    std::array<float, 3> getDisplayLevels() const;

    MidiParam attack { "Attack", { 0.1f, 6000.0f, 0.0f, 0.3f } };
    MidiParam release { "Release", { 1.0f, 5000.0f, 0.0f, 0.3f } };
    MidiParam attackSlope { "Attack Slope", { -100.0f, 100.0f } };
    MidiParam releaseSlope { "Release Slope", { -100.0f, 100.0f } };
    MidiParam hold { "Hold", { 0.1f, 100.0f, 0.0f, 0.3f } };

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (EnvFollMod)
    JUCE_DECLARE_NON_COPYABLE (EnvFollMod)
};

} // namespace tarnwick

template <>
struct juce::ContainerDeletePolicy<tarnwick::EnvFollMod> : tarnwick::ModulatorDeletePolicy
{
};
