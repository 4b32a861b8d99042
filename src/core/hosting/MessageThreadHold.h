#pragma once

#include <juce_events/juce_events.h>

#include <optional>

namespace tarnwick
{

/** Holds the message thread for its scope, as a MessageManagerLock does, giving up when the calling thread
    is asked to exit. On the message thread itself there is nothing to hold. */
class MessageThreadHold
{
public:
    MessageThreadHold()
    {
        if (! juce::MessageManager::existsAndIsCurrentThread())
            lock.emplace (juce::Thread::getCurrentThread());
    }

    bool wasGained() const { return ! lock.has_value() || lock->lockWasGained(); }

private:
    std::optional<juce::MessageManagerLock> lock;
};

} // namespace tarnwick
