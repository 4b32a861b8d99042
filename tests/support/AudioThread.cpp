/*
 * Renders a rig's blocks on a second thread, handing each over and back under one mutex. The rig's
 * thread posts pointers to its buffers and turns the message loop until done is set; the audio
 * thread takes them, processes the block and adds its heap calls to the totals. The buffers stay
 * the rig's own and are only lent until done is set.
 */
#include "AudioThread.h"

#include <chrono>

namespace tarnwick::testing
{

AudioThread::AudioThread (ProcessorRig& rigToDrive) : rig (rigToDrive)
{
    thread = std::thread ([this] { run(); });
    rig.setBlockRunner ([this] (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) { runBlock (buffer, midi); });
}

AudioThread::~AudioThread()
{
    // The runner goes first: a block posted after the thread has ended would wait for ever.
    rig.setBlockRunner ({});

    {
        const std::scoped_lock lock (handOver);
        finished = true;
    }

    blockWaiting.notify_one();
    thread.join();
}

HeapCalls AudioThread::heapCalls() const
{
    const std::scoped_lock lock (handOver);
    return counted;
}

void AudioThread::runBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    {
        const std::scoped_lock lock (handOver);
        pendingBuffer = &buffer;
        pendingMidi = &midi;
        done = false;
    }

    blockWaiting.notify_one();

    // The message thread goes on delivering while the block renders, as a host's does.
    for (;;)
    {
        // Dispatched without the lock, so that a slow message cannot keep the audio thread from
        // reporting its block.
        ProcessorRig::dispatchPendingMessages();
        std::unique_lock lock (handOver);

        // The timeout brings the loop back to the messages, and the predicate catches a block
        // finished before the wait began.
        if (blockDone.wait_for (lock, std::chrono::microseconds (200), [this] { return done; }))
            break;
    }
}

void AudioThread::run()
{
    auto& processor = rig.getProcessor();

    for (;;)
    {
        juce::AudioBuffer<float>* buffer = nullptr;
        juce::MidiBuffer* midi = nullptr;

        {
            std::unique_lock lock (handOver);
            blockWaiting.wait (lock, [this] { return pendingBuffer != nullptr || finished; });

            if (finished)
                return;

            // Emptied on taking, or the next wait would see the same block again and run it twice.
            buffer = std::exchange (pendingBuffer, nullptr);
            midi = std::exchange (pendingMidi, nullptr);
        }

        const auto before = HeapCalls::onThisThread();

        {
            const HeapCounting counting;
            const juce::ScopedLock callbackLock (processor.getCallbackLock());
            rig.writeHostValues();
            processor.processBlock (*buffer, *midi);
        }

        // The thread's counters only grow, so the difference is this block's share.
        const auto made = HeapCalls::onThisThread() - before;

        {
            const std::scoped_lock lock (handOver);
            counted.allocations += made.allocations;
            counted.frees += made.frees;
            done = true;
        }

        blockDone.notify_one();
    }
}

} // namespace tarnwick::testing
