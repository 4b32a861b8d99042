#pragma once

#include <juce_events/juce_events.h>

#include <optional>

namespace tarnwick
{

/** Holds the message thread for its scope, as a MessageManagerLock does, giving up when the calling thread
    is asked to exit. On the message thread itself, or on a thread that holds it already, there is nothing to
    hold: JUCE's lock taken again inside another never lets go of its own entry mutex. */
class MessageThreadHold
{
public:
    MessageThreadHold()
    {
        auto* messages = juce::MessageManager::getInstanceWithoutCreating();

        if (messages != nullptr && ! messages->isThisTheMessageThread()
            && ! messages->currentThreadHasLockedMessageManager())
            lock.emplace (juce::Thread::getCurrentThread());
    }

    bool wasGained() const { return ! lock.has_value() || lock->lockWasGained(); }

private:
    std::optional<juce::MessageManagerLock> lock;
};

} // namespace tarnwick
