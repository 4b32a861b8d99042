#pragma once

#include "core/processor/InternalPlugin.h"
#include "support/ProcessorRig.h"

#include <chrono>

namespace tarnwick
{

/** Gives the processor a state as a host does with no audio running, and turns the message loop until the
    state has been applied. On a busy machine the load thread may not have started yet, so this waits for the
    received state itself, not only for the loading. */
inline void applyState (InternalPlugin& processor, juce::ValueTree tree)
{
    processor.setStateTree (tree, false);
    ProcessorRig::runMessageLoop (std::chrono::milliseconds (20));

    for (int i = 0; i < 1000 && (processor.isBusy() || processor.isApplyingReceivedState()); ++i)
        ProcessorRig::runMessageLoop (std::chrono::milliseconds (10));
}

} // namespace tarnwick
