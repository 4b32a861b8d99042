#pragma once

#include "core/hosting/InternalPluginFactory.h"
#include "core/processor/InternalPlugin.h"
#include "core/shared/MySharedData.h"
#include "support/Measures.h"
#include "support/ProcessorRig.h"
#include "support/SharedRate.h"

namespace tarnwick
{

/** The gain in dB that a processor gives a steady sine, measured once every glide has settled. */
inline double sineGainDb (juce::AudioProcessor& processor, double hz, double rate)
{
    ProcessorRig rig { processor, rate, 512 };
    const auto input = Signal::sine (hz, 0.5, 1.0, rate, 2);
    rig.setInput (input);
    const auto output = rig.render (Seconds (1.0));
    return rmsDb (output.section (0.6), 0) - rmsDb (input.section (0.6), 0);
}

/** An effect of the factory as its own class, or null when the factory makes something else. */
template <typename Effect>
std::unique_ptr<Effect> makeEffect (int typeId)
{
    auto made = createInternalPlugin (typeId);
    return std::unique_ptr<Effect> (dynamic_cast<Effect*> (made.release()));
}

/** Turns the message loop until the load/save thread has applied the state, with no audio running. */
inline void applyState (InternalPlugin& processor, juce::ValueTree tree)
{
    processor.setStateTree (tree, false);
    ProcessorRig::runMessageLoop (std::chrono::milliseconds (20));

    for (int i = 0; i < 300 && processor.isBusy(); ++i)
        ProcessorRig::runMessageLoop (std::chrono::milliseconds (10));
}

/** Runs only the effect's own step on a block, as the base does once per block, without its channel strips. */
inline void runOwnStep (InternalPlugin& processor, juce::AudioBuffer<float>& block)
{
    juce::MidiBuffer midi;
    processor.processInternal (block, midi);
}

} // namespace tarnwick
