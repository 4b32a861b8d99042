#pragma once

#include "HeapCalls.h"

#include <functional>
#include <vector>

namespace tarnwick
{
class ProcessorRig;
}

namespace tarnwick::testing
{

/** A way of playing the synth that must make no heap call on the audio thread. */
struct HeapCase
{
    const char* name;
    std::function<void (ProcessorRig&)> play;
};

/** The first chord of a new instance and after a state is loaded; 160 notes starting and ending, four at a
    time; the first chord after a new sample rate. */
const std::vector<HeapCase>& audioThreadHeapCases();

/** Makes a new instance from the plug-in's entry, prepares it for 48 kHz in blocks of 512 and plays the case
    on an audio thread of its own, as a host does, while the calling thread turns the message loop. Returns
    the heap calls that its processBlock calls made, from the first block on. */
HeapCalls heapCallsOf (const HeapCase& heapCase);

} // namespace tarnwick::testing
