#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace tarnwick
{

/** Work that a thread which must not post a message asks the message thread to do. Posting takes the heap
    and the message queue's lock, so the audio thread only raises a flag: the message thread runs the call
    within a few milliseconds, once however often it was asked for meanwhile (with the change messages that
    parameters leave waiting, MidiParam::deliverWaitingChanges).

    Threads: request from any thread, without heap or lock; the call runs on the message thread. Made and
    destroyed on any thread; once destroyed, it is never called again, and destruction waits for a call in
    progress on another thread.
*/
class DeferredCall
{
public:
    explicit DeferredCall (std::function<void()> callOnMessageThread);
    ~DeferredCall();

    void request() noexcept { requested.store (true, std::memory_order_release); }
    bool isRequested() const noexcept { return requested.load (std::memory_order_acquire); }

    /** From here on the call never runs, nor does one that was requested; waits for one in progress on another
        thread. For an owner that goes before this object does. */
    void cancel();

    /** Runs every requested call. Message thread. */
    static void deliverRequested();

private:
    std::function<void()> call;
    std::atomic<bool> requested { false };

    JUCE_DECLARE_NON_COPYABLE (DeferredCall)
};

} // namespace tarnwick
