#pragma once

#include "HeapCalls.h"
#include "ProcessorRig.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace tarnwick::testing
{

/** One audio thread of its own that runs every processBlock call of a rig, as a host's audio thread does,
    while the rig's own thread turns the message loop until the block is done. It counts the heap calls
    made by each processBlock, from the first block it runs.

        ProcessorRig rig { createPluginFilter() };
        AudioThread audio { rig };
        rig.render (1s);
        EXPECT_EQ (audio.heapCalls().allocations, 0);
*/
class AudioThread
{
public:
    explicit AudioThread (ProcessorRig& rigToDrive);
    ~AudioThread();

    /** The heap calls of the blocks run so far. */
    HeapCalls heapCalls() const;

private:
    void runBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);
    void run();

    ProcessorRig& rig;
    mutable std::mutex handOver;
    std::condition_variable blockWaiting, blockDone;
    juce::AudioBuffer<float>* pendingBuffer = nullptr;
    juce::MidiBuffer* pendingMidi = nullptr;
    bool done = false, finished = false;
    HeapCalls counted;
    std::thread thread;
};

} // namespace tarnwick::testing
