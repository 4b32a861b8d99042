#pragma once

#include "Signal.h"

#include <juce_core/juce_core.h>

namespace tarnwick
{

/** What a run of the stand-in host (tools/host) ended with. */
struct HostOutcome
{
    int exitCode = -1; // -1: it did not start, or did not finish within a minute
    juce::StringArray lines;
};

/** Runs the stand-in host in a process of its own, as a user would, with a minute to finish. */
HostOutcome runHost (const juce::StringArray& arguments);

/** Every channel of a WAV file at its own rate; an empty signal when it cannot be read. */
Signal readWav (const juce::File&);

} // namespace tarnwick
