#pragma once

#include "core/modulation/AutoMod.h"
#include "core/processor/InternalPlugin.h"
#include "core/shared/MySharedData.h"
#include "support/SharedRate.h"

#include <cmath>

namespace tarnwick::testing
{

inline AutoMod::ModState::Ptr stateWithLevel (float inputLevel, int numSamples)
{
    AutoMod::ModState::Ptr state (new AutoMod::ModState());
    state->inputLevel = inputLevel;
    state->numSamples = numSamples;
    return state;
}

/** Runs a modulator on one state for a time, in blocks, as the modulation pass would; returns the last
    value. */
inline float runFor (AutoMod& modulator, const AutoMod::ModState::Ptr& state, double seconds, double rate,
                     int blockSize = 256)
{
    const auto total = (juce::int64) std::llround (seconds * rate);

    for (juce::int64 done = 0; done < total; done += blockSize)
    {
        state->numSamples = (int) juce::jmin ((juce::int64) blockSize, total - done);
        modulator.process (state);
    }

    return state->value;
}

inline float decibels (float dB)
{
    return std::pow (10.0f, dB / 20.0f);
}

/** A top-level processor that runs its modulators at twice the host's rate, as the synth does, and
    otherwise passes silence. */
class ModulatedProcessor final : public InternalPlugin
{
public:
    ModulatedProcessor()
        : InternalPlugin (BusesProperties()
                              .withInput ("In", juce::AudioChannelSet::stereo(), true)
                              .withOutput ("Out", juce::AudioChannelSet::stereo(), true))
    {
        oversamplingFactor = 2;
        setTopLevel (true);
    }

    ~ModulatedProcessor() override { stopWorkers(); }

    void prepare (double, int) override {}
    void processInternal (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    juce::Component* createUI() override { return nullptr; }
};

} // namespace tarnwick::testing
